/*
 * Checks the export, import and deletion of a local data folder against real files in a temporary
 * home. The fixture fills the folder first; most tests then compare snapshots of a whole tree
 * before and after a call, so a stray file shows up as well as a changed one. An import is also
 * judged by the live folder's siblings: .temp and .replaced must be gone afterwards, while .old
 * keeps the data that was replaced. Packages come from exportTo itself or from TestZip, which can
 * write misleading names, types and sizes.
 */
#include "gui/shell/settings/LocalDataPackage.h"

#include "TestZip.h"
#include "common/FailingWrites.h"
#include "common/TemporaryHome.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using Outcome = LocalDataPackage::Outcome;

/** Every path below the folder, links included but not entered, with a file's text or "<dir>"
    or "<link>".
*/
std::map<juce::String, juce::String> snapshot (const juce::File& folder)
{
    std::map<juce::String, juce::String> tree;

    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
    {
        const auto path = child.getRelativePathFrom (folder);

        // Links are tested first because a link to a folder can also count as a directory.
        // Entering one that points back at its own parent would recurse without end.
        if (child.isSymbolicLink())
            tree[path] = "<link>";
        else if (child.isDirectory())
        {
            tree[path] = "<dir>";

            for (const auto& [inner, text] : snapshot (child))
                tree[path + "/" + inner] = text;
        }
        else
            tree[path] = child.loadFileAsString();
    }

    return tree;
}

/** A home with the maker folder filled as a plug-in leaves it. */
class LocalDataTest : public ::testing::Test
{
protected:
    LocalDataTest()
    {
        write ("global.conf", "<settings sliderMode=\"1\"/>");
        write ("QVN Corvanta KVO.settings", "<QuendrelLabs><presets/></QuendrelLabs>");
        write ("Other Plugin/deep/preset.xml", "<preset/>");
        write (".hidden", "dot file");
    }

    // Returns void because GoogleTest's ASSERT macros need it. A failure leaves only this helper;
    // the caller runs on with the failure recorded.
    void write (const juce::String& relativePath, const juce::String& text)
    {
        const auto file = live().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text));
    }

    juce::File live() const { return LocalDataPackage::getMakerFolder(); }
    juce::File sibling (const char* suffix) const { return live().getSiblingFile (live().getFileName() + suffix); }
    juce::File zipFile (const char* name = "package.zip") const { return home.getFolder().getChildFile (name); }

    // Declared before package, so the temporary home is in place when getMakerFolder runs for the
    // member below, and outlives it too.
    TemporaryHome home;
    LocalDataPackage package { LocalDataPackage::getMakerFolder() };
};

/** Fails the chosen call of the swap's folder moves, counting from 1. */
struct FailingMove : LocalDataPackage
{
    FailingMove (const juce::File& folder, int callToFail)
        : LocalDataPackage (folder)
        , failingCall (callToFail)
    {
    }

    bool moveFolder (const juce::File& from, const juce::File& to) override
    {
        // The count goes up first, so the first call is number 1. The chosen call returns false
        // without moving anything; later calls work again, so folders can still be put back.
        return ++calls != failingCall && LocalDataPackage::moveFolder (from, to);
    }

    int calls = 0, failingCall;
};
} // namespace

TEST_F (LocalDataTest, ExportStoresEveryRegularFileUncompressedWithItsTimeAndSlashNames)
{
    // The link points at the folder that contains it. Following it would never end, and storing it
    // would break the count of four below.
    ASSERT_TRUE (live().createSymbolicLink (live().getChildFile ("loop"), true));
    // juce::Time counts months from 0, so 1 is February. The second is even because DOS time keeps
    // seconds in steps of two.
    const auto time = juce::Time (2024, 1, 9, 13, 30, 44); // 9 February
    ASSERT_TRUE (live().getChildFile ("global.conf").setLastModificationTime (time));

    ASSERT_TRUE (package.exportTo (zipFile()).succeeded());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (zipFile().loadFileAsData (bytes));
    std::map<juce::String, ZipDirectoryEntry> entries;

    for (const auto& entry : readZipDirectory (bytes))
        entries[entry.name] = entry;

    ASSERT_EQ (entries.size(), 4u);

    for (const auto* name : { "global.conf", "QVN Corvanta KVO.settings", "Other Plugin/deep/preset.xml", ".hidden" })
    {
        SCOPED_TRACE (name);
        ASSERT_EQ (entries.count (name), 1u);
        EXPECT_EQ (entries[name].method, 0);
    }

    const auto& conf = entries["global.conf"];
    // DOS dates hold the years since 1980 from bit 9, the month from bit 5 and the day below:
    // 22528 + 64 + 9 = 22601.
    EXPECT_EQ (conf.dosDate, (2024 - 1980) << 9 | 2 << 5 | 9);
    // The hour starts at bit 11, the minute at bit 5, and seconds are halved, so 44 becomes 22:
    // 26624 + 960 + 22 = 27606.
    EXPECT_EQ (conf.dosTime, 13 << 11 | 30 << 5 | 22);

    juce::ZipFile zip (zipFile());
    const auto* entry = zip.getEntry ("global.conf");
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->fileTime, time);
    EXPECT_FALSE (sibling (".temp").exists());
}

// The other three files are still there: global.conf alone decides whether the folder counts as
// local data.
TEST_F (LocalDataTest, ExportWithoutGlobalConfWritesNothing)
{
    live().getChildFile ("global.conf").deleteFile();

    EXPECT_EQ (package.exportTo (zipFile()).outcome, Outcome::noLocalData);
    EXPECT_FALSE (zipFile().exists());
}

TEST_F (LocalDataTest, FailedExportKeepsTheOldFileAndSaysWhy)
{
    ASSERT_TRUE (zipFile().replaceWithText ("the previous export"));

    {
        // Lives only until the end of this block, so the checks after it use files normally again.
        const FailingWrites failing;
        const auto result = package.exportTo (zipFile());
        EXPECT_EQ (result.outcome, Outcome::failed);
        EXPECT_TRUE (result.detail.isNotEmpty());
    }

    EXPECT_EQ (zipFile().loadFileAsString(), "the previous export");
    // The one match is the old package.zip; a temporary left beside it with package in its name
    // would make two.
    EXPECT_EQ (home.getFolder().findChildFiles (juce::File::findFiles, false, "*package*").size(), 1);

    // A file where the target's folder should be.
    ASSERT_TRUE (zipFile ("blocker").replaceWithText ("a file"));
    const auto result = package.exportTo (zipFile ("blocker").getChildFile ("package.zip"));
    EXPECT_EQ (result.outcome, Outcome::failed);
    EXPECT_TRUE (result.detail.contains ("could not be created"));
}

TEST_F (LocalDataTest, ExportRefusesAFolderBeyondTheEntryLimit)
{
    // These files come on top of the fixture's four, so the folder ends up four files over the
    // limit.
    for (int i = 0; i < LocalDataPackage::maxEntries; ++i)
        ASSERT_TRUE (live().getChildFile ("many").getChildFile (juce::String (i)).create().wasOk());

    EXPECT_EQ (package.exportTo (zipFile()).outcome, Outcome::tooLarge);
    EXPECT_FALSE (zipFile().exists());
}

// The first snapshot is what the package must restore, the second what .old must hold. An import
// replaces rather than merges: added later.txt leaves the live folder and survives in the backup.
TEST_F (LocalDataTest, RoundTripRestoresNamesAndBytesAndKeepsThePreviousData)
{
    const auto exported = snapshot (live());
    ASSERT_TRUE (package.exportTo (zipFile()).succeeded());

    write ("global.conf", "<settings sliderMode=\"0\"/>");
    write ("added later.txt", "new");
    const auto beforeImport = snapshot (live());

    ASSERT_TRUE (package.importFrom (zipFile()).succeeded());

    EXPECT_EQ (snapshot (live()), exported);
    EXPECT_EQ (snapshot (sibling (".old")), beforeImport);
    EXPECT_FALSE (sibling (".temp").exists());
    EXPECT_FALSE (sibling (".replaced").exists());

    // Imported files carry the time of the import, so other instances see them change.
    EXPECT_GT (live().getChildFile ("global.conf").getLastModificationTime().toMilliseconds(),
               juce::Time::getCurrentTime().toMilliseconds() - 60 * 1000);
}

// The backup adds to .old instead of starting it afresh. The first import puts the fixture's files
// there; the second lays the content of first.zip over them, so global.conf reads "first" while
// preset.xml is still present.
TEST_F (LocalDataTest, TwoImportsLeaveTheUnionInOld)
{
    TestZip first, second;
    first.add ("global.conf", "first");
    first.add ("first only.txt", "1");
    second.add ("global.conf", "second");
    ASSERT_TRUE (first.writeTo (zipFile ("first.zip")));
    ASSERT_TRUE (second.writeTo (zipFile ("second.zip")));

    ASSERT_TRUE (package.importFrom (zipFile ("first.zip")).succeeded());
    ASSERT_TRUE (package.importFrom (zipFile ("second.zip")).succeeded());

    const auto old = snapshot (sibling (".old"));
    EXPECT_EQ (old.at ("global.conf"), "first");
    EXPECT_EQ (old.at ("first only.txt"), "1");
    EXPECT_EQ (old.at ("Other Plugin/deep/preset.xml"), "<preset/>");
    EXPECT_EQ (snapshot (live()).size(), 1u);
}

// One bad entry rejects the whole package, even after a good global.conf. The outcomes differ by
// cause: unzipFailed when an entry cannot be unpacked as given, invalidPackage when global.conf is
// not at the top level.
TEST_F (LocalDataTest, HostilePackagesChangeNothing)
{
    struct Case
    {
        const char* what;
        std::function<void (TestZip&)> fill;
        Outcome expected;
    };

    // Adds the one file a package needs, so that the bad entry is the only reason left to refuse
    // it.
    const auto withConf = [] (TestZip& zip)
    { zip.add ("global.conf", "<settings/>"); };

    // In the backslash case the path goes one folder down and two up, ending one above the target.
    // huge.bin declares 2 << 30 = 2147483648 bytes and stores five; short.bin declares 10 and
    // stores five. Adding global.conf to maxEntries files gives one entry too many.
    const Case cases[] = {
        { "parent folder", [&] (TestZip& z)
          { withConf (z); z.add ("../escaped.txt", "x"); },
          Outcome::unzipFailed },
        { "parent folder, backslashes", [&] (TestZip& z)
          { withConf (z); z.add ("a\\..\\..\\escaped.txt", "x"); },
          Outcome::unzipFailed },
        { "absolute", [&] (TestZip& z)
          { withConf (z); z.add ("/tmp/escaped.txt", "x"); },
          Outcome::unzipFailed },
        { "drive", [&] (TestZip& z)
          { withConf (z); z.add ("C:\\escaped.txt", "x"); },
          Outcome::unzipFailed },
        { "empty part", [&] (TestZip& z)
          { withConf (z); z.add ("a//b.txt", "x"); },
          Outcome::unzipFailed },
        { "folder entry", [&] (TestZip& z)
          { withConf (z); z.add ("folder/", ""); },
          Outcome::unzipFailed },
        { "symbolic link", [&] (TestZip& z)
          { withConf (z); z.add ("loop", ".", TestZip::symbolicLinkAttributes); },
          Outcome::unzipFailed },
        { "through a link", [&] (TestZip& z)
          { withConf (z); z.add ("up", "..", TestZip::symbolicLinkAttributes); z.add ("up/escaped.txt", "x"); },
          Outcome::unzipFailed },
        { "a file where a folder goes", [&] (TestZip& z)
          { withConf (z); z.add ("a", "file"); z.add ("a/b", "x"); },
          Outcome::unzipFailed },
        { "2 GB expanding entry", [&] (TestZip& z)
          { withConf (z); z.add ("huge.bin", "small", 0, juce::int64 (2) << 30); },
          Outcome::unzipFailed },
        { "size that lies", [&] (TestZip& z)
          { withConf (z); z.add ("short.bin", "12345", 0, 10); },
          Outcome::unzipFailed },
        { "10,001 entries", [&] (TestZip& z)
          { withConf (z); for (int i = 0; i < LocalDataPackage::maxEntries; ++i) z.add ("n" + juce::String (i), "x"); },
          Outcome::unzipFailed },
        { "nested global.conf", [] (TestZip& z)
          { z.add ("sub/global.conf", "<settings/>"); },
          Outcome::invalidPackage },
        { "no global.conf", [] (TestZip& z)
          { z.add ("other.txt", "x"); },
          Outcome::invalidPackage },
    };

    // Covers the whole home, not just the live folder, so a file unpacked one level too high or a
    // forgotten scratch folder is noticed.
    const auto homeBefore = snapshot (home.getFolder());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestZip zip;
        c.fill (zip);
        ASSERT_TRUE (zip.writeTo (zipFile()));

        EXPECT_EQ (package.importFrom (zipFile()).outcome, c.expected);

        auto homeAfter = snapshot (home.getFolder());
        homeAfter.erase ("package.zip");
        EXPECT_EQ (homeAfter, homeBefore);
        ASSERT_TRUE (zipFile().deleteFile());
    }
}

TEST_F (LocalDataTest, BrokenFilesAreInvalidPackages)
{
    ASSERT_TRUE (package.exportTo (zipFile ("good.zip")).succeeded());
    juce::MemoryBlock good;
    ASSERT_TRUE (zipFile ("good.zip").loadFileAsData (good));
    ASSERT_TRUE (zipFile ("good.zip").deleteFile());

    const auto homeBefore = snapshot (home.getFolder());

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };

    // A zip's directory stands at its end, so the front half of a good package has lost it.
    const Case cases[] = {
        { "text named .zip", juce::MemoryBlock ("just some text", 14) },
        { "truncated", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "empty", juce::MemoryBlock() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (zipFile().replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        EXPECT_EQ (package.importFrom (zipFile()).outcome, Outcome::invalidPackage);

        auto homeAfter = snapshot (home.getFolder());
        homeAfter.erase ("package.zip");
        EXPECT_EQ (homeAfter, homeBefore);
    }

    EXPECT_EQ (package.importFrom (zipFile ("missing.zip")).outcome, Outcome::invalidPackage);
}

TEST_F (LocalDataTest, StaleTemporaryFolderIsRemovedFirst)
{
    // A stale scratch folder holding a global.conf must not make a package without one valid.
    ASSERT_TRUE (sibling (".temp").getChildFile ("global.conf").create().wasOk());
    TestZip zip;
    zip.add ("other.txt", "x");
    ASSERT_TRUE (zip.writeTo (zipFile()));
    const auto liveBefore = snapshot (live());

    EXPECT_EQ (package.importFrom (zipFile()).outcome, Outcome::invalidPackage);
    EXPECT_EQ (snapshot (live()), liveBefore);
    EXPECT_FALSE (sibling (".temp").exists());

    // A stale scratch link is removed as a link: what it points at stays.
    const auto outside = home.getFolder().getChildFile ("outside");
    ASSERT_TRUE (outside.getChildFile ("keep.txt").create().wasOk());
    ASSERT_TRUE (outside.createSymbolicLink (sibling (".temp"), true));

    // The package still has no global.conf, so the outcome repeats; what matters now is that
    // clearing .temp does not reach through the link.
    EXPECT_EQ (package.importFrom (zipFile()).outcome, Outcome::invalidPackage);
    EXPECT_TRUE (outside.getChildFile ("keep.txt").existsAsFile());
    EXPECT_FALSE (sibling (".temp").isSymbolicLink());
}

TEST_F (LocalDataTest, FailuresAtBackupAndSwapKeepTheLiveData)
{
    TestZip zip;
    zip.add ("global.conf", "imported");
    ASSERT_TRUE (zip.writeTo (zipFile()));
    const auto liveBefore = snapshot (live());

    // A file where ".old" should be: the backup cannot be made.
    ASSERT_TRUE (sibling (".old").replaceWithText ("in the way"));
    auto result = package.importFrom (zipFile());
    EXPECT_EQ (result.outcome, Outcome::failed);
    EXPECT_TRUE (result.detail.contains ("could not be copied"));
    EXPECT_EQ (snapshot (live()), liveBefore);
    ASSERT_TRUE (sibling (".old").deleteFile());

    // Failing call 1 stops the swap before anything has moved. With call 2 the first move has
    // already happened and has to be undone, which is why .replaced must be gone as well.
    for (int failingCall : { 1, 2 })
    {
        SCOPED_TRACE (failingCall);
        FailingMove failing (live(), failingCall);
        result = failing.importFrom (zipFile());
        EXPECT_EQ (result.outcome, Outcome::failed);
        EXPECT_EQ (snapshot (live()), liveBefore);
        EXPECT_FALSE (sibling (".temp").exists());
        EXPECT_FALSE (sibling (".replaced").exists());
    }

    {
        // Unpacking fails when nothing can be written; the live data stays.
        const FailingWrites failingWrites;
        EXPECT_NE (package.importFrom (zipFile()).outcome, Outcome::done);
    }

    EXPECT_EQ (snapshot (live()), liveBefore);
}

TEST_F (LocalDataTest, DeleteRemovesTheFolderButNothingALinkPointsAt)
{
    const auto outside = home.getFolder().getChildFile ("outside");
    ASSERT_TRUE (outside.getChildFile ("keep.txt").create().wasOk());
    ASSERT_TRUE (outside.createSymbolicLink (live().getChildFile ("link"), true));

    EXPECT_TRUE (package.deleteLiveFolder());
    EXPECT_FALSE (live().exists());
    EXPECT_TRUE (outside.getChildFile ("keep.txt").existsAsFile());
    // The folder is already gone here, and deleting a missing folder counts as success.
    EXPECT_TRUE (package.deleteLiveFolder());
}
