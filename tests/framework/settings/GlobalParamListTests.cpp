/*
 * Runs GlobalParamList against a real "global.conf" in a temporary home folder and compares the
 * bytes on disk with the values in memory. A list is given its parameters first, then setFile()
 * reads the file into them and writes back what the file lacks, and saveAndRemember() stores later
 * changes and records the new write time. poll() uses that record to tell an outside change from
 * the list's own save. Outside edits go through writeFromOutside(), and the tests on damaged files
 * build a new list and a new TemporaryHome for each case, so that nothing carries over.
 */
#include "common/FailingWrites.h"
#include "common/HostileXml.h"
#include "common/SameWriteTime.h"
#include "common/TemporaryHome.h"
#include "common/Watchdog.h"
#include "framework/parameters/DiscreteParameter.h"
#include "framework/settings/GlobalParamList.h"
#include "framework/settings/SettingsStore.h"
#include "framework/state/RegularFileStream.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// The CRLF line ends and the blank line after the declaration are part of the expected bytes: the
// format tests compare whole files, not parsed content.
const juce::String xmlHeader ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n");

// Replaces the whole content, as another program would. ASSERT_TRUE returns from this helper only,
// so after a failed write the test is marked as failed but its caller goes on.
void writeFromOutside (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));

    // Changes are seen by their write time: give every outside write its own, so that one
    // landing in the same millisecond as the previous write is still a change.
    static juce::int64 writeCount = 0;
    // The third call in a run, for example, gives the present time plus 63000 ms. Steps of a whole
    // second stay distinct even where a time is stored in seconds, and the minute's lead keeps
    // them apart from the times the list's own writes get.
    file.setLastModificationTime (juce::Time (juce::Time::currentTimeMillis() + 60000 + 1000 * ++writeCount));
}

juce::String settingsXml (const juce::String& children)
{
    return "<QuendrelLabs>" + children + "</QuendrelLabs>";
}

// Neither the tag nor the text is escaped, so a case can hand over raw XML such as "&lt;&amp;&#1;"
// and have it reach the file as written.
juce::String element (const juce::String& tag, const juce::String& text)
{
    return "<" + tag + ">" + text + "</" + tag + ">";
}

// Holds an element for each setting, so a file made from it lacks nothing and loading it gives no
// reason to write it back. Callers change the sensitivity by replacing ">100<", which hits that
// element alone as long as the id is not 100 as well.
juce::String allSettings (const juce::String& id)
{
    return element ("sliderMode", "velocity") + element ("mouseSensitivity", "100") + element ("useOpenGL", "no")
           + element ("checkForUpdate", "no") + element ("showUpdateNotifications", "no")
           + element ("cacheAnalyzedAudioFiles", "no") + element ("id", id);
}

// Each test gets a new home and a list that has its parameters but no file yet, so a test can put
// a file in place before setFile() looks for one.
class GlobalParamListTest : public ::testing::Test
{
protected:
    GlobalParamListTest() { globals.createSettings(); }

    juce::File globalFile() const { return home.getMakerFolder().getChildFile ("global.conf"); }

    // The tests know only the range of a new id, so the expected texts take it from the list
    // instead of a constant.
    juce::String idText() const { return globals.getParameter (GlobalParamList::installationId).getCurrentValueText(); }

    // Declared before the list, so it is constructed first and destroyed last: the list lives
    // wholly within the temporary home.
    TemporaryHome home;
    GlobalParamList globals;
};
} // namespace

TEST_F (GlobalParamListTest, ANewFileHoldsTheSevenDefaultsInItsExactFormat)
{
    const auto id = globals.getParameter (GlobalParamList::installationId).getValue();
    // The range is half open: a new id has at most eight digits, and 100000000 lies outside it,
    // although a file may hold that number, as the next test shows.
    EXPECT_GE (id, 0.0);
    EXPECT_LT (id, 100000000.0);

    globals.setFile ("global.conf");

    EXPECT_EQ (globals.getFullPath(), globalFile().getFullPathName());
    // The list has to know the time of its own write, or the next poll would take that write for a
    // change from outside.
    EXPECT_EQ (globals.getModificationTimeMs(), getLastWriteTimeMs (globalFile()));
    EXPECT_EQ (globalFile().loadFileAsString(),
               xmlHeader
                   + "<QuendrelLabs>\r\n"
                     "  <sliderMode>velocity</sliderMode>\r\n"
                     "  <mouseSensitivity>100</mouseSensitivity>\r\n"
                     "  <useOpenGL>no</useOpenGL>\r\n"
                     "  <checkForUpdate>no</checkForUpdate>\r\n"
                     "  <showUpdateNotifications>no</showUpdateNotifications>\r\n"
                     "  <cacheAnalyzedAudioFiles>no</cacheAnalyzedAudioFiles>\r\n"
                     "  <id>"
                   + idText() + "</id>\r\n</QuendrelLabs>\r\n");
}

TEST_F (GlobalParamListTest, TheInstallationIdSurvivesLoadAndSaveUnchanged)
{
    // The numbers catch an id that passes through a 32-bit float. 16777217 is 2^24 + 1 and would
    // come back as 16777216, 87654321 as 87654320 and 99999999 as 100000000. The other two are the
    // ends of the range.
    for (const juce::String id : { "87654321", "99999999", "16777217", "0", "100000000" })
    {
        writeFromOutside (globalFile(), settingsXml (allSettings (id)));
        GlobalParamList loaded;
        loaded.createSettings();
        loaded.setFile ("global.conf");

        EXPECT_EQ (loaded.getParameter (GlobalParamList::installationId).getValueAsInt(), id.getIntValue()) << id;
        ASSERT_TRUE (loaded.saveAndRemember());
        EXPECT_TRUE (globalFile().loadFileAsString().contains ("<id>" + id + "</id>")) << id;
    }
}

TEST_F (GlobalParamListTest, ElementTextsSetTheirSettingOrLeaveTheDefault)
{
    struct Case
    {
        juce::String tag, text;
        int index;
        // A value below zero means that the default must stay. The id needs this, as its default
        // is not a constant the table could name.
        double expected;
    };

    // Tags and choice names match in any case, and a choice may also be given by its index. A
    // number is taken from the start of the text, so " 7 clicks" gives 7, and is then pulled into
    // the range: 500 becomes 200 and -5 becomes 1. Texts without a finite number, "1e999" among
    // them, leave the default of 100.
    const Case cases[] = {
        { "mouseSensitivity", "150", GlobalParamList::mouseSensitivity, 150 },
        { "MOUSESENSITIVITY", "150", GlobalParamList::mouseSensitivity, 150 },
        { "mouseSensitivity", " 7 clicks", GlobalParamList::mouseSensitivity, 7 },
        { "mouseSensitivity", "500", GlobalParamList::mouseSensitivity, 200 },
        { "mouseSensitivity", "-5", GlobalParamList::mouseSensitivity, 1 },
        { "mouseSensitivity", "abc", GlobalParamList::mouseSensitivity, 100 },
        { "mouseSensitivity", "", GlobalParamList::mouseSensitivity, 100 },
        { "mouseSensitivity", "nan", GlobalParamList::mouseSensitivity, 100 },
        { "mouseSensitivity", "1e999", GlobalParamList::mouseSensitivity, 100 },
        { "mouseSensitivity", "&lt;&amp;&#1;", GlobalParamList::mouseSensitivity, 100 },
        { "sliderMode", "linear", GlobalParamList::sliderMode, 1 },
        { "SliderMode", "LINEAR", GlobalParamList::sliderMode, 1 },
        { "sliderMode", "1", GlobalParamList::sliderMode, 1 },
        { "sliderMode", "sideways", GlobalParamList::sliderMode, 0 },
        { "useOpenGL", "yes", GlobalParamList::useOpenGL, 1 },
        { "id", "not a number", GlobalParamList::installationId, -1 },
    };

    for (const auto& c : cases)
    {
        writeFromOutside (globalFile(), settingsXml (element (c.tag, c.text)));
        GlobalParamList loaded;
        loaded.createSettings();
        // Taken before setFile(), as the file may replace the value from then on.
        const auto defaultValue = loaded.getParameter (c.index).getValue();
        loaded.setFile ("global.conf");

        EXPECT_EQ (loaded.getParameter (c.index).getValue(), c.expected < 0 ? defaultValue : c.expected)
            << c.tag << " " << c.text;
    }
}

TEST_F (GlobalParamListTest, MissingSettingsAreWrittenBackAndOtherContentStays)
{
    // The list has no parameter called "other", so this element stands for content that belongs to
    // someone else: its attribute and its nested child must both survive the rewrite.
    writeFromOutside (globalFile(), settingsXml ("<mouseSensitivity>150</mouseSensitivity><other a=\"1\"><x>keep</x></other>"));

    globals.setFile ("global.conf");

    EXPECT_EQ (globals.getParameter (GlobalParamList::mouseSensitivity).getValueAsInt(), 150);
    // Existing children keep their places and the missing settings follow in the order of the
    // list. The sensitivity is already there, so it stays first and is not added again. The whole
    // file is laid out anew, which is why the foreign element is now indented.
    EXPECT_EQ (globalFile().loadFileAsString(),
               xmlHeader
                   + "<QuendrelLabs>\r\n"
                     "  <mouseSensitivity>150</mouseSensitivity>\r\n"
                     "  <other a=\"1\">\r\n    <x>keep</x>\r\n  </other>\r\n"
                     "  <sliderMode>velocity</sliderMode>\r\n"
                     "  <useOpenGL>no</useOpenGL>\r\n"
                     "  <checkForUpdate>no</checkForUpdate>\r\n"
                     "  <showUpdateNotifications>no</showUpdateNotifications>\r\n"
                     "  <cacheAnalyzedAudioFiles>no</cacheAnalyzedAudioFiles>\r\n"
                     "  <id>"
                   + idText() + "</id>\r\n</QuendrelLabs>\r\n");
    EXPECT_EQ (globals.getModificationTimeMs(), getLastWriteTimeMs (globalFile()));

    // Complete now: the next construction reads it without writing.
    const auto before = globalFile().loadFileAsString();
    // An old time in whole seconds serves as a marker: if the next list wrote the file, the time
    // would become the present one and the last check would fail.
    ASSERT_TRUE (globalFile().setLastModificationTime (juce::Time (1000000000000)));
    GlobalParamList next;
    next.createSettings();
    next.setFile ("global.conf");
    EXPECT_EQ (next.getParameter (GlobalParamList::installationId).getCurrentValueText(), idText());
    EXPECT_EQ (getLastWriteTimeMs (globalFile()), 1000000000000);
}

TEST_F (GlobalParamListTest, SavingReplacesOnlyTheTextOfASettingsElement)
{
    // The file has two peculiarities: a second mouseSensitivity element at its end, and a
    // UseOpenGL element in other letter case whose text is split in two by a child.
    writeFromOutside (globalFile(), settingsXml (allSettings ("5") + "<mouseSensitivity>second</mouseSensitivity>").replace ("<useOpenGL>no</useOpenGL>", "<UseOpenGL>no<keep/>too</UseOpenGL>"));
    globals.setFile ("global.conf");
    globals.getParameter (GlobalParamList::useOpenGL).setValue (1.0, true);
    globals.getParameter (GlobalParamList::mouseSensitivity).setValue (42.0, true);
    ASSERT_TRUE (globals.saveAndRemember());

    const auto text = globalFile().loadFileAsString();
    // Both pieces of text, "no" and "too", give way to one "yes" behind the child. The child
    // stays, and the tag keeps the spelling it had in the file.
    EXPECT_TRUE (text.contains ("<UseOpenGL>\r\n    <keep/>yes</UseOpenGL>")) << text;
    EXPECT_TRUE (text.contains ("<mouseSensitivity>42</mouseSensitivity>")) << text;
    // With duplicates, the first element belongs to the setting and receives 42. The later one is
    // treated like foreign content and keeps its text.
    EXPECT_TRUE (text.contains ("<mouseSensitivity>second</mouseSensitivity>")) << text;
}

TEST_F (GlobalParamListTest, ASettingMarkedNotSavedIsNeverWritten)
{
    // Two parameters made by hand take the place of createSettings(), so the expected file shows
    // exactly what the flag lets through.
    GlobalParamList list (2);
    list.setParameter (0, std::make_unique<DiscreteParameter> ("kept", "", "", 0, 9, 3));
    list.setParameter (1, std::make_unique<DiscreteParameter> ("transient", "", "", 0, 9, 4, "", Parameter::kindNotSaved));

    list.setFile ("global.conf");
    EXPECT_EQ (globalFile().loadFileAsString(), xmlHeader + "<QuendrelLabs>\r\n  <kept>3</kept>\r\n</QuendrelLabs>\r\n");

    // Changing the value must not bring the setting into the file either: the flag counts, not
    // whether the value is still the default.
    list.getParameter (1).setValue (8.0, true);
    ASSERT_TRUE (list.saveAndRemember());
    EXPECT_FALSE (globalFile().loadFileAsString().contains ("transient"));
}

TEST_F (GlobalParamListTest, PollingReloadsAtMostOnceASecondAndRecreatesADeletedFile)
{
    globals.setFile ("global.conf");
    // The time is handed to poll(), so the test moves the clock by numbers and needs no sleeping.
    const auto startMs = globals.getModificationTimeMs() + 10000;
    auto& sensitivity = globals.getParameter (GlobalParamList::mouseSensitivity);

    globals.poll (startMs);
    EXPECT_EQ (globals.getLastPollTimeMs(), startMs);

    writeFromOutside (globalFile(), settingsXml (allSettings (idText()).replace (">100<", ">150<")));
    sensitivity.testAndClearChangeFlags (Parameter::changeValue);

    // One millisecond short of the interval, so the file is not looked at. This call must not
    // count as a poll either: if it moved the last poll time to startMs + 999, the next call would
    // come 1 ms later and be skipped too.
    globals.poll (startMs + 999);
    EXPECT_EQ (sensitivity.getValueAsInt(), 100);

    globals.poll (startMs + 1000);
    EXPECT_EQ (sensitivity.getValueAsInt(), 150);
    // Storing the new value is not enough: the reload must also raise a change flag, so that
    // whoever watches the parameter learns of it.
    EXPECT_TRUE (sensitivity.testAndClearChangeFlags (Parameter::changeEditor));
    EXPECT_EQ (globals.getModificationTimeMs(), getLastWriteTimeMs (globalFile()));

    // An own save is remembered, so it is not read back.
    sensitivity.setValue (60.0, true);
    ASSERT_TRUE (globals.saveAndRemember());
    // 61 is set but not saved, while the file holds 60. If the poll read the file, 60 would come
    // back.
    sensitivity.setValue (61.0, true);
    globals.poll (startMs + 2000);
    EXPECT_EQ (sensitivity.getValueAsInt(), 61);

    ASSERT_TRUE (globalFile().deleteFile());
    // The file is made again from the values in memory. It therefore holds 61, although the
    // deleted one held 60.
    globals.poll (startMs + 3000);
    EXPECT_TRUE (globalFile().loadFileAsString().contains ("<mouseSensitivity>61</mouseSensitivity>"));

    // A clock set back an hour still polls.
    writeFromOutside (globalFile(), settingsXml (allSettings (idText()).replace (">100<", ">33<")));
    // This time lies before the last poll, so the time passed is negative. A plain test for at
    // least 1000 ms would keep the list from polling until the clock had caught up.
    globals.poll (startMs - 3600000);
    EXPECT_EQ (sensitivity.getValueAsInt(), 33);
}

TEST_F (GlobalParamListTest, PollingSeesAReplacementWithinOneTickOfTheFileSystemClock)
{
    globals.setFile ("global.conf");
    auto& sensitivity = globals.getParameter (GlobalParamList::mouseSensitivity);

    // The same size and write time: only the new file's identity shows the replacement.
    const auto text = globalFile().loadFileAsString().replace (">100<", ">150<");
    // 100 and 150 both have three digits, which keeps the size equal.
    ASSERT_TRUE (writeWithinTheSameWriteTime (globalFile(), [&]
                                              { return globalFile().replaceWithText (text); }));

    // One second after the remembered poll is the earliest moment at which poll() looks at the
    // file again.
    globals.poll (globals.getLastPollTimeMs() + 1000);
    EXPECT_EQ (sensitivity.getValueAsInt(), 150);
}

TEST_F (GlobalParamListTest, AFailedWriteLeavesTheFileWholeAndCopiesNothingHalfWay)
{
    globals.setFile ("global.conf");
    const auto before = globalFile().loadFileAsString();
    const auto timeMs = globals.getModificationTimeMs();
    globals.getParameter (GlobalParamList::mouseSensitivity).setValue (150.0, true);

    {
        // Writes fail only while this object lives. The block ends it before the checks, so that
        // the retry further down can succeed.
        const FailingWrites failing;
        EXPECT_FALSE (globals.saveAndRemember());
    }

    EXPECT_EQ (globalFile().loadFileAsString(), before);
    // The remembered time still belongs to the last write that succeeded, and the single folder
    // entry shows that no temporary file was left behind.
    EXPECT_EQ (globals.getModificationTimeMs(), timeMs);
    EXPECT_EQ (home.getMakerFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    // The value stayed in memory when the write failed, so a plain retry is enough to store it.
    ASSERT_TRUE (globals.saveAndRemember());
    EXPECT_TRUE (globalFile().loadFileAsString().contains ("<mouseSensitivity>150</mouseSensitivity>"));

    // A damaged file may be replaced only once a whole copy of it is aside.
    const juce::String damaged ("<QuendrelLabs><mouseSensitivity>42</mouseSensitivity><id>876");
    writeFromOutside (globalFile(), damaged);

    {
        const FailingWrites failing;
        // Here the save would first have to copy the damaged file. The copy cannot be written, so
        // the original must not be touched, and no partial copy may remain under the other name.
        EXPECT_FALSE (globals.saveAndRemember());
    }

    EXPECT_EQ (globalFile().loadFileAsString(), damaged);
    EXPECT_EQ (home.getMakerFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    ASSERT_TRUE (globals.saveAndRemember());
    EXPECT_EQ (globalFile().getSiblingFile ("global.conf.damaged").loadFileAsString(), damaged);
}

TEST_F (GlobalParamListTest, ADamagedFileIsNeitherReadNorLostAndAFolderIsNeverReplaced)
{
    const Watchdog watchdog; // opening a FIFO as JUCE does would wait here for a writer
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> spoil;
        // A save gets through where a regular file can be set aside first. It is refused where a
        // folder, a FIFO or a file in the folder's place blocks the path.
        bool saveWrites;
    };

    const auto withText = [] (const char* text)
    { return [text] (const juce::File& f)
      { writeFromOutside (f, text); }; };

    const Case cases[] = {
        { "truncated", withText ("<QuendrelLabs><mouseSensitivity>150</mouseSensitivity><id>876"), true },
        { "not XML", withText ("mouseSensitivity=150\n"), true },
        { "foreign root", withText ("<Other><mouseSensitivity>150</mouseSensitivity></Other>"), true },
        { "empty folder at the file's path", [] (const juce::File& f)
          { f.createDirectory(); },
          false },
        { "FIFO at the file's path", [] (const juce::File& f)
          {
              f.getParentDirectory().createDirectory();
              EXPECT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0);
          },
          false },
        { "file where the maker's folder must be", [] (const juce::File& f)
          { writeFromOutside (f.getParentDirectory(), "keep"); },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryHome caseHome;
        const auto file = caseHome.getMakerFolder().getChildFile ("global.conf");
        c.spoil (file);
        // When the parent is itself a file, nothing can exist below it, so the parent is what has
        // to stay as it was.
        const auto blocked = file.getParentDirectory().existsAsFile() ? file.getParentDirectory() : file;
        // Only regular files are read. Anything else is described by a word, since reading a FIFO
        // would wait for a writer.
        const auto content = [] (const juce::File& f)
        { return RegularFileStream::isRegularFile (f) ? f.loadFileAsString() : juce::String (f.isDirectory() ? "folder" : "special"); };
        const auto before = content (blocked);

        GlobalParamList list;
        list.createSettings();
        list.setFile ("global.conf");

        // Some of the damaged texts hold a complete element with 150. The default of 100 shows
        // that nothing is taken from a file that is not whole.
        EXPECT_EQ (list.getParameter (GlobalParamList::mouseSensitivity).getValueAsInt(), 100);
        EXPECT_EQ (content (blocked), before);

        list.getParameter (GlobalParamList::mouseSensitivity).setValue (120.0, true);
        EXPECT_EQ (list.saveAndRemember(), c.saveWrites);

        if (c.saveWrites)
        {
            EXPECT_EQ (file.getSiblingFile ("global.conf.damaged").loadFileAsString(), before);
            // The name offered for the next copy differs from "global.conf.damaged", which exists
            // by now.
            EXPECT_FALSE (GlobalParamList::getDamagedCopyFile (file).exists()); // a later copy keeps this one
            EXPECT_TRUE (file.loadFileAsString().contains ("<mouseSensitivity>120</mouseSensitivity>"));
        }
        else
        {
            EXPECT_EQ (content (blocked), before);
            // For the folder this shows that no temporary file was left inside. For the FIFO and
            // the file the count is zero in any case.
            EXPECT_EQ (blocked.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
            EXPECT_FALSE (GlobalParamList::getDamagedCopyFile (file).exists());
        }
    }
}

TEST_F (GlobalParamListTest, HostileTextIsADamagedFile)
{
    // The unspoilt text holds 150, so a variant that was accepted by mistake would show up against
    // the default of 100.
    const auto clean = xmlHeader + settingsXml (allSettings ("12345678").replace (">100<", ">150<"));

    for (const auto& hostile : HostileXml::around (clean, GlobalParamList::maxFileBytes))
    {
        SCOPED_TRACE (hostile.fault);
        TemporaryHome caseHome;
        const auto file = caseHome.getMakerFolder().getChildFile ("global.conf");
        // Kept and compared as bytes, since decoding a spoilt text could hide a difference.
        const juce::MemoryBlock bytes (hostile.bytes.data(), hostile.bytes.size());
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        GlobalParamList list;
        list.createSettings();
        list.setFile ("global.conf");

        EXPECT_EQ (list.getParameter (GlobalParamList::mouseSensitivity).getValueAsInt(), 100);
        juce::MemoryBlock kept;
        ASSERT_TRUE (file.loadFileAsData (kept));
        EXPECT_EQ (kept, bytes);

        // The next save keeps a copy of the damaged file before it replaces it.
        ASSERT_TRUE (list.saveAndRemember());
        juce::MemoryBlock copy;
        ASSERT_TRUE (file.getSiblingFile ("global.conf.damaged").loadFileAsData (copy));
        EXPECT_EQ (copy, bytes);
    }

    // The counterpart to the loop: the same text without a fault loads, so the refusals above were
    // due to the faults.
    writeFromOutside (globalFile(), clean);
    globals.setFile ("global.conf");
    EXPECT_EQ (globals.getParameter (GlobalParamList::mouseSensitivity).getValueAsInt(), 150);
}
