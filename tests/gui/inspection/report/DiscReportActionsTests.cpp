#include <gtest/gtest.h>

#include "DiscSideRig.h"
#include "common/FailingWrites.h"
#include "common/MessageLoop.h"
#include "common/Watchdog.h"
#include "common/WriteLimit.h"
#include "framework/settings/SettingsStore.h"
#include "gui/inspection/report/DiscReportActions.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace
{
/** The processor's report actions with the system's parts replaced: opening is recorded, the
    chooser's question is kept for the test to answer, messages are collected.
*/
class ReportActions : public ::testing::Test
{
protected:
    using SaveRequest = DiscReportActions::SaveRequest;

    DiscReportActions::Platform fakes (bool fakeOpen = true)
    {
        DiscReportActions::Platform replaced;

        if (fakeOpen)
            replaced.open = [this] (const juce::File& file)
            {
                opened.push_back (file);
                return true;
            };

        replaced.chooseFile = [this] (const SaveRequest& request, std::function<void (const juce::File&)> answer)
        {
            requests.push_back (request);
            pendingAnswer = std::move (answer);
        };
        replaced.showMessage = [this] (const juce::String&, const juce::String& message)
        { messages.add (message); };
        return replaced;
    }

    juce::String storedExportFolder()
    {
        juce::String value;
        rig.params.getSetting (DiscReportActions::exportSection, DiscReportActions::exportKey, value);
        return value;
    }

    juce::File expectedViewFile() const
    {
        return rig.home.getFolder().getChildFile (".config/Quendrel Labs/Corvanta/Corvanta Report.html");
    }

    static bool hasOnlyCrLfLineEnds (const juce::MemoryBlock& bytes)
    {
        const auto text = bytes.toString();
        return text.contains ("\r\n") && text.replace ("\r\n", {}).containsAnyOf ("\r\n") == false;
    }

    DiscSideRig rig;
    std::vector<juce::File> opened;
    std::vector<SaveRequest> requests;
    std::function<void (const juce::File&)> pendingAnswer;
    juce::StringArray messages;
    DiscReportActions::ScopedPlatform platform { fakes() };
    DiscReportActions actions { rig.processor, rig.params };
    juce::TextButton exportButton;
};
} // namespace

TEST_F (ReportActions, ViewWritesTheFixedFileInItsFoldersAndOpensItOnce)
{
    ASSERT_EQ (DiscReportActions::getViewFile(), expectedViewFile());
    ASSERT_FALSE (expectedViewFile().getParentDirectory().exists());

    ASSERT_TRUE (actions.viewDiscReport ("  Demo "));
    EXPECT_EQ (opened, (std::vector<juce::File> { expectedViewFile() }));
    EXPECT_TRUE (messages.isEmpty());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (expectedViewFile().loadFileAsData (bytes));
    EXPECT_TRUE (bytes.toString().startsWith ("<!DOCTYPE html>")) << "UTF-8 without a byte-order mark";
    EXPECT_TRUE (hasOnlyCrLfLineEnds (bytes));
    EXPECT_TRUE (bytes.toString().contains ("Project: Demo</h2>"));
    EXPECT_TRUE (bytes.toString().endsWith ("</html>"));

    // A later view replaces the whole file, however long the old one was.
    expectedViewFile().replaceWithText (juce::String::repeatedString ("stale report ", 10000));
    ASSERT_TRUE (actions.viewDiscReport ("Other"));
    const auto again = expectedViewFile().loadFileAsString();
    EXPECT_TRUE (again.contains ("Project: Other</h2>"));
    EXPECT_FALSE (again.contains ("stale report"));
    EXPECT_TRUE (again.endsWith ("</html>"));
    EXPECT_EQ (opened.size(), 2u);
}

TEST_F (ReportActions, TheLiveSideIsStoredBeforeTheReportReadsTheSides)
{
    rig.layOutSides ({ { 0.0, 20.0 }, { 100.0, 130.0 } });
    rig.setText (pitchModePresetIndex, "Fixed Pitch");
    ASSERT_EQ (rig.processor.buildDiscReport()[0].count ("fixed_pitch"), 0u) << "the entry still holds the old setting";

    ASSERT_TRUE (actions.viewDiscReport ({}));

    const auto document = expectedViewFile().loadFileAsString();
    const auto sideA = document.fromFirstOccurrenceOf ("Disc 1, Side A", false, false).upToFirstOccurrenceOf ("<hr/>", false, false);
    EXPECT_TRUE (sideA.contains ("<td>Fixed Pitch</td>"));
    EXPECT_TRUE (document.contains ("Disc 1, Side B"));
}

TEST_F (ReportActions, ExportAsksWhereAndRemembersTheFolder)
{
    // No desktop folder: the dialog starts at home, offering the project's name as a file.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    ASSERT_FALSE (juce::File::getSpecialLocation (juce::File::userDesktopDirectory).exists());

    actions.exportDiscReport (exportButton, "Demo");
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].title, "Save Report");
    EXPECT_EQ (requests[0].pattern, "*.html");
    EXPECT_EQ (requests[0].startFolder, home);
    EXPECT_EQ (requests[0].fileName, "Demo.html");
    EXPECT_EQ (requests[0].owner, &exportButton);

    // Cancelled: nothing written, nothing stored.
    pendingAnswer (juce::File());
    EXPECT_EQ (storedExportFolder(), "");
    EXPECT_TRUE (messages.isEmpty());

    const auto target = rig.home.getFolder().getChildFile ("reports/2026/disc.html");
    actions.exportDiscReport (exportButton, "Demo");
    pendingAnswer (target);

    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    EXPECT_TRUE (bytes.toString().startsWith ("<!DOCTYPE html>"));
    EXPECT_TRUE (hasOnlyCrLfLineEnds (bytes));
    EXPECT_EQ (storedExportFolder(), target.getParentDirectory().getFullPathName());
    EXPECT_TRUE (opened.empty()) << "export opens nothing";

    actions.exportDiscReport (exportButton, "Demo");
    EXPECT_EQ (requests.back().startFolder, target.getParentDirectory());

    // A stored folder that is no whole path, or is gone, is not used; a desktop folder that
    // exists is.
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    ASSERT_TRUE (desktop.createDirectory());

    for (const auto* stored : { "relative/folder", "/no/such/folder" })
    {
        rig.params.setSetting (DiscReportActions::exportSection, DiscReportActions::exportKey, stored);
        actions.exportDiscReport (exportButton, "Demo");
        EXPECT_EQ (requests.back().startFolder, desktop) << stored;
    }

    // The offered name is always a file's: a project without a name, or one no file can
    // bear, gets a name of its own.
    const std::pair<const char*, const char*> names[] { { "", "Disc Report.html" }, { "  ", "Disc Report.html" }, { "Side/A: mix", "SideA mix.html" }, { "Album.html", "Album.html" }, { "..", "Disc Report.html" } };

    for (const auto& [project, offered] : names)
    {
        actions.exportDiscReport (exportButton, project);
        EXPECT_EQ (requests.back().fileName, offered) << "\"" << project << "\"";
    }
}

TEST_F (ReportActions, AnAnswerAfterTheButtonOrTheActionsHaveGoneIsDropped)
{
    const auto target = rig.home.getFolder().getChildFile ("late.html");

    {
        auto button = std::make_unique<juce::TextButton>();
        actions.exportDiscReport (*button, "Demo");
    }

    pendingAnswer (target);
    EXPECT_FALSE (target.exists());

    {
        DiscReportActions shortLived (rig.processor, rig.params);
        shortLived.exportDiscReport (exportButton, "Demo");
    }

    pendingAnswer (target);
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (storedExportFolder(), "");
}

TEST_F (ReportActions, AReportThatCannotBeWrittenIsNamedInAMessageAndNeitherOpenedNorRemembered)
{
    // An earlier report stays where it was, but is not shown as if it were new.
    ASSERT_TRUE (actions.viewDiscReport ("Old"));
    opened.clear();

    {
        const FailingWrites fullDisk;
        EXPECT_FALSE (actions.viewDiscReport ("New"));

        actions.exportDiscReport (exportButton, "New");
        pendingAnswer (rig.home.getFolder().getChildFile ("exported.html"));
    }

    EXPECT_TRUE (opened.empty());
    EXPECT_EQ (storedExportFolder(), "");
    ASSERT_EQ (messages.size(), 2);
    EXPECT_TRUE (messages[0].contains (expectedViewFile().getFullPathName()));
    EXPECT_TRUE (messages[1].contains (rig.home.getFolder().getChildFile ("exported.html").getFullPathName()));
    EXPECT_TRUE (expectedViewFile().loadFileAsString().contains ("Project: Old"));

    // A folder that cannot be made: a plain file stands where it would go.
    messages.clear();
    const auto blocked = rig.home.getFolder().getChildFile ("blocked");
    blocked.replaceWithText ("not a folder");
    actions.exportDiscReport (exportButton, "New");
    pendingAnswer (blocked.getChildFile ("disc.html"));
    EXPECT_EQ (messages.size(), 1);
    EXPECT_EQ (storedExportFolder(), "");
}

// The message says why a report could not be written: the system's reason, or what stands where
// the report or one of its folders would go.
TEST_F (ReportActions, AReportThatCannotBeWrittenSaysWhy)
{
    const auto home = rig.home.getFolder();
    const auto blocked = home.getChildFile ("blocked");
    ASSERT_TRUE (blocked.replaceWithText ("not a folder"));
    const auto folder = home.getChildFile ("taken.html");
    ASSERT_TRUE (folder.getChildFile ("notes.txt").create().wasOk());

    struct Case
    {
        const char* what;
        juce::File target;
        std::optional<rlim_t> roomBytes; // none: no limit
        const char* reason;
    };

    const Case cases[] = {
        { "a full disk", home.getChildFile ("full.html"), 0, "File too large" },
        { "room for all but the end", home.getChildFile ("cut.html"), 1000, "File too large" },
        { "a file where a folder goes", blocked.getChildFile ("disc.html"), std::nullopt, "\"blocked\" is a file, not a folder" },
        { "a folder where the file goes", folder, std::nullopt, "A folder of that name is in the way" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        messages.clear();

        {
            std::optional<WriteLimit> disk;

            if (c.roomBytes)
                disk.emplace (*c.roomBytes);

            actions.exportDiscReport (exportButton, "New");
            pendingAnswer (c.target);
        }

        ASSERT_EQ (messages.size(), 1);
        EXPECT_EQ (messages[0], "The disc report could not be written to\n" + c.target.getFullPathName() + "\n\n" + c.reason + ".");
        EXPECT_EQ (storedExportFolder(), "");
    }

    EXPECT_TRUE (folder.getChildFile ("notes.txt").existsAsFile());
}

// A save onto a disk that is full, or has room for all of the report but its end, leaves no
// file where there was none and an earlier report byte for byte as it was; nothing written
// beside it stays behind either.
TEST_F (ReportActions, ASaveOntoAFullDiskLeavesNoFileAndAnEarlierReportWhole)
{
    const auto folder = rig.home.getFolder().getChildFile ("reports");
    const auto earlier = folder.getChildFile ("earlier.html");
    ASSERT_TRUE (actions.writeReport (earlier, "Old").wasOk());
    juce::MemoryBlock earlierBytes;
    ASSERT_TRUE (earlier.loadFileAsData (earlierBytes));

    struct Case
    {
        const char* disk;
        rlim_t roomBytes;
    };

    // The report is written under the same name as the earlier one, so it is as long.
    const Case cases[] = { { "full", 0 }, { "all but the end", (rlim_t) earlierBytes.getSize() - 8 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.disk);
        messages.clear();
        const auto fresh = folder.getChildFile ("fresh.html");

        {
            const WriteLimit disk (c.roomBytes);
            EXPECT_TRUE (actions.writeReport (fresh, "Old").failed());
            EXPECT_TRUE (actions.writeReport (earlier, "Old").failed());

            actions.exportDiscReport (exportButton, "Old");
            pendingAnswer (fresh);
        }

        EXPECT_EQ (messages.size(), 1);
        EXPECT_FALSE (fresh.exists());

        juce::MemoryBlock bytes;
        ASSERT_TRUE (earlier.loadFileAsData (bytes));
        EXPECT_TRUE (bytes == earlierBytes) << "the earlier report has " << bytes.getSize() << " bytes of " << earlierBytes.getSize();
        EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no).size(), 1);
    }
}

TEST_F (ReportActions, TheSystemOpenerGetsThePathAsOneArgumentAndNoShellReadsIt)
{
    // A home whose path would run a command if a shell read it.
    const auto base = rig.home.getFolder();
    const auto witness = base.getChildFile ("ran");
    const auto home = juce::File (base.getFullPathName() + "/a b $(touch " + witness.getFullPathName() + ")");
    ASSERT_TRUE (home.createDirectory());

    // A stand-in for the system's opener that writes down what it was given.
    const auto bin = base.getChildFile ("bin");
    const auto record = base.getChildFile ("arguments.txt");
    bin.createDirectory();
    const auto opener = bin.getChildFile ("xdg-open");
    opener.replaceWithText ("#!/bin/sh\n{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '"
                                + record.getFullPathName() + ".part' && mv '" + record.getFullPathName() + ".part' '" + record.getFullPathName() + "'\n",
                            false,
                            false,
                            "\n");
    opener.setExecutePermission (true);

    const juce::String previousPath (std::getenv ("PATH"));
    setenv ("PATH", (bin.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    {
        const DiscReportActions::ScopedPlatform systemOpener (fakes (false));
        EXPECT_TRUE (actions.viewDiscReport ("Demo"));
    }

    // The stand-in runs on its own; wait for its record.
    turnUntil ([] {}, [&]
               { return record.existsAsFile(); });

    setenv ("PATH", previousPath.toRawUTF8(), 1);
    setenv ("HOME", base.getFullPathName().toRawUTF8(), 1);

    ASSERT_TRUE (record.existsAsFile());
    juce::StringArray lines;
    lines.addLines (record.loadFileAsString());
    lines.removeEmptyStrings();

    const auto viewed = home.getChildFile (".config").getChildFile (SettingsStore::makerFolderName).getChildFile ("Corvanta/Corvanta Report.html");
    EXPECT_EQ (lines, (juce::StringArray { "1", viewed.getFullPathName() }));
    EXPECT_TRUE (viewed.existsAsFile());
    EXPECT_FALSE (witness.exists());
}

// The desktop's save dialog is a process of its own. When the actions go while it is still
// open (the editor closed), the dialog is ended and reaped, not left for the host to reap.
TEST_F (ReportActions, ADesktopDialogStillOpenAsTheActionsGoLeavesNoProcess)
{
    const Watchdog watchdog;
    const auto base = rig.home.getFolder();
    const auto bin = base.getChildFile ("bin");
    const auto started = base.getChildFile ("dialog.pid");
    ASSERT_TRUE (bin.createDirectory());

    // A stand-in for zenity that notes its process and waits for an answer that never comes.
    const auto zenity = bin.getChildFile ("zenity");
    ASSERT_TRUE (zenity.replaceWithText ("#!/bin/sh\necho $$ > '" + started.getFullPathName() + ".part' && mv '" + started.getFullPathName() + ".part' '" + started.getFullPathName() + "'\nexec sleep 300\n", false, false, "\n"));
    ASSERT_TRUE (zenity.setExecutePermission (true));

    const juce::String previousPath (std::getenv ("PATH"));
    setenv ("PATH", (bin.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    ASSERT_TRUE (juce::FileChooser::isPlatformDialogAvailable());

    {
        const DiscReportActions::ScopedPlatform systemChooser ({});
        DiscReportActions shortLived (rig.processor, rig.params);
        shortLived.exportDiscReport (exportButton, "Demo");

        while (! started.existsAsFile())
            std::this_thread::yield();
    }

    setenv ("PATH", previousPath.toRawUTF8(), 1);

    // Reaped, the process is gone; left over, it would stay a zombie under this number.
    const auto pid = started.loadFileAsString().trim();
    ASSERT_TRUE (pid.containsOnly ("0123456789") && pid.isNotEmpty()) << pid;
    EXPECT_FALSE (juce::File ("/proc/" + pid).exists()) << "the dialog's process " << pid << " is left over";
}
