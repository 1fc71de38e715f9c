/*
 * Tests how product settings are looked up, written, reloaded and protected, from SettingsFile
 * down to the SettingsStore behind it; the last tests cover GlobalParamList's file too. Reads
 * answer from a parsed copy in the store, reloadIfChanged() compares that copy with the file, and
 * setSetting() takes in outside changes before it writes. The store and SettingsSaveStatus belong
 * to the whole process and outlive a test, so the fixture clears both before and after each one,
 * and a case that makes its own TemporaryHome releases the store again. Writers of the whole file,
 * such as the preset threads here, must hold the store's file lock from reading to writing.
 */
#include "common/FailingWrites.h"
#include "common/HostileXml.h"
#include "common/SameWriteTime.h"
#include "common/StateTimeLimit.h"
#include "common/TemporaryHome.h"
#include "common/Watchdog.h"
#include "framework/settings/GlobalParamList.h"
#include "framework/settings/SettingsFile.h"
#include "framework/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace
{
const juce::String productFileName ("QVN Corvanta KVO.conf");
const juce::String header ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n");

// The text goes to disk as it stands, without any XML handling, so broken content arrives
// unchanged. The write time is whatever the system gives.
void writeBytes (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

// A time well before any write the test makes, in whole seconds: that is all the
// resolution with which JUCE sets a file's time here.
juce::int64 secondsAgoMs (int seconds)
{
    // The division comes first and drops the milliseconds: at 1234567 ms, 100 seconds ago is (1234
    // - 100) * 1000 = 1134000.
    return (juce::Time::currentTimeMillis() / 1000 - seconds) * 1000;
}

// Writes in quick succession could share a write time. With a given time, such as 50 and then 40
// seconds ago, each edit differs from the one before and from the store's own writes, which carry
// the present time.
void writeBytesWithTime (const juce::File& file, const juce::String& text, juce::int64 timeMs)
{
    writeBytes (file, text);
    ASSERT_TRUE (file.setLastModificationTime (juce::Time (timeMs)));
}

// What a path holds, to show that a failed operation left it exactly as it was.
juce::String describe (const juce::File& file)
{
    // The number of entries is part of the answer, so a temporary file left inside a folder shows
    // as a difference.
    if (file.isDirectory())
        return "folder with " + juce::String (file.getNumberOfChildFiles (juce::File::findFilesAndDirectories)) + " entries";

    // Reading a FIFO would wait for a writer.
    if (struct stat info = {}; ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode))
        return "FIFO";

    // This branch opens the file, so the check for a FIFO has to come before it.
    if (file.existsAsFile())
        return "file: " + file.loadFileAsString();

    return "nothing";
}

class SettingsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without this, a copy loaded from an earlier test's home could answer for this one, and
        // an earlier failure could still count as told.
        SettingsStore::release();
        SettingsSaveStatus::reset();
    }

    void TearDown() override
    {
        // Runs while the temporary home still exists, as the fixture's members are destroyed only
        // afterwards.
        SettingsStore::release();
        SettingsSaveStatus::reset();
    }

    juce::File productFile() const { return home.getMakerFolder().getChildFile (productFileName); }

    juce::String read (const juce::String& section, const juce::String& key)
    {
        juce::String value ("<none>");
        settings.getSetting (section, key, value);
        return value;
    }

    TemporaryHome home;
    SettingsFile settings { productFileName };
};
} // namespace

TEST_F (SettingsFileTest, PathsLieInTheMakersFolderOfTheApplicationDataFolder)
{
    const auto config = home.getFolder().getChildFile (".config");

    struct Case
    {
        juce::String name;
        juce::File expected;
    };

    // An empty name stands for the maker's folder itself, and the path then has no separator at
    // its end.
    for (const auto& c : { Case { "", config.getChildFile ("Quendrel Labs") },
                           Case { "global.conf", config.getChildFile ("Quendrel Labs/global.conf") },
                           Case { productFileName, config.getChildFile ("Quendrel Labs/QVN Corvanta KVO.conf") } })
        EXPECT_EQ (settingsFilePath (c.name), c.expected.getFullPathName()) << c.name;
}

TEST_F (SettingsFileTest, FreshMachineCreatesTheFolderAndTheFirstWriteCreatesTheFileInItsExactFormat)
{
    juce::String value ("untouched");
    // A lookup that finds nothing leaves the caller's value alone, so callers can put their
    // default there first. It creates the folder but not yet the file.
    EXPECT_FALSE (settings.getSetting ("rendering", "always_highest_quality", value));
    EXPECT_EQ (value, "untouched");
    EXPECT_TRUE (home.getMakerFolder().isDirectory());
    EXPECT_FALSE (productFile().exists());
    EXPECT_EQ (settings.getFullPath(), productFile().getFullPathName());

    settings.setSetting ("rendering", "always_highest_quality", "no");
    settings.setSetting ("on_load", "AAX_stepped_force_old_behavior", "0");
    settings.setSetting ("on_load", "AAX_useLegacyPluginID", "0");

    // Each section becomes one element and each key one attribute. The two on_load keys therefore
    // share an element, in the order in which they were set.
    EXPECT_EQ (productFile().loadFileAsString(),
               header
                   + "<QuendrelLabs>\r\n"
                     "  <rendering always_highest_quality=\"no\"/>\r\n"
                     "  <on_load AAX_stepped_force_old_behavior=\"0\" AAX_useLegacyPluginID=\"0\"/>\r\n"
                     "</QuendrelLabs>\r\n");
}

TEST_F (SettingsFileTest, LinesWrapAfter255Characters)
{
    // An attribute's text is its blank, name, '=', quotes and value: 5 + value length for "a".
    struct Case
    {
        int firstAttributeLength;
        juce::String betweenAttributes;
    };

    // Value lengths of 250 and 251 give attributes of 255 and 256 characters, the last that fits
    // and the first that wraps. The seven blanks match the length of "  <snap", and the
    // attribute's own blank follows, so b ends up right below a.
    for (const auto& c : { Case { 255, "" }, Case { 256, "\r\n" + juce::String::repeatedString (" ", 7) } })
    {
        const auto value = juce::String::repeatedString ("v", c.firstAttributeLength - 5);
        // The element is built and written directly, so this tests the writer alone, without the
        // store.
        juce::XmlElement root (SettingsStore::rootTag);
        auto* snap = root.createNewChildElement ("snap");
        snap->setAttribute ("a", value);
        snap->setAttribute ("b", "1");

        const auto file = home.getFolder().getChildFile ("wrap.conf");
        ASSERT_TRUE (writeSettingsElement (file, root));
        EXPECT_EQ (file.loadFileAsString(),
                   header + "<QuendrelLabs>\r\n  <snap a=\"" + value + "\"" + c.betweenAttributes + " b=\"1\"/>\r\n</QuendrelLabs>\r\n")
            << c.firstAttributeLength;
    }
}

TEST_F (SettingsFileTest, SectionsMatchIgnoringCaseKeysExactlyAndTheAlternativeKeyLast)
{
    const auto root = juce::parseXML ("<QuendrelLabs><rendering always_highest_quality=\"yes\" old_key=\"7\"/>"
                                      "<Snap Gain=\"1,2\"/></QuendrelLabs>");
    ASSERT_NE (root, nullptr);

    struct Case
    {
        juce::String section, key, alternativeKey;
        bool found;
        juce::String value;
    };

    // Sections match in any letter case, keys only exactly. The alternative key counts only when
    // the first one is missing: new_key falls back to old_key and gives "7", while
    // always_highest_quality gives its own "yes" although old_key exists too.
    const Case cases[] = {
        { "rendering", "always_highest_quality", "", true, "yes" },
        { "Rendering", "always_highest_quality", "", true, "yes" },
        { "snap", "Gain", "", true, "1,2" },
        { "rendering", "Always_highest_quality", "", false, "" },
        { "rendering", "new_key", "old_key", true, "7" },
        { "rendering", "always_highest_quality", "old_key", true, "yes" },
        { "rendering", "missing", "also_missing", false, "" },
        { "presets", "always_highest_quality", "", false, "" },
    };

    for (const auto& c : cases)
    {
        juce::String value ("untouched");
        EXPECT_EQ (SettingsStore::getValue (root.get(), c.section, c.key, c.alternativeKey, value), c.found)
            << c.section << "/" << c.key;
        EXPECT_EQ (value, c.found ? c.value : juce::String ("untouched")) << c.section << "/" << c.key;
    }

    juce::String value;
    // A null root is allowed and counts as a file without settings.
    EXPECT_FALSE (SettingsStore::getValue (nullptr, "rendering", "always_highest_quality", {}, value));

    // The same lookups through the product file.
    writeBytes (productFile(), root->toString());
    EXPECT_EQ (read ("RENDERING", "always_highest_quality"), "yes");
    EXPECT_EQ (read ("rendering", "ALWAYS_HIGHEST_QUALITY"), "<none>");
}

TEST_F (SettingsFileTest, SettingTheSameValueTwiceWritesOnceAndCountsOneGeneration)
{
    settings.setSetting ("rendering", "always_highest_quality", "no");
    settings.reloadIfChanged(); // the store reads its own write back once
    const auto oldTimeMs = secondsAgoMs (100);
    // An old time marks the file, and the reload below makes the store accept it. If the next
    // write leaves the present time there, it really went to disk.
    ASSERT_TRUE (productFile().setLastModificationTime (juce::Time (oldTimeMs)));
    settings.reloadIfChanged();

    // Taken only after the store has settled, so that the reloads above are not counted as
    // changes.
    auto generation = SettingsStore::getGeneration();
    EXPECT_FALSE (settingsGenerationChanged (generation));

    settings.setSetting ("rendering", "always_highest_quality", "yes");
    EXPECT_TRUE (settingsGenerationChanged (generation));
    // The check stores the new number in the caller's variable, so it answers true once for a
    // change and false when asked again.
    EXPECT_FALSE (settingsGenerationChanged (generation));
    const auto writtenTimeMs = productFile().getLastModificationTime().toMilliseconds();
    EXPECT_NE (writtenTimeMs, oldTimeMs);

    ASSERT_TRUE (productFile().setLastModificationTime (juce::Time (oldTimeMs)));
    // The value is the one already stored, so nothing may be written and the old time stays. The
    // altered write time alone must not count as a new generation while the content is equal.
    settings.setSetting ("rendering", "always_highest_quality", "yes");
    EXPECT_FALSE (settingsGenerationChanged (generation));
    EXPECT_EQ (productFile().getLastModificationTime().toMilliseconds(), oldTimeMs);
}

TEST_F (SettingsFileTest, AFileEditedOnDiskIsReloadedAndAWriteKeepsTheOtherValues)
{
    settings.setSetting ("rendering", "always_highest_quality", "no");
    settings.setSetting ("ui_scale", "scale", "1.0");
    // Takes in the store's own last write first, so that only the outside edit can change the
    // generation read next.
    settings.reloadIfChanged();
    auto generation = SettingsStore::getGeneration();

    writeBytesWithTime (productFile(),
                        "<QuendrelLabs><rendering always_highest_quality=\"yes\"/><ui_scale scale=\"1.5\"/></QuendrelLabs>",
                        secondsAgoMs (50));

    // Reads answer from the copy until a caller asks for a reload.
    EXPECT_EQ (read ("rendering", "always_highest_quality"), "no");
    settings.reloadIfChanged();
    EXPECT_TRUE (settingsGenerationChanged (generation));
    EXPECT_EQ (read ("rendering", "always_highest_quality"), "yes");

    writeBytesWithTime (productFile(),
                        "<QuendrelLabs><rendering always_highest_quality=\"yes\"/><ui_scale scale=\"1.25\"/></QuendrelLabs>",
                        secondsAgoMs (40));
    // No reload comes in between, so the write itself must first take in the file. If it wrote
    // from the older copy, the scale of 1.5 there would replace the 1.25 on disk.
    settings.setSetting ("rendering", "always_highest_quality", "no");

    EXPECT_EQ (productFile().loadFileAsString(),
               header
                   + "<QuendrelLabs>\r\n"
                     "  <rendering always_highest_quality=\"no\"/>\r\n"
                     "  <ui_scale scale=\"1.25\"/>\r\n"
                     "</QuendrelLabs>\r\n");
}

TEST_F (SettingsFileTest, AChangeWithinTheSecondOfTheLastLoadIsSeen)
{
    // Sets the access and write times with their milliseconds: 100 ms becomes 100 * 1000000
    // nanoseconds beside the whole seconds.
    const auto setTimeMs = [this] (juce::int64 timeMs)
    {
        const timespec times[2] = { { (time_t) (timeMs / 1000), (long) (timeMs % 1000) * 1000000 },
                                    { (time_t) (timeMs / 1000), (long) (timeMs % 1000) * 1000000 } };
        ASSERT_EQ (::utimensat (AT_FDCWD, productFile().getFullPathName().toRawUTF8(), times, 0), 0);
    };

    // The two writes get 100 and 600 ms of the same second. A comparison by whole seconds would
    // see equal times and go on answering 1.0.
    const auto secondMs = secondsAgoMs (30);
    writeBytes (productFile(), "<QuendrelLabs><ui_scale scale=\"1.0\"/></QuendrelLabs>");
    setTimeMs (secondMs + 100);
    EXPECT_EQ (read ("ui_scale", "scale"), "1.0");

    writeBytes (productFile(), "<QuendrelLabs><ui_scale scale=\"1.5\"/></QuendrelLabs>");
    setTimeMs (secondMs + 600);
    settings.reloadIfChanged();
    EXPECT_EQ (read ("ui_scale", "scale"), "1.5");
}

TEST_F (SettingsFileTest, AChangeWithinOneTickOfTheFileSystemClockIsSeen)
{
    struct Case
    {
        const char* how;
        bool replace;
        const char* scale;
    };

    // The same size and write time: only the new file's identity shows the replacement.
    // Written in place, the file keeps its identity but not its size.
    for (const auto& c : { Case { "replaced", true, "1.5" }, Case { "written in place", false, "1.25" } })
    {
        SCOPED_TRACE (c.how);
        // The second round begins with the first one's 1.5 still on disk, so each round writes and
        // reloads its own starting point.
        writeBytes (productFile(), "<QuendrelLabs><ui_scale scale=\"1.0\"/></QuendrelLabs>");
        settings.reloadIfChanged();
        ASSERT_EQ (read ("ui_scale", "scale"), "1.0");

        const juce::String text ("<QuendrelLabs><ui_scale scale=\"" + juce::String (c.scale) + "\"/></QuendrelLabs>");
        // 1.0 and 1.5 are equally long and 1.25 is one character longer. The first case therefore
        // can be told only by the file's identity, the second only by its size.
        ASSERT_TRUE (writeWithinTheSameWriteTime (productFile(),
                                                  [&]
                                                  {
                                                      return c.replace ? productFile().replaceWithText (text)
                                                                       : overwriteInPlace (productFile(), text);
                                                  }));
        settings.reloadIfChanged();
        EXPECT_EQ (read ("ui_scale", "scale"), juce::String (c.scale));
    }
}

TEST_F (SettingsFileTest, PresetsAndSectionsNobodyReadsSurviveEveryWrite)
{
    // The preset contains an element with the root's own tag name. It lies deeper in the tree and
    // must be kept as plain content.
    const juce::String presets ("<presets><preset _No_=\"1000\" _Name_=\"Mine\"><QuendrelLabs Gain=\"1.5\"/></preset></presets>");
    writeBytes (productFile(), "<QuendrelLabs><inspection zoom=\"2\">text<view a=\"1\"/></inspection>" + presets + "</QuendrelLabs>");

    settings.setSetting ("rendering", "always_highest_quality", "no");
    settings.setSetting ("inspection", "zoom", "3");

    const auto written = juce::parseXML (productFile());
    ASSERT_NE (written, nullptr);
    // The false makes the order of attributes count as well, so this is a strict comparison of the
    // whole subtree.
    EXPECT_TRUE (written->getChildByName ("presets")->isEquivalentTo (juce::parseXML (presets).get(), false));
    EXPECT_EQ (written->getChildByName ("inspection")->getAllSubText(), "text");
    EXPECT_NE (written->getChildByName ("inspection")->getChildByName ("view"), nullptr);
    EXPECT_EQ (written->getChildByName ("inspection")->getStringAttribute ("zoom"), "3");
    // A new section goes behind the existing ones: inspection has index 0, presets 1 and rendering
    // 2.
    EXPECT_EQ (written->getChildElement (2)->getTagName(), "rendering");
}

TEST_F (SettingsFileTest, AnyTextValueRoundTripsThroughTheFile)
{
    // A raw quote would end an attribute and a raw "<" or "&" would be read as markup, so they
    // have to be escaped on the way out. The value of 1000 characters is far beyond the 255 at
    // which lines wrap, yet no break may fall inside it. The last one only looks like references
    // and is plain text.
    const juce::String values[] = {
        "quote \" apostrophe ' less < greater > ampersand &",
        "line\nbreak\r\nand\ttab",
        juce::CharPointer_UTF8 ("\xc3\xbc \xe2\x82\xac \xe6\x97\xa5"),
        juce::String::repeatedString ("0123456789", 100),
        "",
        "&bogus; &#;",
    };

    for (int i = 0; i < juce::numElementsInArray (values); ++i)
        settings.setSetting ("values", "v" + juce::String (i), values[i]);

    // Drops the parsed copy. Otherwise the reads below would answer from memory and say nothing
    // about the file.
    SettingsStore::release();

    for (int i = 0; i < juce::numElementsInArray (values); ++i)
        EXPECT_EQ (read ("values", "v" + juce::String (i)), values[i]) << i;
}

TEST_F (SettingsFileTest, CharactersXmlCannotCarryAreLeftOutAndTheFileStaysReadable)
{
    // Control characters pasted into a name: written as references, they left a file that no
    // longer loaded, and every setting in it was lost.
    settings.setSetting ("values", "plain", "kept");
    // Codes 7 and 27 are control characters and U+FFFE is a noncharacter. XML 1.0 admits none of
    // them, not even as a reference, so they vanish without a substitute and "bell escape"
    // remains.
    settings.setSetting ("values", "pasted", juce::String ("bell") + juce::String::charToString (7) + " escape" + juce::String::charToString (27) + juce::String::charToString (0xfffe));

    SettingsStore::release();

    EXPECT_EQ (read ("values", "plain"), "kept");
    EXPECT_EQ (read ("values", "pasted"), "bell escape");
}

TEST_F (SettingsFileTest, HandWrittenGarbageValuesAreReadAsTextAndKept)
{
    writeBytes (productFile(),
                "<QuendrelLabs><on_load AAX_useLegacyPluginID=\"yes please\" AAX_stepped_force_old_behavior=\"&amp;#x;&lt;\"/>"
                "<ui_scale scale=\"1e999\"/></QuendrelLabs>");

    EXPECT_EQ (read ("on_load", "AAX_useLegacyPluginID"), "yes please");
    // References are decoded exactly once: "&amp;" gives "&", and the "#x;" behind it stays text.
    // A second pass would try to read "&#x;" as another reference.
    EXPECT_EQ (read ("on_load", "AAX_stepped_force_old_behavior"), "&#x;<");
    // Setting something else makes the store write the whole file, so the odd values must survive
    // being written as well as being read.
    settings.setSetting ("rendering", "always_highest_quality", "no");

    SettingsStore::release();
    EXPECT_EQ (read ("on_load", "AAX_stepped_force_old_behavior"), "&#x;<");
    EXPECT_EQ (read ("ui_scale", "scale"), "1e999");
}

TEST_F (SettingsFileTest, NamesThatWouldBreakTheFileAreRefused)
{
    settings.setSetting ("rendering", "always_highest_quality", "no");
    const auto before = productFile().loadFileAsString();

    struct Case
    {
        juce::String section, key;
    };

    // A section becomes an element name and a key an attribute name. A blank, a quote, an empty
    // name or a leading digit is not possible there, and one such name would make the whole file
    // unreadable.
    for (const auto& c : { Case { "two words", "key" }, Case { "rendering", "a=\"b" }, Case { "", "key" }, Case { "rendering", "" }, Case { "1st", "key" } })
    {
        settings.setSetting (c.section, c.key, "x");
        EXPECT_EQ (productFile().loadFileAsString(), before) << c.section << "/" << c.key;
        ASSERT_NE (juce::parseXML (productFile()), nullptr);
    }
}

TEST_F (SettingsFileTest, BadFilesAndPathsGiveDefaultsAndAreNeverOverwritten)
{
    const Watchdog watchdog; // a read that waits fails here instead of hanging
    struct Case
    {
        const char* name;
        std::function<juce::File (const TemporaryHome&)> spoil; // returns what must stay untouched
    };

    const auto productFileIn = [] (const TemporaryHome& h)
    { return h.getMakerFolder().getChildFile (productFileName); };
    const auto withText = [productFileIn] (const char* text)
    {
        return [productFileIn, text] (const TemporaryHome& h)
        {
            writeBytes (productFileIn (h), text);
            return productFileIn (h);
        };
    };

    const Case cases[] = {
        { "truncated", withText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<QuendrelLabs>\r\n  <rendering always_highest_quality=\"yes\"/>\r\n  <presets><preset _No_=\"1000\" _Na") },
        { "not XML", withText ("rendering = yes\n\x01\x02") },
        { "empty",
          [productFileIn] (const TemporaryHome& h)
          {
              h.getMakerFolder().createDirectory();
              productFileIn (h).create();
              return productFileIn (h);
          } },
        { "unclosed attribute", withText ("<QuendrelLabs><rendering always_highest_quality=\"yes/></QuendrelLabs>") },
        { "nested far too deep",
          [productFileIn] (const TemporaryHome& h)
          {
              // 200000 start tags without an end tag, about 600000 bytes. A parser that called
              // itself once for each level could run out of stack here instead of refusing the
              // text.
              writeBytes (productFileIn (h), "<QuendrelLabs>" + juce::String::repeatedString ("<a>", 200000) + "</QuendrelLabs>");
              return productFileIn (h);
          } },
        { "empty folder at the file's path",
          [productFileIn] (const TemporaryHome& h)
          {
              productFileIn (h).createDirectory();
              return productFileIn (h);
          } },
        { "FIFO at the file's path", // opening it as JUCE does would wait for a writer
          [productFileIn] (const TemporaryHome& h)
          {
              h.getMakerFolder().createDirectory();
              EXPECT_EQ (::mkfifo (productFileIn (h).getFullPathName().toRawUTF8(), 0600), 0);
              return productFileIn (h);
          } },
        { "folder with content at the file's path",
          [productFileIn] (const TemporaryHome& h)
          {
              writeBytes (productFileIn (h).getChildFile ("inside"), "keep");
              return productFileIn (h);
          } },
        { "file where the maker's folder must be",
          [] (const TemporaryHome& h)
          {
              writeBytes (h.getMakerFolder(), "keep");
              return h.getMakerFolder();
          } },
        { "file where the application-data folder must be",
          [] (const TemporaryHome& h)
          {
              const auto config = h.getFolder().getChildFile (".config");
              // With a file in this place, neither the application data folder nor the maker's
              // folder in it can be created.
              writeBytes (config, "keep");
              return config;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryHome caseHome;
        // The home has just changed, so a copy from the previous case must not answer for this
        // one.
        SettingsStore::release();
        SettingsFile caseSettings (productFileName);
        const auto spoilt = c.spoil (caseHome);
        const auto before = describe (spoilt);
        auto generation = SettingsStore::getGeneration();

        juce::String value ("default");
        EXPECT_FALSE (caseSettings.getSetting ("rendering", "always_highest_quality", value));
        EXPECT_EQ (value, "default");
        caseSettings.setSetting ("rendering", "always_highest_quality", "no");
        caseSettings.reloadIfChanged();
        // The value set above was refused altogether: it is neither on disk nor in the copy in
        // memory, and the default still applies after a reload.
        EXPECT_FALSE (caseSettings.getSetting ("rendering", "always_highest_quality", value));

        EXPECT_EQ (describe (spoilt), before);
        EXPECT_FALSE (settingsGenerationChanged (generation));
        // The product file may exist only where the case itself put something at that path. Where
        // a file blocks one of the folders, nothing may have been created.
        EXPECT_EQ (caseHome.getMakerFolder().getChildFile ("QVN Corvanta KVO.conf").exists(), spoilt.getFileName() == productFileName);
    }
}

TEST_F (SettingsFileTest, HostileTextIsADamagedFile)
{
    const auto clean = header + "<QuendrelLabs>\r\n  <rendering always_highest_quality=\"yes\"/>\r\n</QuendrelLabs>\r\n";

    for (const auto& hostile : HostileXml::around (clean, SettingsStore::maxFileBytes))
    {
        SCOPED_TRACE (hostile.fault);
        SettingsStore::release();
        ASSERT_TRUE (home.getMakerFolder().createDirectory());
        ASSERT_TRUE (productFile().replaceWithData (hostile.bytes.data(), hostile.bytes.size()));

        juce::String value ("default");
        EXPECT_FALSE (settings.getSetting ("rendering", "always_highest_quality", value));
        // This differs from global.conf, where a damaged file is copied and then replaced by the
        // next save. The product file also holds presets, so here the write is refused and the
        // bytes stay.
        settings.setSetting ("rendering", "always_highest_quality", "no");
        EXPECT_FALSE (settings.getSetting ("rendering", "always_highest_quality", value));
        EXPECT_EQ (value, "default");

        juce::MemoryBlock after;
        ASSERT_TRUE (productFile().loadFileAsData (after));
        EXPECT_EQ (after, juce::MemoryBlock (hostile.bytes.data(), hostile.bytes.size()));
    }

    // The same text without a fault is read, so the refusals above were due to the faults and not
    // to the text around them.
    SettingsStore::release();
    writeBytes (productFile(), clean);
    EXPECT_EQ (read ("rendering", "always_highest_quality"), "yes");
}

TEST_F (SettingsFileTest, AFailedWriteLeavesTheFileWholeAndTheValueIsWrittenNextTime)
{
    const juce::String presets ("<presets><preset _No_=\"1000\" _Name_=\"Mine\"/></presets>");
    writeBytes (productFile(), "<QuendrelLabs><rendering always_highest_quality=\"no\"/>" + presets + "</QuendrelLabs>");
    EXPECT_EQ (read ("rendering", "always_highest_quality"), "no");
    const auto before = productFile().loadFileAsString();

    {
        const FailingWrites failing;
        settings.setSetting ("rendering", "always_highest_quality", "yes");
    }

    EXPECT_EQ (productFile().loadFileAsString(), before);
    // A single entry means that neither a temporary file nor a copy was left beside the file.
    EXPECT_EQ (home.getMakerFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    // The value that did not reach the disk still answers from memory, so for its readers the
    // setting has taken effect.
    EXPECT_EQ (read ("rendering", "always_highest_quality"), "yes");

    // Any later write carries the lost value along. The file still says "no" at this point, and
    // taking it in again must not undo the "yes" that waits in memory.
    settings.setSetting ("ui_scale", "scale", "1.5");
    const auto written = juce::parseXML (productFile());
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getChildByName ("rendering")->getStringAttribute ("always_highest_quality"), "yes");
    EXPECT_EQ (written->getChildByName ("ui_scale")->getStringAttribute ("scale"), "1.5");
    EXPECT_NE (written->getChildByName ("presets"), nullptr);
}

TEST_F (SettingsFileTest, ADamagedFileIsUsedAgainOnceRepaired)
{
    writeBytesWithTime (productFile(), "<QuendrelLabs><rendering", secondsAgoMs (60));
    settings.setSetting ("rendering", "always_highest_quality", "no");
    EXPECT_EQ (productFile().loadFileAsString(), "<QuendrelLabs><rendering");

    writeBytesWithTime (productFile(), "<QuendrelLabs><rendering always_highest_quality=\"yes\"/></QuendrelLabs>", secondsAgoMs (50));
    // The read notices the repair without reloadIfChanged(), since a refused file is looked at
    // again. The "no" set while the file was damaged was dropped and does not return to replace
    // the "yes".
    EXPECT_EQ (read ("rendering", "always_highest_quality"), "yes");
    settings.setSetting ("on_load", "AAX_useLegacyPluginID", "0");
    EXPECT_EQ (read ("on_load", "AAX_useLegacyPluginID"), "0");
    EXPECT_TRUE (productFile().loadFileAsString().contains ("always_highest_quality=\"yes\""));
}

TEST_F (SettingsFileTest, AForeignRootIsUsedAndKeptButReloadedOnEveryCheck)
{
    // GlobalParamList treats a foreign root as damage. The store accepts it, reads its sections
    // and keeps its tag when writing.
    writeBytes (productFile(), "<Other><rendering always_highest_quality=\"yes\"/></Other>");
    auto generation = SettingsStore::getGeneration();

    EXPECT_EQ (read ("rendering", "always_highest_quality"), "yes");
    settings.reloadIfChanged();
    // Reading the same content once more is not a change, so those who watch the generation are
    // not alerted.
    EXPECT_FALSE (settingsGenerationChanged (generation));

    settings.setSetting ("rendering", "always_highest_quality", "no");
    const auto written = juce::parseXML (productFile());
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getTagName(), "Other");
    EXPECT_EQ (written->getChildByName ("rendering")->getStringAttribute ("always_highest_quality"), "no");
}

TEST_F (SettingsFileTest, ADeletedFileIsCreatedAgainByTheNextWrite)
{
    settings.setSetting ("rendering", "always_highest_quality", "yes");
    ASSERT_TRUE (productFile().deleteFile());

    settings.setSetting ("ui_scale", "scale", "1.5");
    // The value set before the deletion does not come back. A missing file counts as an empty one,
    // unlike a failed write, whose value is kept for the next time.
    EXPECT_EQ (productFile().loadFileAsString(), header + "<QuendrelLabs>\r\n  <ui_scale scale=\"1.5\"/>\r\n</QuendrelLabs>\r\n");
}

//==============================================================================
TEST_F (SettingsFileTest, APresetWrittenUnderTheFileLockIsKeptByASettingWrittenMeanwhile)
{
    settings.setSetting ("rendering", "always_highest_quality", "no");
    settings.reloadIfChanged();

    // Tells the main thread that the other one holds the lock and has read the file. This fixes
    // the order that matters: the setting is written between that thread's read and its write.
    std::promise<void> presetFileRead;
    auto presetSave = std::async (std::launch::async, [&]
                                  {
        const juce::ScopedLock fileLock (SettingsStore::getFileLock());
        auto root = juce::parseXML (productFile());
        presetFileRead.set_value();
        // Keeps the lock long enough for a setting that ignored it to be written now. The older
        // root would then overwrite that setting below.
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        root->createNewChildElement ("presets")->createNewChildElement ("preset")->setAttribute ("_No_", 1000);
        writeSettingsElement (productFile(), *root); });

    presetFileRead.get_future().wait();
    // Has to wait for the lock and then take in the file again, as the store's copy was loaded
    // before the preset was added and would erase it.
    settings.setSetting ("rendering", "always_highest_quality", "yes");
    presetSave.wait();

    const auto written = juce::parseXML (productFile());
    ASSERT_NE (written, nullptr);
    EXPECT_NE (written->getChildByName ("presets"), nullptr);
    EXPECT_EQ (written->getChildByName ("rendering")->getStringAttribute ("always_highest_quality"), "yes");
}

TEST_F (SettingsFileTest, ControllerLockThenStoreLockThenFileLockRunsConcurrentlyWithoutDeadlock)
{
    juce::CriticalSection controllerLock;
    constexpr int rounds = 40;

    // Holds the controller lock while the settings take the store's lock and then the file's. As
    // long as each path takes them in this order, no two threads can wait for each other.
    auto writer = [&] (int thread)
    {
        for (int i = 0; i < rounds; ++i)
        {
            const juce::ScopedLock lock (controllerLock);
            // Each writer has a section of its own, so the last value of one cannot be replaced by
            // the other.
            settings.setSetting ("thread" + juce::String (thread), "round", juce::String (i));
        }
    };

    // Uses a second SettingsFile on the same file and takes no controller lock, so it meets the
    // writers only at the store.
    auto reader = [&]
    {
        SettingsFile other (productFileName);

        for (int i = 0; i < rounds; ++i)
        {
            juce::String value;
            other.getSetting ("thread0", "round", value);
            other.reloadIfChanged();
        }
    };

    auto presetCommand = [&]
    {
        for (int i = 0; i < rounds; ++i)
        {
            const juce::ScopedLock lock (controllerLock);
            // Skips the store's lock but keeps the order of the other two. The file lock spans
            // reading and writing, so no setting written by another thread is lost in between.
            const juce::ScopedLock fileLock (SettingsStore::getFileLock());

            // The file need not exist yet when the first round runs. There is then nothing to add
            // to, and the round is skipped.
            if (auto root = juce::parseXML (productFile()))
            {
                root->setAttribute ("presetRound", i);
                writeSettingsElement (productFile(), *root);
            }
        }
    };

    std::vector<std::future<void>> runs;
    runs.push_back (std::async (std::launch::async, writer, 0));
    runs.push_back (std::async (std::launch::async, writer, 1));
    runs.push_back (std::async (std::launch::async, reader));
    runs.push_back (std::async (std::launch::async, presetCommand));

    // Each run has a limited time to end, so threads that block each other show up as a failure.
    for (auto& run : runs)
        ASSERT_EQ (run.wait_for (stateTimeLimit), std::future_status::ready);

    SettingsStore::release();
    // The last round writes 40 - 1 = 39. After the release this comes from the disk, so it also
    // shows that no later write put an older state back.
    EXPECT_EQ (read ("thread0", "round"), juce::String (rounds - 1));
    EXPECT_EQ (read ("thread1", "round"), juce::String (rounds - 1));
}

//==============================================================================
namespace
{
// Follows a link to the file it names. The mask drops the file type and keeps the permission bits
// along with setuid, setgid and sticky; a path that cannot be examined gives 0.
mode_t modeOf (const juce::File& file)
{
    struct stat info = {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Uses lstat() because stat() would follow the link and describe the file behind it.
bool isLink (const juce::File& file)
{
    struct stat info = {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
}

juce::StringArray entriesOf (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());

    // A folder lists its entries in no fixed order, so they are sorted to be comparable with a
    // list written out in a test.
    names.sort (false);
    return names;
}

/** Each settings file of the framework, written the way its owner writes it: the product
    settings by SettingsFile, "global.conf" by GlobalParamList, each as a new instance would.
*/
struct SettingsFileKind
{
    const char* name;
    juce::String fileName;
    // For global.conf the number must lie within 1 to 200, as it would otherwise be pulled into
    // that range and holds() would look for the wrong text. The tests use 101 to 105.
    std::function<void (int)> write; // writes a value that differs for each number
    std::function<juce::String (int)> holds; // the text the file holds after that write
};

std::vector<SettingsFileKind> settingsFileKinds()
{
    return {
        { "product settings file",
          productFileName,
          [] (int n)
          {
              SettingsFile file (productFileName);
              file.setSetting ("ui_scale", "scale", juce::String (n));
          },
          [] (int n)
          { return "scale=\"" + juce::String (n) + "\""; } },
        { "global.conf",
          GlobalParamList::defaultFileName,
          [] (int n)
          {
              GlobalParamList globals;
              globals.createSettings();
              globals.setFile (GlobalParamList::defaultFileName);
              globals.getParameter (GlobalParamList::mouseSensitivity).setValue (n, true);
              // The result is not needed, since the tests learn of a failure through
              // SettingsSaveStatus, which both kinds of file report to.
              globals.saveAndRemember();
          },
          [] (int n)
          { return "<mouseSensitivity>" + juce::String (n) + "</mouseSensitivity>"; } },
    };
}
} // namespace

TEST_F (SettingsFileTest, ALinkStaysALinkAndTheFileItNamesKeepsItsPermissions)
{
    for (const auto& kind : settingsFileKinds())
    {
        SCOPED_TRACE (kind.name);
        TemporaryHome caseHome;
        SettingsStore::release();
        kind.write (101);

        // The user keeps the real file elsewhere, private, and links it into the maker's folder.
        const auto kept = caseHome.getFolder().getChildFile ("dotfiles").getChildFile (kind.fileName);
        const auto inMakersFolder = caseHome.getMakerFolder().getChildFile (kind.fileName);
        ASSERT_TRUE (kept.getParentDirectory().createDirectory());
        ASSERT_TRUE (inMakersFolder.moveFileTo (kept));
        ASSERT_EQ (::chmod (kept.getFullPathName().toRawUTF8(), 0600), 0);
        ASSERT_TRUE (kept.createSymbolicLink (inMakersFolder, false));
        // The path has turned from a file into a link, so the store starts again without its copy.
        SettingsStore::release();

        // The first write shows that the link is not replaced by a file, the second that the file
        // behind it can still be written after that.
        for (int n : { 102, 103 })
        {
            kind.write (n);
            EXPECT_TRUE (isLink (inMakersFolder)) << n;
            EXPECT_EQ (inMakersFolder.getLinkedTarget(), kept) << n;
            EXPECT_TRUE (kept.loadFileAsString().contains (kind.holds (n))) << kept.loadFileAsString();
            // A replacement made with default permissions could be readable by others, so the mode
            // must be carried over.
            EXPECT_EQ (modeOf (kept), (mode_t) 0600);
        }

        // Nothing is left beside either of them.
        EXPECT_EQ (entriesOf (kept.getParentDirectory()), juce::StringArray (kind.fileName));
        EXPECT_EQ (entriesOf (caseHome.getMakerFolder()), juce::StringArray (kind.fileName));
        EXPECT_FALSE (SettingsSaveStatus::isFailing());
    }
}

TEST_F (SettingsFileTest, AReadOnlyFileIsLeftAloneAndTheLostWriteIsToldOnce)
{
    for (const auto& kind : settingsFileKinds())
    {
        SCOPED_TRACE (kind.name);
        TemporaryHome caseHome;
        SettingsStore::release();
        SettingsSaveStatus::reset();
        kind.write (101);
        const auto file = caseHome.getMakerFolder().getChildFile (kind.fileName);
        // Root could write the file in spite of this mode. To leave it alone whoever runs the
        // test, the mode bits themselves have to be respected.
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0444), 0);
        const auto before = file.loadFileAsString();

        kind.write (102);
        // The second lost write belongs to the same failure, so both together give a single
        // message.
        kind.write (103);
        EXPECT_EQ (file.loadFileAsString(), before);
        EXPECT_EQ (modeOf (file), (mode_t) 0444);
        EXPECT_EQ (entriesOf (caseHome.getMakerFolder()), juce::StringArray (kind.fileName));

        juce::String told;
        EXPECT_TRUE (SettingsSaveStatus::takeUntoldFailure (told));
        EXPECT_EQ (told, "Settings cannot be saved: \"" + kind.fileName + "\" is read-only.");
        EXPECT_FALSE (SettingsSaveStatus::takeUntoldFailure (told)); // once

        // Made writable by its owner: saved again, and the next failure is news again.
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0644), 0);
        kind.write (104);
        EXPECT_TRUE (file.loadFileAsString().contains (kind.holds (104)));
        EXPECT_FALSE (SettingsSaveStatus::isFailing());
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0444), 0);
        kind.write (105);
        EXPECT_TRUE (SettingsSaveStatus::takeUntoldFailure (told));
    }
}

// What the mode bits allow is not what the system allows: a file of another owner in the
// user's own folder has write bits, yet the user may not write it, and a rename in the folder
// would replace it. The writes run in a child process that has become "nobody", as root here
// can write anything. The child starts this program afresh, to run the next test alone: a fork
// of a process with threads may do little more than exec, as another thread may have held a
// lock (the sanitizers' allocator's, for one) that the child would wait for for ever.
TEST_F (SettingsFileTest, AFileTheUserMayNotWriteIsLeftAloneWhateverItsModeBits)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a file of another owner needs root";

    constexpr uid_t nobody = 65534;
    const Watchdog watchdog;
    const auto kinds = settingsFileKinds();
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();

    for (size_t kindIndex = 0; kindIndex < kinds.size(); ++kindIndex)
    {
        const auto& kind = kinds[kindIndex];
        SCOPED_TRACE (kind.name);
        TemporaryHome caseHome;
        SettingsStore::release();
        SettingsSaveStatus::reset();
        kind.write (101);
        // The parent's copy is dropped, so from here on only the child writes.
        SettingsStore::release();

        // The user owns the folders; root keeps the file, 0644.
        const auto file = caseHome.getMakerFolder().getChildFile (kind.fileName);
        const auto before = file.loadFileAsString();

        // Gives the maker's folder, the one above it and the temporary home to the other user, and
        // stops at the home's parent, which is not the test's own. The child could then create and
        // rename files there, which is what makes a replacement possible at all.
        for (auto folder = caseHome.getMakerFolder(); folder != caseHome.getFolder().getParentDirectory(); folder = folder.getParentDirectory())
            ASSERT_EQ (::chown (folder.getFullPathName().toRawUTF8(), nobody, nobody), 0);

        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0644), 0);

        int report[2] = {};
        // Both ends survive an exec, so the new program can write to the same descriptor once it
        // knows its number, which travels in an environment variable.
        ASSERT_EQ (::pipe (report), 0);

        // Made before the fork: the child only changes its user and execs.
        const auto kindVariable = "QVN_WRITE_AS_USER_KIND=" + std::to_string (kindIndex);
        const auto reportVariable = "QVN_WRITE_AS_USER_REPORT=" + std::to_string (report[1]);
        // Holds pointers only, so the strings behind them must live until execve(). The list has
        // to end with a null pointer.
        std::vector<char*> environment;

        // Without the shard CTest gave this process: the child's one test must not be sharded away.
        for (auto* variable = environ; *variable != nullptr; ++variable)
            if (std::strncmp (*variable, "GTEST_", 6) != 0)
                environment.push_back (*variable);

        environment.push_back (const_cast<char*> (kindVariable.c_str()));
        environment.push_back (const_cast<char*> (reportVariable.c_str()));
        environment.push_back (nullptr);
        // The arguments are writable arrays because execve() takes pointers to non-const
        // characters.
        char filter[] = "--gtest_filter=SettingsFileAsAnotherUser.WritesTheKindItIsGiven";
        char brief[] = "--gtest_brief=1";
        char* const arguments[] = { const_cast<char*> (program.c_str()), filter, brief, nullptr };

        const auto child = ::fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            ::close (report[0]);

            // The group has to change first: after setuid() the process no longer has the right to
            // change it. The child leaves with _exit(), so that it does not run the parent's exit
            // handlers or flush its buffers a second time.
            if (::setgid (nobody) != 0 || ::setuid (nobody) != 0)
                ::_exit (2);

            ::execve (program.c_str(), arguments, environment.data());
            ::_exit (3);
        }

        ::close (report[1]);
        juce::MemoryBlock told;
        char buffer[512];

        // read() gives 0 only when each write end is closed. That is why the parent closes its own
        // before this loop, or it would wait for itself.
        for (ssize_t got; (got = ::read (report[0], buffer, sizeof (buffer))) > 0;)
            told.append (buffer, (size_t) got);

        ::close (report[0]);
        int status = 0;
        // Comes after the reading, so that a child with much to report could not block on a full
        // pipe while the parent waits for it to end.
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFEXITED (status));
        EXPECT_NE (WEXITSTATUS (status), 2) << "could not become nobody";
        EXPECT_NE (WEXITSTATUS (status), 3) << "could not start " << program;
        EXPECT_EQ (WEXITSTATUS (status), 0) << "the write was not told as failed";
        // The message is the same as for a file without write bits, although the mode here is
        // 0644: what the user may do decides, not the mode.
        EXPECT_EQ (told.toString(), "Settings cannot be saved: \"" + kind.fileName + "\" is read-only.");

        struct stat info = {};
        ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
        // A file put in place by renaming would belong to the child's user, so the owner tells a
        // replacement even if its content were equal.
        EXPECT_EQ (info.st_uid, (uid_t) 0) << "the file was replaced";
        EXPECT_EQ (file.loadFileAsString(), before);
        EXPECT_EQ (entriesOf (caseHome.getMakerFolder()), juce::StringArray (kind.fileName));
    }
}

// The child of the test above, as the user it was made: writes one kind of settings file and
// reports what it was told, then ends the process. Elsewhere it does nothing.
TEST (SettingsFileAsAnotherUser, WritesTheKindItIsGiven)
{
    const auto kindIndex = juce::SystemStats::getEnvironmentVariable ("QVN_WRITE_AS_USER_KIND", {});
    const auto reportPipe = juce::SystemStats::getEnvironmentVariable ("QVN_WRITE_AS_USER_REPORT", {});

    if (kindIndex.isEmpty() || reportPipe.isEmpty())
        GTEST_SKIP() << "runs only as the child of AFileTheUserMayNotWriteIsLeftAloneWhateverItsModeBits";

    const auto kinds = settingsFileKinds();
    const auto index = (size_t) kindIndex.getIntValue();

    // A negative number turns into a huge size_t, so this one comparison covers both ends. The
    // status differs from those of the parent's own branches, which tells the cases apart.
    if (index >= kinds.size())
        ::_exit (4);

    kinds[index].write (102);
    juce::String told;
    const auto failed = SettingsSaveStatus::takeUntoldFailure (told);
    // The result of the write is not needed, as the parent compares the text it receives. A status
    // of 0 means that the failure was told, which is the wanted outcome here.
    [[maybe_unused]] const auto written = ::write (reportPipe.getIntValue(), told.toRawUTF8(), told.getNumBytesAsUTF8());
    ::_exit (failed ? 0 : 1);
}

TEST_F (SettingsFileTest, AWriteThatFailsIsToldOnceUntilAWriteSucceeds)
{
    for (const auto& kind : settingsFileKinds())
    {
        SCOPED_TRACE (kind.name);
        TemporaryHome caseHome;
        SettingsStore::release();
        SettingsSaveStatus::reset();
        kind.write (101);
        EXPECT_FALSE (SettingsSaveStatus::isFailing());
        juce::String told;

        {
            const FailingWrites failing; // a full disk
            kind.write (102);
            EXPECT_TRUE (SettingsSaveStatus::isFailing());
            ASSERT_TRUE (SettingsSaveStatus::takeUntoldFailure (told));
            // The reason in brackets is the system's own text for the error, so the message says
            // why the write failed and not only that it did.
            EXPECT_EQ (told, "Settings cannot be saved: \"" + kind.fileName + "\" could not be written (File too large).");
            // Still the same failure, so there is nothing new to tell, although another value was
            // lost.
            kind.write (103);
            EXPECT_FALSE (SettingsSaveStatus::takeUntoldFailure (told));
        }

        // Both failed writes have left the last good content in place. The next write succeeds and
        // ends the failure without a reset.
        EXPECT_TRUE (caseHome.getMakerFolder().getChildFile (kind.fileName).loadFileAsString().contains (kind.holds (101)));
        kind.write (104);
        EXPECT_FALSE (SettingsSaveStatus::isFailing());
    }
}

TEST_F (SettingsFileTest, ARefusedFileIsCopiedAsideOnceAndItsSkippedWritesAreTold)
{
    const juce::String presets ("<presets><preset _No_=\"1000\" _Name_=\"Mine\"/></presets>");
    juce::String manyAttributes;

    // 300 attributes with different names, well over the 256 named below. The element is valid XML
    // and is refused for their number alone.
    for (int i = 0; i < 300; ++i)
        manyAttributes << " k" << i << "=\"" << i << "\"";

    struct Case
    {
        const char* name;
        juce::String text;
    };

    // Both texts are well formed, so only the limits can refuse them. In the first, the value
    // alone is as long as the limit and the tags around it push the file over.
    const Case cases[] = {
        { "over 1 MB", "<QuendrelLabs>" + presets + "<notes text=\"" + juce::String::repeatedString ("x", (int) SettingsStore::maxFileBytes) + "\"/></QuendrelLabs>" },
        { "over 256 attributes on one element", "<QuendrelLabs>" + presets + "<snap" + manyAttributes + "/></QuendrelLabs>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryHome caseHome;
        SettingsStore::release();
        SettingsSaveStatus::reset();
        const auto file = caseHome.getMakerFolder().getChildFile (productFileName);
        writeBytes (file, c.text);

        // Each instance of each run looks at it again; one copy is kept, and the file stays.
        for (int run = 0; run < 3; ++run)
        {
            // Stands for a new start of the program: whether a copy has already been made must be
            // seen from the disk, as the store remembers nothing.
            SettingsStore::release();
            SettingsFile runSettings (productFileName);
            juce::String value;
            EXPECT_FALSE (runSettings.getSetting ("rendering", "always_highest_quality", value));
            runSettings.setSetting ("rendering", "always_highest_quality", "no");
            runSettings.reloadIfChanged();
        }

        EXPECT_EQ (file.loadFileAsString(), c.text);
        EXPECT_EQ (file.getSiblingFile (productFileName + ".damaged").loadFileAsString(), c.text);
        // A second copy under another name would appear here as a third entry.
        EXPECT_EQ (entriesOf (caseHome.getMakerFolder()), juce::StringArray (productFileName, productFileName + ".damaged"));

        juce::String told;
        EXPECT_TRUE (SettingsSaveStatus::takeUntoldFailure (told));
        EXPECT_EQ (told, "Settings cannot be saved: \"" + productFileName + "\" cannot be read; a copy is kept as \"" + productFileName + ".damaged\".");
        // The status was not reset between the runs, so the three skipped writes count as one
        // failure and give one message.
        EXPECT_FALSE (SettingsSaveStatus::takeUntoldFailure (told));
    }
}
