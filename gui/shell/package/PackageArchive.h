#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/**
    A zip archive opened for a caller that checks everything it unpacks.

    The central directory is read strictly and handed over as it stands: each name's bytes
    undecoded, the sizes and the CRC-32 as declared. JUCE's ZipFile decodes names before a
    caller could see a NUL or a byte that is not UTF-8, and keeps the CRC to itself.

    An entry's data comes as a stream of its stored or inflated bytes, read no further than
    its compressed size. Nothing a directory declares is trusted here: whether the stream
    yields the declared size and CRC is the caller's check.

    One thread at a time; the archive file is opened anew for each read.
*/
class PackageArchive
{
public:
    struct Entry
    {
        static constexpr juce::uint16 stored = 0, deflated = 8;

        juce::MemoryBlock name; // as stored
        juce::uint16 flags = 0, method = 0;
        juce::uint32 crc32 = 0, externalAttributes = 0;
        juce::int64 compressedSize = 0, size = 0, localHeaderOffset = 0;

        bool isEncrypted() const noexcept { return (flags & 1) != 0; }
    };

    enum class Directory
    {
        read,
        notAZip, // no end record where one must be: not a zip at all, or cut short
        tooManyEntries, // the end record counts more entries than asked for; none were read
        damaged, // an end record, but a directory that does not add up to it
        zip64 // the 64-bit records of the zip64 extension, which this reader does not read
    };

    explicit PackageArchive (const juce::File& archiveFile);

    /** Reads the end record and, when it counts at most maxEntries, the directory. */
    Directory readDirectory (int maxEntries);

    /** What readDirectory read; empty unless it answered read. */
    const std::vector<Entry>& getEntries() const noexcept { return entries; }

    /** The entry's data, inflated when it is deflated; null for another method, a damaged
        local header, or data that would reach into the directory.
    */
    std::unique_ptr<juce::InputStream> createStream (const Entry&) const;

    /** The zip format's CRC-32 of the bytes, continued from an earlier result (start at 0). */
    static juce::uint32 updateCrc32 (juce::uint32 crc, const void* data, size_t numBytes) noexcept;

private:
    Directory fail (Directory);

    const juce::File file;
    std::vector<Entry> entries;
    juce::int64 directoryStart = 0;

    JUCE_DECLARE_NON_COPYABLE (PackageArchive)
};
