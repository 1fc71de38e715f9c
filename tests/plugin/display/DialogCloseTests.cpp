#include "BuiltPlugin.h"
#include "ChildHost.h"
#include "common/DesktopWindows.h"
#include "common/TemporaryHome.h"
#include "common/Watchdog.h"

#include <sys/wait.h>

// Named: the folder's sources compile together, and others have helpers of the same names.
namespace dialog_close
{
/** A VST2 host (closehost/DialogCloseHost.cpp) that keeps Xlib's default error handler closes
    the editor with a dialog open, in one order of effEditClose and its window's destruction.
*/
struct CloseCase
{
    const char* dialog; // none, settings, report, message
    const char* order; // editor-first, window-first
};

constexpr int closes = 20;

// A host that reports no further close for this long has hung: it is killed and fails.
constexpr std::chrono::milliseconds hostQuietLimit { 120000 };

// The whole test's bound, within CTest's time-out for the sanitizer folders.
constexpr std::chrono::seconds testBound { 1200 };

/** How many closes the host reported before it ended. */
int countCloses (const juce::String& output) { return ChildHost::countSteps (output, "closed "); }

ChildHost::Run runHost (const CloseCase& closeCase, const juce::File& outputFile)
{
    const auto plugin = BuiltPlugin::getPath (HostedPlugin::Format::vst2).getFullPathName();
    const juce::String closeCount (closes);
    char* const arguments[] = { const_cast<char*> (QVN_DIALOG_CLOSE_HOST_PATH), const_cast<char*> (plugin.toRawUTF8()), const_cast<char*> (closeCase.dialog), const_cast<char*> (closeCase.order), const_cast<char*> (closeCount.toRawUTF8()), nullptr };
    return ChildHost::awaitEnd (ChildHost::start (QVN_DIALOG_CLOSE_HOST_PATH, arguments, outputFile), outputFile, countCloses, hostQuietLimit);
}

juce::String describe (const ChildHost::Run& run) { return ChildHost::describeEnd (run.ended, run.status); }

void PrintTo (const CloseCase& closeCase, std::ostream* stream)
{
    *stream << closeCase.dialog << ", " << closeCase.order;
}

std::string caseName (const testing::TestParamInfo<CloseCase>& info)
{
    return juce::String (info.param.dialog).replaceCharacter ('-', '_').toStdString() + "_" + juce::String (info.param.order).replaceCharacter ('-', '_').toStdString();
}

class Vst2EditorClose : public testing::TestWithParam<CloseCase>
{
protected:
    TemporaryHome home;
};

/** A host may close the editor while one of its dialogs holds it modal, and destroy its window
    just after effEditClose or just before. The editor and its dialog then go with effEditClose,
    while the editor's window is still there or once it has gone: no request of the plug-in's
    fails on it, so Xlib's default handler never ends the host, no dialog is left on the screen,
    and the host closes the editor twenty times.
*/
TEST_P (Vst2EditorClose, LeavesAHostWithXlibsDefaultHandlerAliveTwentyTimes)
{
    const Watchdog watchdog (testBound);
    const auto& closeCase = GetParam();

    // JUCE then draws its own save dialog, in the plug-in's process.
    const NoDesktopDialogTool noTool (home.getFolder().getChildFile ("empty-bin"));

    // The help button then opens a box that says what is wrong with the file.
    const auto helpFile = home.getMakerFolder().getChildFile ("QVN Corvanta KVO_help.json");
    ASSERT_TRUE (helpFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (helpFile.replaceWithText ("{ \"broken\": "));

    const auto run = runHost (closeCase, home.getFolder().getChildFile ("host.txt"));
    const auto cleanEnd = run.ended && WIFEXITED (run.status) && WEXITSTATUS (run.status) == 0;

    EXPECT_TRUE (cleanEnd) << describe (run) << " after " << countCloses (run.output) << " of " << closes << " closes\n"
                           << run.output.getLastCharacters (4000);
    EXPECT_EQ (countCloses (run.output), closes);
    EXPECT_FALSE (run.output.contains ("Sanitizer") || run.output.contains ("runtime error")) << run.output.getLastCharacters (4000);
}

INSTANTIATE_TEST_SUITE_P (DialogsAndOrders,
                          Vst2EditorClose,
                          testing::Values (CloseCase { "none", "editor-first" },
                                           CloseCase { "none", "window-first" },
                                           CloseCase { "settings", "editor-first" },
                                           CloseCase { "settings", "window-first" },
                                           CloseCase { "report", "editor-first" },
                                           CloseCase { "report", "window-first" },
                                           CloseCase { "message", "editor-first" },
                                           CloseCase { "message", "window-first" }),
                          caseName);
} // namespace dialog_close
