/*
 * Reads a zip file's central directory into a list of entries and opens the data of one entry as a
 * stream. readDirectory() finds the end record at the tail of the file, checks it against the
 * file's layout and then walks the directory records, keeping no entries if one of them does not
 * fit. It also sets directoryStart, which createStream() uses as the upper bound for an entry's
 * data, so readDirectory() has to run first. Each of the two opens the file for itself, while
 * updateCrc32() is independent of both and lets the caller check what a stream yields.
 */
#include "gui/shell/package/PackageArchive.h"

#include "framework/state/RegularFileStream.h"

#include <array>

namespace
{
constexpr juce::uint32 endRecordSignature = 0x06054b50;
constexpr juce::uint32 directoryRecordSignature = 0x02014b50;
constexpr juce::uint32 localHeaderSignature = 0x04034b50;
constexpr juce::uint32 zip64LocatorSignature = 0x07064b50;
constexpr int endRecordBytes = 22, directoryRecordBytes = 46, localHeaderBytes = 30, zip64LocatorBytes = 20;

// A field at its largest says that its value lies in a zip64 record.
constexpr juce::uint32 zip64Marker = 0xffffffff;
// The comment's length is a 16-bit field, so the end record starts at most 22 + 65,535 = 65,557
// bytes before the end of the file.
constexpr int maxCommentBytes = 0xffff;

juce::uint16 read16 (const juce::uint8* p) noexcept
{
    return (juce::uint16) (p[0] | p[1] << 8);
}

// Zip fields are little-endian. Each byte is widened to unsigned before its shift, since a top
// byte of 0x80 or more shifted by 24 would not fit a signed int.
juce::uint32 read32 (const juce::uint8* p) noexcept
{
    return (juce::uint32) p[0] | (juce::uint32) p[1] << 8 | (juce::uint32) p[2] << 16 | (juce::uint32) p[3] << 24;
}

// A short read counts as failure, so after true the block holds exactly numBytes and fixed offsets
// below that can be read without another check.
bool readAt (juce::InputStream& in, juce::int64 position, juce::int64 numBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();
    return in.setPosition (position) && (juce::int64) in.readIntoMemoryBlock (bytes, (ssize_t) numBytes) == numBytes;
}
} // namespace

PackageArchive::PackageArchive (const juce::File& archiveFile)
    : file (archiveFile)
{
}

// Drops the entries gathered so far, so that a failure halfway through the directory leaves no
// partial list behind.
PackageArchive::Directory PackageArchive::fail (Directory why)
{
    entries.clear();
    return why;
}

PackageArchive::Directory PackageArchive::readDirectory (int maxEntries)
{
    entries.clear();
    RegularFileStream in (file);

    if (! in.openedOk() || in.getTotalLength() < endRecordBytes)
        return Directory::notAZip;

    // The end record closes the file; only its own comment may follow it.
    const auto fileBytes = in.getTotalLength();
    const auto tailBytes = juce::jmin (fileBytes, (juce::int64) endRecordBytes + maxCommentBytes);
    juce::MemoryBlock tail;

    if (! readAt (in, fileBytes - tailBytes, tailBytes, tail))
        return Directory::notAZip;

    const auto* t = static_cast<const juce::uint8*> (tail.getData());
    const juce::uint8* end = nullptr;

    // The search runs backwards from the last place an end record fits. The signature could also
    // occur inside a comment, so the record's own comment must end exactly at the end of the file:
    // a 10-byte comment puts the record 32 bytes before it.
    for (auto at = tailBytes - endRecordBytes; at >= 0 && end == nullptr; --at)
        if (read32 (t + at) == endRecordSignature && at + endRecordBytes + read16 (t + at + 20) == tailBytes)
            end = t + at;

    if (end == nullptr)
        return Directory::notAZip;

    const int count = read16 (end + 10);
    const juce::int64 directoryBytes = read32 (end + 12);
    directoryStart = read32 (end + 16);
    const auto endPosition = fileBytes - tailBytes + (end - t);

    // Zip64 puts its end records and their locator right before this one.
    juce::MemoryBlock locator;

    // The locator is looked for even when neither field holds the marker, because a zip64 archive
    // may still fill in the ordinary fields.
    if (directoryBytes == zip64Marker || directoryStart == zip64Marker
        || (endPosition >= zip64LocatorBytes && readAt (in, endPosition - zip64LocatorBytes, zip64LocatorBytes, locator)
            && read32 (static_cast<const juce::uint8*> (locator.getData())) == zip64LocatorSignature))
        return Directory::zip64;

    // One disk, and the directory right before the end record.
    if (read16 (end + 4) != 0 || read16 (end + 6) != 0 || read16 (end + 8) != count
        || directoryStart + directoryBytes != endPosition)
        return Directory::damaged;

    if (count > maxEntries)
        return Directory::tooManyEntries;

    juce::MemoryBlock directory;

    if (! readAt (in, directoryStart, directoryBytes, directory))
        return Directory::damaged;

    const auto* d = static_cast<const juce::uint8*> (directory.getData());
    const auto size = (size_t) directoryBytes;
    size_t at = 0;
    entries.reserve ((size_t) count);

    for (int i = 0; i < count; ++i)
    {
        const auto* r = d + at;

        if (at + directoryRecordBytes > size || read32 (r) != directoryRecordSignature)
            return fail (Directory::damaged);

        const auto nameBytes = read16 (r + 28);
        // Name, extra field and comment follow the fixed part: an 8-byte name with neither of the
        // others makes a record of 46 + 8 = 54 bytes. This sum is checked against the directory's
        // size before the name is copied.
        const auto recordBytes = (size_t) directoryRecordBytes + nameBytes + read16 (r + 30) + read16 (r + 32);

        if (at + recordBytes > size || read16 (r + 34) != 0)
            return fail (Directory::damaged);

        Entry entry;
        entry.flags = read16 (r + 8);
        entry.method = read16 (r + 10);
        entry.crc32 = read32 (r + 16);
        entry.compressedSize = read32 (r + 20);
        entry.size = read32 (r + 24);
        entry.externalAttributes = read32 (r + 38);
        entry.localHeaderOffset = read32 (r + 42);

        if (entry.compressedSize == zip64Marker || entry.size == zip64Marker || entry.localHeaderOffset == zip64Marker)
            return fail (Directory::zip64);

        entry.name.append (r + directoryRecordBytes, nameBytes);
        entries.push_back (std::move (entry));
        at += recordBytes;
    }

    // A count that wrapped past 65,535 leaves records unread.
    return at == size ? Directory::read : fail (Directory::damaged);
}

std::unique_ptr<juce::InputStream> PackageArchive::createStream (const Entry& entry) const
{
    if (entry.method != Entry::stored && entry.method != Entry::deflated)
        return {};

    auto in = std::make_unique<RegularFileStream> (file);
    juce::MemoryBlock header;

    if (! in->openedOk() || ! readAt (*in, entry.localHeaderOffset, localHeaderBytes, header))
        return {};

    const auto* h = static_cast<const juce::uint8*> (header.getData());
    // The name and extra lengths come from the local header, because its extra field may differ in
    // length from the one in the directory.
    const auto dataStart = entry.localHeaderOffset + localHeaderBytes + read16 (h + 26) + read16 (h + 28);

    if (read32 (h) != localHeaderSignature || dataStart + entry.compressedSize > directoryStart)
        return {};

    // Ownership passes inwards: the subregion stream deletes the file stream, and the inflating
    // stream deletes the subregion, so the caller holds a single object.
    std::unique_ptr<juce::InputStream> data = std::make_unique<juce::SubregionStream> (in.release(), dataStart, entry.compressedSize, true);

    if (entry.method == Entry::deflated)
        data = std::make_unique<juce::GZIPDecompressorInputStream> (data.release(), true, juce::GZIPDecompressorInputStream::deflateFormat, entry.size);

    return data;
}

juce::uint32 PackageArchive::updateCrc32 (juce::uint32 crc, const void* data, size_t numBytes) noexcept
{
    static constexpr auto table = []
    {
        std::array<juce::uint32, 256> values {};

        for (juce::uint32 i = 0; i < 256; ++i)
        {
            auto c = i;

            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;

            values[i] = c;
        }

        return values;
    }();

    const auto* bytes = static_cast<const juce::uint8*> (data);
    // The inversion undoes the one at the end of the previous call. Feeding "ab" and then "c" with
    // the first result therefore gives the same value as feeding "abc" at once.
    crc = ~crc;

    for (size_t i = 0; i < numBytes; ++i)
        crc = table[(crc ^ bytes[i]) & 0xff] ^ (crc >> 8);

    return ~crc;
}
