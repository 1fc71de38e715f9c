/*
 * Checks the running CRC-32 and the verdict readDirectory() gives on the end of a zip. TestZip
 * builds the archives, and each case overwrites the same temporary file before a new
 * PackageArchive reads it. Entries are expected only with the verdict read, so a refused archive
 * must leave none behind.
 */
#include "gui/shell/package/PackageArchive.h"

#include "TestZip.h"
#include "common/TemporaryHome.h"

#include <gtest/gtest.h>

TEST (PackageArchive, ChecksumIsTheZipFormatsCrc32)
{
    const char* digits = "123456789";
    EXPECT_EQ (PackageArchive::updateCrc32 (0, digits, 9), 0xcbf43926u);
    // Passing the first result back in must equal one pass over all nine bytes; TestZip::addZeros
    // relies on this chaining for its chunks.
    EXPECT_EQ (PackageArchive::updateCrc32 (PackageArchive::updateCrc32 (0, digits, 4), digits + 4, 5), 0xcbf43926u);
}

TEST (PackageArchive, TheEndRecordClosesTheFileAndMatchesTheDirectory)
{
    using Directory = PackageArchive::Directory;
    const TemporaryHome home;
    const auto file = home.getFolder().getChildFile ("archive.zip");

    TestZip zip;
    zip.add ("global.conf", "<settings/>");
    zip.comment = "a comment after the end record";
    const auto good = zip.build();

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        Directory expected;
        size_t entries;
    };

    // With four more bytes, the end record's comment length no longer reaches the end of the file.
    auto appended = good;
    appended.append ("junk", 4);

    // The end record's directory offset, four bytes on: JUCE's reader takes that, this one not.
    auto shifted = good;
    // The offset's four bytes and the comment length's two come last before the comment, hence 6.
    // The directory starts at 30 + 11 + 11 = 52 (header, name, content), so the low byte becomes
    // 56 without a carry.
    const auto offsetAt = good.getSize() - zip.comment.getNumBytesAsUTF8() - 6;
    shifted[offsetAt] = (char) (shifted[offsetAt] + 4);

    const Case cases[] = {
        { "with a comment", good, Directory::read, 1 },
        { "bytes after the end", appended, Directory::notAZip, 0 },
        { "directory offset shifted", shifted, Directory::damaged, 0 },
        { "no entries", TestZip().build(), Directory::read, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        PackageArchive archive (file);
        EXPECT_EQ (archive.readDirectory (10), c.expected);
        EXPECT_EQ (archive.getEntries().size(), c.entries);
    }
}

TEST (PackageArchive, Zip64IsNamedAsSuchNotTakenForDamage)
{
    using Directory = PackageArchive::Directory;
    const TemporaryHome home;
    const auto file = home.getFolder().getChildFile ("archive.zip");

    struct Case
    {
        const char* what;
        bool records, markers;
    };

    // Either sign alone must give zip64, even in the second case, where the plain fields hold
    // usable values.
    const Case cases[] = {
        { "as zip -fz writes it", true, true },
        { "zip64 end records, every value also in the plain ones", true, false },
        { "largest values, without the records they point to", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestZip zip;
        zip.add ("global.conf", "<settings/>");
        zip.zip64Records = c.records;
        zip.zip64Markers = c.markers;
        ASSERT_TRUE (zip.writeTo (file));

        PackageArchive archive (file);
        EXPECT_EQ (archive.readDirectory (10), Directory::zip64);
        EXPECT_TRUE (archive.getEntries().empty());
    }
}
