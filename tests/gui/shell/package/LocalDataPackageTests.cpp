/*
 * Checks how LocalDataPackage exports the maker folder to a zip file, imports one in its place and
 * deletes the folder. The tests run in a TemporaryHome, and many compare snapshots of whole folder
 * trees, so a stray file fails them as much as a missing one. An import unpacks into a sibling
 * ".temp" and then swaps folders: the live one goes aside to ".replaced", the unpacked one takes
 * its place, and the replaced one becomes ".old". FailingMove and FailingWrites break that path to
 * show what is kept.
 */
#include "gui/shell/package/LocalDataPackage.h"

#include "TestZip.h"
#include "common/FailingWrites.h"
#include "common/TemporaryHome.h"
#include "common/Watchdog.h"
#include "common/WriteLimit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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

    // Not recursive: the function calls itself for real folders instead, which leaves links
    // unentered. Hidden files are found too.
    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
    {
        const auto path = child.getRelativePathFrom (folder);

        // Has to come before isDirectory(), which is also true for a link to a folder. A link to
        // its own parent would otherwise recurse without end.
        if (child.isSymbolicLink())
            tree[path] = "<link>";
        else if (child.isDirectory())
        {
            tree[path] = "<dir>";

            // Paths inside are relative to the child, so its own path goes in front:
            // "deep/preset.xml" becomes "Other Plugin/deep/preset.xml".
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
        // The four files cover a plain name, one with spaces, a nested path and a hidden file.
        // Without global.conf the folder does not count as local data.
        write ("global.conf", "<settings sliderMode=\"1\"/>");
        write ("QVN Corvanta KVO.settings", "<QuendrelLabs><presets/></QuendrelLabs>");
        write ("Other Plugin/deep/preset.xml", "<preset/>");
        write (".hidden", "dot file");
    }

    void write (const juce::String& relativePath, const juce::String& text)
    {
        const auto file = live().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        // A failed ASSERT leaves only this helper; the test is marked as failed but goes on.
        ASSERT_TRUE (file.replaceWithText (text));
    }

    juce::File live() const { return LocalDataPackage::getMakerFolder(); }
    // Appends to the folder's whole name, so ".old" gives a folder beside the live one, not in it.
    juce::File sibling (const char* suffix) const { return live().getSiblingFile (live().getFileName() + suffix); }
    juce::File zipFile (const char* name = "package.zip") const { return home.getFolder().getChildFile (name); }

    // Has to stay ahead of package: members are built in this order, and the maker folder may be
    // asked for only once the temporary home is in place.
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
        // The failing call is counted but moves nothing. Later calls work again, so a way back
        // after the failure stays open.
        return ++calls != failingCall && LocalDataPackage::moveFolder (from, to);
    }

    int calls = 0, failingCall;
};
} // namespace

TEST_F (LocalDataTest, ExportStoresEveryRegularFileUncompressedWithItsTimeAndSlashNames)
{
    // A link back to the folder itself: following it would never end, and storing it would add a
    // fifth entry to the four expected.
    ASSERT_TRUE (live().createSymbolicLink (live().getChildFile ("loop"), true));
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
        // Checked before entries[name], which would quietly add an entry for a missing name.
        ASSERT_EQ (entries.count (name), 1u);
        // Method 0 means stored, without compression.
        EXPECT_EQ (entries[name].method, 0);
    }

    const auto& conf = entries["global.conf"];
    // The date packs the years since 1980, the month and the day. The month counts from 1 here but
    // from 0 in juce::Time, hence 2 against the 1 above.
    EXPECT_EQ (conf.dosDate, (2024 - 1980) << 9 | 2 << 5 | 9);
    // Seconds are kept in steps of two, so 44 is stored as 22. An odd second could not come back
    // unchanged in the comparison of fileTime below.
    EXPECT_EQ (conf.dosTime, 13 << 11 | 30 << 5 | 22);

    // Reads the file a second time with JUCE's own reader, so the result does not rest on the
    // test's directory parser alone.
    juce::ZipFile zip (zipFile());
    const auto* entry = zip.getEntry ("global.conf");
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->fileTime, time);
    EXPECT_FALSE (sibling (".temp").exists());
}

TEST_F (LocalDataTest, ExportWithoutGlobalConfWritesNothing)
{
    // The other three files are still there, so it is the missing global.conf alone that makes
    // this noLocalData.
    live().getChildFile ("global.conf").deleteFile();

    EXPECT_EQ (package.exportTo (zipFile()).outcome, Outcome::noLocalData);
    EXPECT_FALSE (zipFile().exists());
}

TEST_F (LocalDataTest, ExportRefusesANameItsImportWouldRefuse)
{
    // Not through getChildFile, which reads "~draft.xml" as a user's home folder.
    ASSERT_TRUE (juce::File (live().getFullPathName() + "/~draft.xml").replaceWithText ("<preset/>"));

    // An import refuses names like this one, so the export has to fail instead of writing a
    // package that could never be read back.
    const auto result = package.exportTo (zipFile());
    EXPECT_EQ (result.outcome, Outcome::failed);
    EXPECT_TRUE (result.detail.contains ("\"~draft.xml\"")) << result.detail;
    EXPECT_FALSE (zipFile().exists());
}

TEST_F (LocalDataTest, FailedExportKeepsTheOldFileAndSaysWhy)
{
    ASSERT_TRUE (zipFile().replaceWithText ("the previous export"));

    {
        // Writes fail only while this object lives; the block ends before the test writes its next
        // file.
        const FailingWrites failing;
        const auto result = package.exportTo (zipFile());
        EXPECT_EQ (result.outcome, Outcome::failed);
        EXPECT_TRUE (result.detail.isNotEmpty());
    }

    EXPECT_EQ (zipFile().loadFileAsString(), "the previous export");
    // Only the old export may match: an unfinished file left beside it with "package" in its name
    // would make it two.
    EXPECT_EQ (home.getFolder().findChildFiles (juce::File::findFiles, false, "*package*").size(), 1);

    // A file where the target's folder should be.
    ASSERT_TRUE (zipFile ("blocker").replaceWithText ("a file"));
    const auto result = package.exportTo (zipFile ("blocker").getChildFile ("package.zip"));
    EXPECT_EQ (result.outcome, Outcome::failed);
    EXPECT_TRUE (result.detail.contains ("could not be created"));
}

TEST_F (LocalDataTest, ExportRefusesAFolderBeyondTheEntryLimit)
{
    // With the fixture's four files this goes past the limit by four. create() also makes the
    // "many" folder on its first call.
    for (int i = 0; i < LocalDataPackage::maxEntries; ++i)
        ASSERT_TRUE (live().getChildFile ("many").getChildFile (juce::String (i)).create().wasOk());

    EXPECT_EQ (package.exportTo (zipFile()).outcome, Outcome::tooLarge);
    EXPECT_FALSE (zipFile().exists());
}

TEST_F (LocalDataTest, RoundTripRestoresNamesAndBytesAndKeepsThePreviousData)
{
    const auto exported = snapshot (live());
    ASSERT_TRUE (package.exportTo (zipFile()).succeeded());

    // One file is changed and one added after the export, so the import has to bring the first
    // back and remove the second: it replaces the folder and does not merge into it.
    write ("global.conf", "<settings sliderMode=\"0\"/>");
    write ("added later.txt", "new");
    const auto beforeImport = snapshot (live());

    ASSERT_TRUE (package.importFrom (zipFile()).succeeded());

    EXPECT_EQ (snapshot (live()), exported);
    // The previous data is kept whole, with the added file too.
    EXPECT_EQ (snapshot (sibling (".old")), beforeImport);
    EXPECT_FALSE (sibling (".temp").exists());
    EXPECT_FALSE (sibling (".replaced").exists());

    // Imported files carry the time of the import, so other instances see them change.
    EXPECT_GT (live().getChildFile ("global.conf").getLastModificationTime().toMilliseconds(),
               juce::Time::getCurrentTime().toMilliseconds() - 60 * 1000);
}

// ".old" holds what the last import replaced, never a heap of earlier ones.
TEST_F (LocalDataTest, ThreeImportsKeepOnlyTheLastPreviousCopyInOld)
{
    const char* names[] = { "first", "second", "third" };

    for (const auto* name : names)
    {
        TestZip zip;
        zip.add ("global.conf", name);
        // Each package brings a file that no other has, so anything left over from an earlier
        // import would show in the snapshots.
        zip.add (juce::String (name) + " only/" + name + ".txt", name);
        ASSERT_TRUE (zip.writeTo (zipFile (name)));
    }

    std::map<juce::String, juce::String> replaced;

    for (const auto* name : names)
    {
        // Overwritten in each round: after the loop it holds the state before the third import,
        // which is the content of "second".
        replaced = snapshot (live());
        ASSERT_TRUE (package.importFrom (zipFile (name)).succeeded());
    }

    EXPECT_EQ (snapshot (sibling (".old")), replaced);
    EXPECT_EQ (snapshot (sibling (".old")).at ("global.conf"), "second");
    EXPECT_EQ (snapshot (live()).at ("global.conf"), "third");
    EXPECT_FALSE (sibling (".replaced").exists());

    // A file where ".old" stands goes as a stale copy would.
    ASSERT_TRUE (sibling (".old").deleteRecursively());
    // The live data is still that of "third", so this is what ".old" has to hold once the file
    // there has made way.
    ASSERT_TRUE (sibling (".old").replaceWithText ("in the way"));
    ASSERT_TRUE (package.importFrom (zipFile ("first")).succeeded());
    EXPECT_EQ (snapshot (sibling (".old")).at ("global.conf"), "third");
}

TEST_F (LocalDataTest, HostilePackagesAreRefusedAndChangeNothing)
{
    // Where an entry would land if its name were followed; HOME is the test's own folder.
    const auto appData = live().getParentDirectory();
    const auto absoluteTarget = home.getFolder().getChildFile ("absolute.txt").getFullPathName();
    // Takes the length by hand because a plain string would end at its first NUL: "global.conf",
    // the NUL and "x" make 11 + 1 + 1 = 13 bytes.
    const auto named = [] (const char* text, size_t length)
    { return juce::MemoryBlock (text, length); };
    // Gives a case the one file that a package needs, so that a refusal can only come from what is
    // added to it.
    const auto withConf = [] (TestZip& zip)
    { zip.add ("global.conf", "<settings/>"); };
    // The cap holds for the unpacked bytes of all entries together: cap / 2 + 1 and cap / 2 exceed
    // it as a pair, though neither does alone.
    constexpr auto cap = LocalDataPackage::maxUnpackedBytes;

    struct Case
    {
        const char* what;
        std::function<void (TestZip&)> fill;
        Outcome expected;
        bool refusedBeforeWriting; // from the directory alone
        // Null where the outcome says enough; the detail must then be empty.
        const char* reason; // in the refusal's detail
    };

    // The flag in each case tells when the refusal comes. Names, entry types, declared sizes and
    // counts can be judged from the directory, before anything is unpacked. Paths in each other's
    // way, a wrong checksum and deflated data of the wrong length show only while unpacking, and a
    // missing global.conf is also found late. The directory's entry count has 16 bits, so 65,546
    // entries read as 65,546 - 65,536 = 10, which does not match the entries that follow.
    const Case cases[] = {
        // Names that leave the folder, or are no plain names.
        { "parent folder", [&] (TestZip& z)
          { withConf (z); z.add ("../escaped.txt", "x"); },
          Outcome::unzipFailed,
          true,
          "not allowed" },
        { "parent folder, backslashes", [&] (TestZip& z)
          { withConf (z); z.add ("a\\..\\..\\escaped.txt", "x"); },
          Outcome::unzipFailed,
          true,
          "not allowed" },
        { "absolute", [&] (TestZip& z)
          { withConf (z); z.add (absoluteTarget, "x"); },
          Outcome::unzipFailed,
          true,
          "not allowed" },
        { "home folder first", [&] (TestZip& z)
          { withConf (z); z.add ("~/.profile", "x"); },
          Outcome::unzipFailed,
          true,
          "not allowed" },
        { "home folder in the middle", [&] (TestZip& z)
          { withConf (z); z.add ("a/~/x", "x"); },
          Outcome::unzipFailed,
          true,
          "not allowed" },
        { "drive", [&] (TestZip& z)
          { withConf (z); z.add ("C:\\escaped.txt", "x"); },
          Outcome::unzipFailed,
          true,
          "not allowed" },
        { "empty part", [&] (TestZip& z)
          { withConf (z); z.add ("a//b.txt", "x"); },
          Outcome::unzipFailed,
          true,
          "not allowed" },
        { "NUL that would hide a second global.conf", [&] (TestZip& z)
          { withConf (z); z.add (named ("global.conf\0x", 13), TestZip::bytes ("<evil/>")); },
          Outcome::unzipFailed,
          true,
          "not allowed" },
        { "newline", [&] (TestZip& z)
          { withConf (z); z.add ("a\nb", "x"); },
          Outcome::unzipFailed,
          true,
          "not allowed" },
        { "not UTF-8", [&] (TestZip& z)
          { withConf (z); z.add (named ("\xff\xfe.txt", 6), TestZip::bytes ("x")); },
          Outcome::unzipFailed,
          true,
          "not allowed" },
        { "overlong slashes around ..", [&] (TestZip& z)
          { withConf (z); z.add (named ("a\xc0\xaf..\xc0\xaf..\xc0\xaf"
                                                                               "escaped.txt",
                                                                               22), TestZip::bytes ("x")); },
          Outcome::unzipFailed,
          true,
          "not allowed" },
        { "global.conf twice", [&] (TestZip& z)
          { withConf (z); z.add ("global.conf", "<second/>"); },
          Outcome::unzipFailed,
          true,
          "twice" },
        { "one path, two separators", [&] (TestZip& z)
          { withConf (z); z.add ("a/b", "1"); z.add ("a\\b", "2"); },
          Outcome::unzipFailed,
          true,
          "twice" },

        // Entries that are no plain files.
        { "folder entry that declares data", [&] (TestZip& z)
          { withConf (z); z.add ("folder/", "x", TestZip::folderAttributes); },
          Outcome::unzipFailed,
          true,
          "a folder that declares data" },
        { "folder entry outside", [&] (TestZip& z)
          { withConf (z); z.add ("../escaped/", "", TestZip::folderAttributes); },
          Outcome::unzipFailed,
          true,
          "not allowed" },
        { "folder entry at the root", [&] (TestZip& z)
          { withConf (z); z.add ("/", "", TestZip::folderAttributes); },
          Outcome::unzipFailed,
          true,
          "not allowed" },
        { "symbolic link", [&] (TestZip& z)
          { withConf (z); z.add ("loop", ".", TestZip::symbolicLinkAttributes); },
          Outcome::unzipFailed,
          true,
          "a link" },
        { "symbolic link named as a folder", [&] (TestZip& z)
          { withConf (z); z.add ("loop/", ".", TestZip::symbolicLinkAttributes); },
          Outcome::unzipFailed,
          true,
          "a link" },
        { "through a link", [&] (TestZip& z)
          { withConf (z); z.add ("up", "..", TestZip::symbolicLinkAttributes); z.add ("up/escaped.txt", "x"); },
          Outcome::unzipFailed,
          true,
          "a link" },
        { "a folder entry where a file goes", [&] (TestZip& z)
          { withConf (z); z.add ("a/", "", TestZip::folderAttributes); z.add ("a", "file"); },
          Outcome::unzipFailed,
          false,
          "in its way" },
        { "zip64, as zip -fz writes it", [&] (TestZip& z)
          { withConf (z); z.zip64Records = z.zip64Markers = true; },
          Outcome::unzipFailed,
          true,
          "zip64" },
        { "a file where a folder goes", [&] (TestZip& z)
          { withConf (z); z.add ("a", "file"); z.add ("a/b", "x"); },
          Outcome::unzipFailed,
          false,
          "in its way" },
        { "unknown compression", [&] (TestZip& z)
          { withConf (z); z.add ("b.bin", "x").method = 12; },
          Outcome::unzipFailed,
          true,
          "compressed in a way" },

        // Data that is not what the directory says.
        { "bad CRC", [&] (TestZip& z)
          { withConf (z); z.add ("presets.xml", "<presets/>").crc ^= 1; },
          Outcome::unzipFailed,
          false,
          "checksum" },
        { "stored size that lies", [&] (TestZip& z)
          { withConf (z); z.add ("short.bin", "12345", 0, 10); },
          Outcome::unzipFailed,
          true,
          "declares a size" },
        { "deflated entry that inflates past its size", [&] (TestZip& z)
          { withConf (z); z.addZeros ("lying.bin", cap + (1 << 20)).declaredSize = 100; },
          Outcome::unzipFailed,
          false,
          "more data than it declares" },
        { "deflated entry that ends early", [&] (TestZip& z)
          { withConf (z); z.addDeflated ("short.bin", TestZip::bytes ("12345")).declaredSize = 6; },
          Outcome::unzipFailed,
          false,
          "less data than it declares" },

        // More than local data ever takes.
        { "honest bomb over the cap", [&] (TestZip& z)
          { withConf (z); z.addZeros ("bomb.bin", cap + 1); },
          Outcome::unzipFailed,
          true,
          "more than 64 MB" },
        { "entries that add up to more than the cap", [&] (TestZip& z)
          { withConf (z); z.addZeros ("half1.bin", cap / 2 + 1); z.addZeros ("half2.bin", cap / 2); },
          Outcome::unzipFailed,
          true,
          "more than 64 MB" },
        { "one entry more than the limit", [&] (TestZip& z)
          { withConf (z); for (int i = 0; i < LocalDataPackage::maxEntries; ++i) z.add ("n" + juce::String (i), "x"); },
          Outcome::unzipFailed,
          true,
          "more than 2048 files" },
        { "100,000 entries", [&] (TestZip& z)
          { withConf (z); for (int i = 1; i < 100000; ++i) z.add ("n" + juce::String (i), "x"); },
          Outcome::unzipFailed,
          true,
          "more than 2048 files" },
        { "65,546 entries, counted as 10", [&] (TestZip& z)
          { withConf (z); for (int i = 1; i < 65546; ++i) z.add ("n" + juce::String (i), "x"); },
          Outcome::unzipFailed,
          true,
          "damaged" },
        { "a count that lies", [&] (TestZip& z)
          { withConf (z); z.add ("other.txt", "x"); z.declaredCount = 1; },
          Outcome::unzipFailed,
          true,
          "damaged" },

        { "nested global.conf", [] (TestZip& z)
          { z.add ("sub/global.conf", "<settings/>"); },
          Outcome::invalidPackage,
          false,
          nullptr },
        { "no global.conf", [] (TestZip& z)
          { z.add ("other.txt", "x"); },
          Outcome::invalidPackage,
          false,
          nullptr },
        // Folder bombs: every entry a path of about 1,000 bytes under its own top folder.
        { "folders nested too deep", [&] (TestZip& z)
          {
              withConf (z);

              // Together with global.conf this just reaches the entry limit, so the depth has to
              // be the reason and not the number of entries.
              for (int i = 0; i < LocalDataPackage::maxEntries - 1; ++i)
                  z.add (juce::String (i) + juce::String::repeatedString ("/a", 490) + "/f", {});
          },
          Outcome::unzipFailed,
          true,
          "folders deep" },
        { "too many folders", [&] (TestZip& z)
          {
              withConf (z);

              // The number on top and maxFolderDepth - 1 folders below it make exactly the depth
              // allowed. Since each entry has a top folder of its own, no folder is shared and the
              // total number is what goes too far.
              for (int i = 0; i < LocalDataPackage::maxEntries - 1; ++i)
                  z.add (juce::String (i) + juce::String::repeatedString ("/" + juce::String::repeatedString ("b", 60), LocalDataPackage::maxFolderDepth - 1) + "/f", {});
          },
          Outcome::unzipFailed,
          true,
          "more than 256 folders" },
    };

    // Covers the whole home and not just the live folder, so scratch folders and files that landed
    // elsewhere in it are noticed too.
    const auto homeBefore = snapshot (home.getFolder());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestZip zip;
        c.fill (zip);
        ASSERT_TRUE (zip.writeTo (zipFile()));

        int progressCalls = 0;
        LocalDataPackage::Result result;

        {
            // Every entry here declares a few bytes at most: one that wrote more would fail
            // to write, not for the reason expected.
            const WriteLimit limit (4096);
            // Returning false would ask the import to stop, so the callback counts its calls and
            // returns true each time.
            result = package.importFrom (zipFile(), [&] (double)
                                         { return ++progressCalls > 0; });
        }

        EXPECT_EQ (result.outcome, c.expected);
        EXPECT_TRUE (c.reason != nullptr ? result.detail.contains (c.reason) : result.detail.isEmpty()) << result.detail;
        // Progress is reported only once unpacking has begun; no call at all means that the
        // directory was enough for the refusal.
        EXPECT_EQ (progressCalls == 0, c.refusedBeforeWriting);

        auto homeAfter = snapshot (home.getFolder());
        // The package was written after homeBefore was taken, so it is the one difference
        // expected.
        homeAfter.erase ("package.zip");
        EXPECT_EQ (homeAfter, homeBefore);
        // "../escaped.txt" leads here from the live folder and from ".temp" alike, as both have
        // the same parent.
        EXPECT_FALSE (appData.getChildFile ("escaped.txt").exists());
        ASSERT_TRUE (zipFile().deleteFile());
    }
}

TEST_F (LocalDataTest, RefusalsNameTheEntryReadably)
{
    struct Case
    {
        juce::MemoryBlock name;
        const char* shown;
    };

    // Bytes that cannot be shown appear as \x and two hex digits: the line feed in the third name
    // becomes \x0A and its last byte \xFF. The fourth name is 1,200 characters long and serves the
    // length check below, so only an opening quote is looked for.
    const Case cases[] = {
        { TestZip::bytes ("~/.profile"), "\"~/.profile\"" },
        { juce::MemoryBlock ("global.conf\0x", 13), "\"global.conf\\x00x\"" },
        { juce::MemoryBlock ("a\nb\xff", 4), "\"a\\x0Ab\\xFF\"" },
        { TestZip::bytes (juce::String::repeatedString ("ab/", 400)), "\"" },
    };

    for (const auto& c : cases)
    {
        TestZip zip;
        zip.add ("global.conf", "<settings/>");
        zip.add (c.name, TestZip::bytes ("x"));
        ASSERT_TRUE (zip.writeTo (zipFile()));

        const auto detail = package.importFrom (zipFile()).detail;
        SCOPED_TRACE (detail);
        EXPECT_TRUE (detail.contains (c.shown));
        // Holds for the long name only if the message shortens it.
        EXPECT_LT (detail.length(), 300);
        EXPECT_FALSE (detail.containsChar ('\n'));
    }
}

TEST_F (LocalDataTest, PackagesOfOtherZipToolsUnpackByteForByte)
{
    // All 256 byte values, 300 times over, 76,800 bytes in total. A conversion to text or of line
    // ends on the way would change them.
    juce::MemoryBlock everyByte (256 * 300);

    for (size_t i = 0; i < everyByte.getSize(); ++i)
        everyByte[i] = (char) (i & 0xff);

    TestZip zip;
    // The package's own export stores files uncompressed, so deflated entries are covered only by
    // zips built here.
    zip.addDeflated ("global.conf", TestZip::bytes ("<settings sliderMode=\"1\"/>"));
    zip.addDeflated ("binary.bin", everyByte);
    zip.add ("empty", "");
    zip.addDeflated (juce::String::fromUTF8 ("Pr\xc3\xa4sets/Zweite \xc3\xbc.xml"), TestZip::bytes ("<preset/>"));
    // The backslash counts as a separator: a folder "Windows" with a file in it is expected, not
    // one file with a backslash in its name.
    zip.add ("Windows\\style.txt", "backslashes");
    // The comment lies behind the end record, so a reader cannot expect that record to be the last
    // bytes of the file.
    zip.comment = "made by another tool";
    ASSERT_TRUE (zip.writeTo (zipFile()));

    ASSERT_TRUE (package.importFrom (zipFile()).succeeded());

    juce::MemoryBlock unpacked;
    ASSERT_TRUE (live().getChildFile ("binary.bin").loadFileAsData (unpacked));
    EXPECT_EQ (unpacked, everyByte);

    const std::map<juce::String, juce::String> expected {
        { "global.conf", "<settings sliderMode=\"1\"/>" },
        { "binary.bin", "<compared above>" },
        { "empty", "" },
        { juce::String::fromUTF8 ("Pr\xc3\xa4sets"), "<dir>" },
        { juce::String::fromUTF8 ("Pr\xc3\xa4sets/Zweite \xc3\xbc.xml"), "<preset/>" },
        { "Windows", "<dir>" },
        { "Windows/style.txt", "backslashes" },
    };
    auto tree = snapshot (live());
    // snapshot() reads files as text, which does not suit these bytes. They were compared above,
    // so a placeholder stands on both sides and the rest of the tree can be compared whole.
    tree["binary.bin"] = "<compared above>";
    EXPECT_EQ (tree, expected);
}

TEST_F (LocalDataTest, FolderEntriesOfARezippedPackageUnpackAsFolders)
{
    // As zip -r stores a folder: an empty entry named with a "/" at the end, before its files.
    // Empty folders come back too.
    TestZip zip;
    zip.add ("global.conf", "<settings/>");
    // When "Presets/a.xml" arrives its folder is already there. That must not count as something
    // in its way, unlike a folder where the file itself has to go.
    zip.add ("Presets/", "", TestZip::folderAttributes);
    zip.add ("Presets/a.xml", "<preset/>");
    zip.add ("Empty/", "", TestZip::folderAttributes);
    zip.add ("Deep/", "", TestZip::folderAttributes);
    zip.add ("Deep/er/", "", TestZip::folderAttributes);
    zip.add ("Windows\\", ""); // a folder by its name alone, with no attributes
    ASSERT_TRUE (zip.writeTo (zipFile()));

    const auto result = package.importFrom (zipFile());
    ASSERT_TRUE (result.succeeded()) << result.detail;

    const std::map<juce::String, juce::String> expected {
        { "global.conf", "<settings/>" },
        { "Presets", "<dir>" },
        { "Presets/a.xml", "<preset/>" },
        { "Empty", "<dir>" },
        { "Deep", "<dir>" },
        { "Deep/er", "<dir>" },
        { "Windows", "<dir>" },
    };
    EXPECT_EQ (snapshot (live()), expected);
}

TEST_F (LocalDataTest, BrokenFilesAreInvalidPackages)
{
    ASSERT_TRUE (package.exportTo (zipFile ("good.zip")).succeeded());
    juce::MemoryBlock good;
    ASSERT_TRUE (zipFile ("good.zip").loadFileAsData (good));
    // Removed before the snapshot below, so that the home holds no package the loop would have to
    // allow for.
    ASSERT_TRUE (zipFile ("good.zip").deleteFile());

    const auto homeBefore = snapshot (home.getFolder());

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };

    // Cut in half, a zip loses the directory that the format keeps at its end. Like the plain text
    // it then offers no entries to judge, which makes it an invalid package and not a failed
    // unzip.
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

    // Neither a FIFO, which would hold the reader until something writes to it, nor a folder.
    const Watchdog watchdog;
    const auto fifo = zipFile ("fifo.zip");
    // Mode 0600 lets the owner read and write, so the refusal cannot come from missing permission.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folder = zipFile ("folder.zip");
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& special : { fifo, folder })
        EXPECT_EQ (package.importFrom (special).outcome, Outcome::invalidPackage);

    fifo.deleteFile();
    folder.deleteRecursively();
}

TEST_F (LocalDataTest, StaleTemporaryFolderIsRemovedFirst)
{
    // A stale scratch folder holding a global.conf must not make a package without one valid.
    ASSERT_TRUE (sibling (".temp").getChildFile ("global.conf").create().wasOk());
    TestZip zip;
    zip.add ("other.txt", "x");
    ASSERT_TRUE (zip.writeTo (zipFile()));
    const auto liveBefore = snapshot (live());

    // The entry is unpacked before global.conf is looked for. The import then stops ahead of the
    // swap and clears ".temp", which leaves its place free for the link below.
    EXPECT_EQ (package.importFrom (zipFile()).outcome, Outcome::invalidPackage);
    EXPECT_EQ (snapshot (live()), liveBefore);
    EXPECT_FALSE (sibling (".temp").exists());

    // A stale scratch link is removed as a link: what it points at stays.
    const auto outside = home.getFolder().getChildFile ("outside");
    ASSERT_TRUE (outside.getChildFile ("keep.txt").create().wasOk());
    ASSERT_TRUE (outside.createSymbolicLink (sibling (".temp"), true));

    // The same zip again, still without a global.conf; what differs is only what stands in the way
    // at ".temp".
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

    // An install asked to stop before its swap changes nothing.
    ASSERT_TRUE (sibling (".old").createDirectory());
    ASSERT_TRUE (sibling (".old").getChildFile ("stale.txt").replaceWithText ("stale"));
    const auto previousBefore = snapshot (sibling (".old"));
    // Unpacking and installing are called apart here, so that the callback goes to the install
    // alone, after the unpacking has succeeded.
    ASSERT_TRUE (package.unpack (zipFile()).succeeded());
    auto result = package.install ([] (double)
                                   { return false; });
    EXPECT_EQ (result.outcome, Outcome::cancelled);
    EXPECT_EQ (snapshot (live()), liveBefore);
    EXPECT_EQ (snapshot (sibling (".old")), previousBefore);
    EXPECT_FALSE (sibling (".temp").exists());

    // A failed swap keeps the previous copy too: it goes only once the new data is in place.
    for (int failingCall : { 1, 2 })
    {
        SCOPED_TRACE (failingCall);
        FailingMove failing (live(), failingCall);
        result = failing.importFrom (zipFile());
        EXPECT_EQ (result.outcome, Outcome::failed);
        EXPECT_TRUE (result.detail.endsWith ("Nothing was changed.")) << result.detail;
        EXPECT_EQ (snapshot (live()), liveBefore);
        EXPECT_EQ (snapshot (sibling (".old")), previousBefore);
        EXPECT_FALSE (sibling (".temp").exists());
        EXPECT_FALSE (sibling (".replaced").exists());
        // None of the names used during the swap may remain beside the live folder and ".old".
        EXPECT_FALSE (sibling (".discarded").exists());
    }

    {
        // Unpacking fails when nothing can be written; the live data stays.
        const FailingWrites failingWrites;
        // Which kind of failure is reported is left open; it only must not claim to be done.
        EXPECT_NE (package.importFrom (zipFile()).outcome, Outcome::done);
    }

    EXPECT_EQ (snapshot (live()), liveBefore);
    EXPECT_EQ (snapshot (sibling (".old")), previousBefore);
}

// Once the new data is in place, a failure to make the replaced content ".old" (moving the
// one before aside, or renaming it in) leaves it in ".replaced" and says so; ".old" stays.
// The next import takes it as the newest previous copy.
TEST_F (LocalDataTest, ReplacedDataThatCannotBecomeOldStaysBesideAndSaysWhere)
{
    TestZip zip;
    zip.add ("global.conf", "imported");
    ASSERT_TRUE (zip.writeTo (zipFile()));
    ASSERT_TRUE (sibling (".old").getChildFile ("stale.txt").create().wasOk());
    // The live data, ".old" and the package all differ, so the snapshots below can tell which copy
    // ended up where.
    const auto liveBefore = snapshot (live());
    const auto previousBefore = snapshot (sibling (".old"));

    for (int failingCall : { 3, 4 })
    {
        SCOPED_TRACE (failingCall);
        FailingMove failing (live(), failingCall);
        const auto result = failing.importFrom (zipFile());
        // Still done and not failed, because the imported data is already live when call 3 or 4
        // fails; the detail only says where the previous data went.
        EXPECT_EQ (result.outcome, Outcome::done);
        EXPECT_EQ (result.detail, "The previous local data is kept in the folder \"" + sibling (".replaced").getFullPathName() + "\".");
        EXPECT_EQ (snapshot (live()).at ("global.conf"), "imported");
        EXPECT_EQ (snapshot (sibling (".replaced")), liveBefore);
        EXPECT_EQ (snapshot (sibling (".old")), previousBefore);

        // Puts the starting state back for the next round: the replaced data waits in "back" while
        // the imported folder is deleted, then becomes live again. ".replaced" has to be gone too,
        // or the next import would deal with it first.
        ASSERT_TRUE (sibling (".replaced").moveFileTo (live().getSiblingFile ("back")));
        ASSERT_TRUE (live().deleteRecursively());
        ASSERT_TRUE (live().getSiblingFile ("back").moveFileTo (live()));
    }

    // Left in ".replaced", it becomes ".old" first; a swap that then fails says so.
    ASSERT_TRUE (package.importFrom (zipFile()).succeeded());
    const auto imported = snapshot (live());
    ASSERT_TRUE (live().copyDirectoryTo (sibling (".replaced")));
    // Makes three different states: "changed" is live, the imported data lies in ".replaced", and
    // ".old" holds what was there before.
    write ("global.conf", "changed");
    const auto changedLive = snapshot (live());

    // The leftover takes the first two moves, ".old" aside and ".replaced" into its place. Call 3
    // is therefore the live folder going aside, before the new data is in, and the import fails
    // where the same number in the loop above did not.
    FailingMove failing (live(), 3);
    const auto result = failing.importFrom (zipFile());
    EXPECT_EQ (result.outcome, Outcome::failed);
    EXPECT_TRUE (result.detail.contains ("now holds the copy an earlier import had left")) << result.detail;
    EXPECT_EQ (snapshot (live()), changedLive);
    // The leftover stays promoted although the import failed, so the copy that ".old" held before
    // is gone, which is why the detail has to mention it.
    EXPECT_EQ (snapshot (sibling (".old")), imported);
    EXPECT_FALSE (sibling (".replaced").exists());
    EXPECT_FALSE (sibling (".discarded").exists());
}

TEST_F (LocalDataTest, DeleteRemovesTheFolderButNothingALinkPointsAt)
{
    const auto outside = home.getFolder().getChildFile ("outside");
    ASSERT_TRUE (outside.getChildFile ("keep.txt").create().wasOk());
    // The link lies inside the folder to be deleted and points out of it, so a deletion that
    // followed it would take keep.txt along.
    ASSERT_TRUE (outside.createSymbolicLink (live().getChildFile ("link"), true));

    EXPECT_TRUE (package.deleteLiveFolder());
    EXPECT_FALSE (live().exists());
    EXPECT_TRUE (outside.getChildFile ("keep.txt").existsAsFile());
    // A folder that is already gone counts as deleted, so a second call succeeds as well.
    EXPECT_TRUE (package.deleteLiveFolder());
}
