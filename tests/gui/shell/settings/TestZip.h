/*
 * Builds small zip archives in memory and reads back the directory of finished ones, for tests
 * that need control over single header fields. Entries are collected first and laid out only when
 * the archive is built: local headers with their data, then the central directory, then the end
 * record. The reading half is independent of that and works on the bytes of any archive it is
 * given.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Writes zip archives entry by entry, as hostile tools may: any name, any file type, any
    declared size. Every entry is stored (method 0).
*/
class TestZip
{
public:
    // Passed to add as the attributes. They are written to the central directory only, so a local
    // header does not tell a link from a file.
    static constexpr juce::uint32 symbolicLinkAttributes = 0xA1ED0000;

    struct Entry
    {
        juce::String name;
        juce::MemoryBlock data;
        juce::uint32 externalAttributes = 0;
        juce::int64 declaredSize = -1; // -1: the data's size
    };

    void add (const juce::String& name, const juce::String& text, juce::uint32 attributes = 0, juce::int64 declaredSize = -1)
    {
        entries.push_back ({ name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), attributes, declaredSize });
    }

    juce::MemoryBlock build() const
    {
        juce::MemoryOutputStream out;
        // The directory must name the position of each local header, which is known only while the
        // entries are being written.
        std::vector<juce::int64> offsets;

        for (const auto& e : entries)
        {
            offsets.push_back (out.getPosition());
            out.writeInt (0x04034b50);
            writeCommon (out, e);
            out.write (e.name.toRawUTF8(), e.name.getNumBytesAsUTF8());
            out << e.data;
        }

        const auto directoryStart = out.getPosition();

        for (size_t i = 0; i < entries.size(); ++i)
        {
            const auto& e = entries[i];
            out.writeInt (0x02014b50);
            out.writeShort (0x0314);
            writeCommon (out, e);
            out.writeShort (0); // comment
            out.writeShort (0); // disk
            out.writeShort (0); // internal attributes
            out.writeInt ((int) e.externalAttributes);
            out.writeInt ((int) offsets[i]);
            out.write (e.name.toRawUTF8(), e.name.getNumBytesAsUTF8());
        }

        const auto directorySize = out.getPosition() - directoryStart;
        out.writeInt (0x06054b50);
        out.writeShort (0);
        out.writeShort (0);
        out.writeShort ((short) entries.size());
        out.writeShort ((short) entries.size());
        out.writeInt ((int) directorySize);
        out.writeInt ((int) directoryStart);
        out.writeShort (0);
        return out.getMemoryBlock();
    }

    bool writeTo (const juce::File& file) const
    {
        const auto bytes = build();
        return file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    std::vector<Entry> entries;

private:
    // The 26 bytes that local and central headers share, in the order the format fixes. Each
    // caller writes its own signature before them and the name after.
    static void writeCommon (juce::MemoryOutputStream& out, const Entry& e)
    {
        // Only the uncompressed size can be made to lie: "12345" declared as 10 is written as 5
        // stored bytes that expand to 10.
        const auto size = e.declaredSize >= 0 ? e.declaredSize : (juce::int64) e.data.getSize();
        out.writeShort (10); // version needed
        out.writeShort ((short) (1 << 11)); // UTF-8 names
        out.writeShort (0); // stored
        out.writeShort (0); // time
        out.writeShort ((short) (1 << 5 | 1)); // 1 January 1980
        out.writeInt (0); // no reader here checks the CRC
        out.writeInt ((int) (juce::uint32) e.data.getSize());
        out.writeInt ((int) (juce::uint32) size);
        out.writeShort ((short) e.name.getNumBytesAsUTF8());
        out.writeShort (0); // extra field
    }
};

/** The central directory of an archive: each entry's name, method and DOS time. */
struct ZipDirectoryEntry
{
    juce::String name;
    // Starts at -1 so that a blank entry does not pass for a stored one, whose method is 0.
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

    // Looks for the signature byte by byte from the start, and stops where the 46 fixed bytes of a
    // header no longer fit.
    for (int at = 0; at + 46 <= size; ++at)
    {
        if (u32 (at) != 0x02014b50)
            continue;

        const auto nameLength = u16 (at + 28);
        result.push_back ({ juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + at + 46), nameLength), u16 (at + 10), u16 (at + 12), u16 (at + 14) });
        // The loop adds the last 1: for global.conf, 45 + 11 + 1 = 57 bytes, the fixed part and
        // the name.
        at += 45 + nameLength;
    }

    return result;
}
