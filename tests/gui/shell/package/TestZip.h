#pragma once

#include "gui/shell/package/PackageArchive.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Writes zip archives entry by entry, as hostile tools may: any name bytes, file type,
    method, declared size, CRC or entry count. Unless told otherwise, every field is true to
    the entry's content.
*/
class TestZip
{
public:
    static constexpr juce::uint32 symbolicLinkAttributes = 0xA1ED0000;

    /** A Unix folder (drwxr-xr-x) that is also a DOS folder, as Info-ZIP's zip -r stores one. */
    static constexpr juce::uint32 folderAttributes = 0x41ED0010;

    struct Entry
    {
        juce::MemoryBlock name;
        juce::MemoryBlock data; // as stored: deflated bytes when the method is 8
        juce::uint32 externalAttributes = 0;
        juce::uint16 method = 0;
        juce::int64 declaredSize = 0;
        juce::uint32 crc = 0;
    };

    static juce::MemoryBlock bytes (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

    /** A stored entry; a declared size other than -1 lies about the content's size. */
    Entry& add (const juce::String& name, const juce::String& text, juce::uint32 attributes = 0, juce::int64 declaredSize = -1)
    {
        auto& entry = add (bytes (name), bytes (text));
        entry.externalAttributes = attributes;

        if (declaredSize >= 0)
            entry.declaredSize = declaredSize;

        return entry;
    }

    /** A stored entry with a name of any bytes. */
    Entry& add (const juce::MemoryBlock& name, const juce::MemoryBlock& content)
    {
        entries.push_back ({ name, content, 0, 0, (juce::int64) content.getSize(), crcOf (content) });
        return entries.back();
    }

    /** A deflated entry. */
    Entry& addDeflated (const juce::String& name, const juce::MemoryBlock& content)
    {
        auto& entry = add (bytes (name), deflate (content));
        entry.method = 8;
        entry.declaredSize = (juce::int64) content.getSize();
        entry.crc = crcOf (content);
        return entry;
    }

    /** A deflated entry of that many zero bytes, made without holding them all. */
    Entry& addZeros (const juce::String& name, juce::int64 count)
    {
        const juce::MemoryBlock zeros (1 << 20, true);
        juce::MemoryOutputStream deflated;
        juce::uint32 crc = 0;

        {
            juce::GZIPCompressorOutputStream compressor (deflated, 9, juce::GZIPCompressorOutputStream::windowBitsRaw);

            for (auto left = count; left > 0; left -= (juce::int64) zeros.getSize())
            {
                const auto chunk = (size_t) juce::jmin (left, (juce::int64) zeros.getSize());
                compressor.write (zeros.getData(), chunk);
                crc = PackageArchive::updateCrc32 (crc, zeros.getData(), chunk);
            }
        }

        auto& entry = add (bytes (name), deflated.getMemoryBlock());
        entry.method = 8;
        entry.declaredSize = count;
        entry.crc = crc;
        return entry;
    }

    juce::MemoryBlock build() const
    {
        juce::MemoryOutputStream out;
        std::vector<juce::int64> offsets;

        for (const auto& e : entries)
        {
            offsets.push_back (out.getPosition());
            out.writeInt (0x04034b50);

            // As zip -fz writes it: both sizes in the local header's zip64 field.
            if (zip64Markers)
            {
                writeCommon (out, e, 0xffffffff, 0xffffffff, 20);
                out << e.name;
                writeZip64Field (out, { (juce::int64) e.declaredSize, (juce::int64) e.data.getSize() });
            }
            else
            {
                writeCommon (out, e);
                out << e.name;
            }

            out << e.data;
        }

        const auto directoryStart = out.getPosition();

        for (size_t i = 0; i < entries.size(); ++i)
        {
            const auto& e = entries[i];
            out.writeInt (0x02014b50);
            out.writeShort (0x0314);

            // zip -fz: the size in the directory's zip64 field, the compressed size in place.
            if (zip64Markers)
                writeCommon (out, e, (juce::uint32) e.data.getSize(), 0xffffffff, 12);
            else
                writeCommon (out, e);

            out.writeShort (0); // comment
            out.writeShort (0); // disk
            out.writeShort (0); // internal attributes
            out.writeInt ((int) e.externalAttributes);
            out.writeInt ((int) offsets[i]);
            out << e.name;

            if (zip64Markers)
                writeZip64Field (out, { (juce::int64) e.declaredSize });
        }

        // The count is 16 bits, as in any zip without the 64-bit records: it wraps.
        const auto count = (short) (declaredCount >= 0 ? declaredCount : (int) entries.size());
        const auto directorySize = out.getPosition() - directoryStart;

        if (zip64Records)
        {
            const auto zip64EndStart = out.getPosition();
            out.writeInt (0x06064b50);
            out.writeInt64 (44); // the record's size after this field
            out.writeShort (0x031e);
            out.writeShort (45);
            out.writeInt (0); // disk
            out.writeInt (0); // disk of the directory
            out.writeInt64 ((juce::int64) entries.size());
            out.writeInt64 ((juce::int64) entries.size());
            out.writeInt64 (directorySize);
            out.writeInt64 (directoryStart);

            out.writeInt (0x07064b50);
            out.writeInt (0); // disk of the zip64 end record
            out.writeInt64 (zip64EndStart);
            out.writeInt (1); // disks
        }

        out.writeInt (0x06054b50);
        out.writeShort (0);
        out.writeShort (0);
        out.writeShort (count);
        out.writeShort (count);
        out.writeInt ((int) directorySize);
        out.writeInt (zip64Markers ? -1 : (int) directoryStart);
        out.writeShort ((short) comment.getNumBytesAsUTF8());
        out << comment;
        return out.getMemoryBlock();
    }

    bool writeTo (const juce::File& file) const
    {
        const auto zip = build();
        return file.replaceWithData (zip.getData(), zip.getSize());
    }

    std::vector<Entry> entries;
    int declaredCount = -1; // -1: the number of entries
    juce::String comment;

    // Zip64 as Info-ZIP's zip -fz writes it takes both: the zip64 end record and its locator
    // before the end record, and fields at their largest (0xffffffff) whose values lie in zip64
    // extra fields.
    bool zip64Records = false, zip64Markers = false;

private:
    static juce::uint32 crcOf (const juce::MemoryBlock& content)
    {
        return PackageArchive::updateCrc32 (0, content.getData(), content.getSize());
    }

    static juce::MemoryBlock deflate (const juce::MemoryBlock& content)
    {
        juce::MemoryOutputStream deflated;

        {
            juce::GZIPCompressorOutputStream compressor (deflated, 9, juce::GZIPCompressorOutputStream::windowBitsRaw);
            compressor.write (content.getData(), content.getSize());
        }

        return deflated.getMemoryBlock();
    }

    static void writeCommon (juce::MemoryOutputStream& out, const Entry& e)
    {
        writeCommon (out, e, (juce::uint32) e.data.getSize(), (juce::uint32) e.declaredSize, 0);
    }

    static void writeZip64Field (juce::MemoryOutputStream& out, std::initializer_list<juce::int64> values)
    {
        out.writeShort (1);
        out.writeShort ((short) (8 * values.size()));

        for (const auto value : values)
            out.writeInt64 (value);
    }

    static void writeCommon (juce::MemoryOutputStream& out, const Entry& e, juce::uint32 compressedSize, juce::uint32 size, int extraBytes)
    {
        out.writeShort (extraBytes > 0 ? 45 : 20); // version needed
        out.writeShort ((short) (1 << 11)); // UTF-8 names
        out.writeShort ((short) e.method);
        out.writeShort (0); // time
        out.writeShort ((short) (1 << 5 | 1)); // 1 January 1980
        out.writeInt ((int) e.crc);
        out.writeInt ((int) compressedSize);
        out.writeInt ((int) size);
        out.writeShort ((short) e.name.getSize());
        out.writeShort ((short) extraBytes);
    }
};

/** The central directory of an archive: each entry's name, method and DOS time. */
struct ZipDirectoryEntry
{
    juce::String name;
    int method = -1;
    int dosTime = 0, dosDate = 0;
};

inline std::vector<ZipDirectoryEntry> readZipDirectory (const juce::MemoryBlock& zip)
{
    std::vector<ZipDirectoryEntry> result;
    const auto* bytes = static_cast<const juce::uint8*> (zip.getData());
    const auto size = (int) zip.getSize();
    const auto u16 = [bytes] (int at)
    { return (int) (bytes[at] | bytes[at + 1] << 8); };
    const auto u32 = [bytes] (int at)
    { return (juce::uint32) (bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | (juce::uint32) bytes[at + 3] << 24); };

    for (int at = 0; at + 46 <= size; ++at)
    {
        if (u32 (at) != 0x02014b50)
            continue;

        const auto nameLength = u16 (at + 28);
        result.push_back ({ juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + at + 46), nameLength), u16 (at + 10), u16 (at + 12), u16 (at + 14) });
        at += 45 + nameLength;
    }

    return result;
}
