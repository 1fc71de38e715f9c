#include "BuiltPlugin.h"
#include "ChildHost.h"
#include "common/DesktopWindows.h"
#include "common/StateTimeLimit.h"
#include "common/TemporaryHome.h"
#include "common/Watchdog.h"

#include <cstdlib>
#include <sys/wait.h>

// Named: the folder's sources compile together, and others have helpers of the same names.
namespace unload_family
{
/** One way a host ends the editor and the plug-in: the format, the order of its calls and of
    its window's destruction (unloadhost/UnloadHost.cpp names them), the dialog the user has
    open at the time, and whether audio still plays until the host ends the plug-in.
*/
struct UnloadCase
{
    HostedPlugin::Format format;
    std::string order, dialog;
    bool playing;
};

const char* formatName (HostedPlugin::Format format) { return format == HostedPlugin::Format::vst3 ? "vst3" : "vst2"; }

std::vector<UnloadCase> everyCase()
{
    const std::vector<std::pair<HostedPlugin::Format, std::vector<std::string>>> orders {
        { HostedPlugin::Format::vst2, { "editclose", "close", "window-editclose", "window-close", "editclose-twice" } },
        { HostedPlugin::Format::vst3, { "removed", "terminate", "release-attached", "window-removed" } }
    };
    const char* dialogs[] = { "none", "settings", "report-chooser", "export", "import", "message", "report" };
    std::vector<UnloadCase> cases;

    for (const auto& [format, formatOrders] : orders)
        for (const auto& order : formatOrders)
            for (const auto* dialog : dialogs)
                for (const auto playing : { true, false })
                    cases.push_back ({ format, order, dialog, playing });

    return cases;
}

// Each cell ends the plug-in this often, each time in a new load of its binary; a sanitizer
// build takes fewer (QVN_UNLOAD_RUNS), as a run there costs ten times as much.
int runsPerCase()
{
    const auto* runs = std::getenv ("QVN_UNLOAD_RUNS");
    return runs != nullptr && std::atoi (runs) > 0 ? std::atoi (runs) : 20;
}

/** How many runs the host reported ended. */
int countRuns (const juce::String& output) { return ChildHost::countSteps (output, "run ", " ended"); }

/** Runs the host to its end. One that reports no further run while a run waits for a few states
    in turn, each as long as a state may take to come, has hung.
*/
ChildHost::Run runHost (const UnloadCase& c, int runs, const juce::File& outputFile)
{
    const auto binary = BuiltPlugin::getPath (c.format);
    const auto binaryPath = (c.format == HostedPlugin::Format::vst3 ? binary.getChildFile ("Contents/x86_64-linux/" + binary.getFileNameWithoutExtension() + ".so") : binary).getFullPathName();
    const juce::String runText (runs);
    const std::string audio (c.playing ? "playing" : "stopped");
    char* const arguments[] = { const_cast<char*> (QVN_UNLOAD_HOST_PATH), const_cast<char*> (formatName (c.format)), const_cast<char*> (binaryPath.toRawUTF8()), const_cast<char*> (c.order.c_str()), const_cast<char*> (c.dialog.c_str()), const_cast<char*> (audio.c_str()), const_cast<char*> (runText.toRawUTF8()), nullptr };
    return ChildHost::awaitEnd (ChildHost::start (QVN_UNLOAD_HOST_PATH, arguments, outputFile), outputFile, countRuns, 3 * stateTimeLimit);
}

void PrintTo (const UnloadCase& c, std::ostream* stream)
{
    *stream << formatName (c.format) << ", " << c.order << ", " << c.dialog << ", " << (c.playing ? "playing" : "stopped");
}

std::string caseName (const testing::TestParamInfo<UnloadCase>& info)
{
    const auto& c = info.param;
    const auto part = [] (const std::string& text)
    { return juce::String (text).removeCharacters ("-").toStdString(); };
    return std::string (formatName (c.format)) + "_" + part (c.order) + "_" + part (c.dialog) + (c.playing ? "_playing" : "_stopped");
}

class UnloadFamily : public testing::TestWithParam<UnloadCase>
{
protected:
    void SetUp() override
    {
        // The help button then opens a box that says what is wrong with the file.
        const auto maker = home.getMakerFolder();
        ASSERT_TRUE (maker.createDirectory());
        ASSERT_TRUE (maker.getChildFile ("QVN Corvanta KVO_help.json").replaceWithText ("{ \"broken\": "));
        // The report's view then cannot be written, and a box says so.
        ASSERT_TRUE (maker.getChildFile ("Corvanta/Corvanta Report.html").createDirectory());
    }

    TemporaryHome home;
    // JUCE then draws its own file choosers, in the plug-in's process.
    const NoDesktopDialogTool noTool { home.getFolder().getChildFile ("empty-bin") };
};

/** However a host ends the editor and the plug-in, with whatever dialog of the editor's open,
    the host survives: Xlib's default handler, which it keeps, never meets a failed request of
    the plug-in's, nothing of the plug-in's runs on what has gone, and once the binary is
    unloaded no window of the plug-in's is left on the screen and no thread of its in the
    process. Every run loads the binary anew.
*/
TEST_P (UnloadFamily, LeavesAPlainHostAliveEveryTime)
{
    Watchdog watchdog (std::chrono::seconds (1500));
    const auto runs = runsPerCase();
    const auto run = runHost (GetParam(), runs, home.getFolder().getChildFile ("host.txt"));
    const auto cleanEnd = run.ended && WIFEXITED (run.status) && WEXITSTATUS (run.status) == 0;

    EXPECT_TRUE (cleanEnd) << ChildHost::describeEnd (run.ended, run.status) << " after " << countRuns (run.output) << " of " << runs << " runs\n"
                           << run.output.getLastCharacters (4000);
    EXPECT_EQ (countRuns (run.output), runs);
    EXPECT_FALSE (run.output.contains ("Sanitizer") || run.output.contains ("runtime error")) << run.output.getLastCharacters (4000);
}

INSTANTIATE_TEST_SUITE_P (OrdersDialogsAndAudio, UnloadFamily, testing::ValuesIn (everyCase()), caseName);
} // namespace unload_family
