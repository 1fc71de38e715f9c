#include "BuiltPlugin.h"
#include "ChildHost.h"
#include "common/TemporaryHome.h"
#include "common/Watchdog.h"

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
/** A host (exithost/ExitHost.cpp) that ends its process as the editor has just opened. */
struct ExitCase
{
    HostedPlugin::Format format;
    const char* mode; // "exit" calls exit (0); "xerror" fails a request with Xlib's default handler;
                      // "opening" calls exit (0) before the editor is placed
    int exitCode; // what the host's exit passes on
    int runs;
};

// Runs that have not ended this long after the test started have hung: they are killed and
// count as failures, well before the watchdog's bound.
constexpr juce::uint32 runsLimitMs = 200000;
constexpr int runsAtOnce = 4;

struct HostRun
{
    pid_t pid = -1;
    juce::File output;
    int status = 0;
    bool ended = false;
};

bool spawnHost (const ExitCase& exitCase, int turns, HostRun& run)
{
    const juce::String format (exitCase.format == HostedPlugin::Format::vst3 ? "vst3" : "vst2");
    const auto plugin = BuiltPlugin::getPath (exitCase.format).getFullPathName();
    const juce::String turnText (turns);
    char* const arguments[] = { const_cast<char*> (QVN_EXIT_HOST_PATH), const_cast<char*> (format.toRawUTF8()), const_cast<char*> (plugin.toRawUTF8()), const_cast<char*> (exitCase.mode), const_cast<char*> (turnText.toRawUTF8()), nullptr };
    run.pid = ChildHost::start (QVN_EXIT_HOST_PATH, arguments, run.output);
    return run.pid > 0;
}

/** Waits for the runs from first to last to end; kills those still there at the deadline. */
void awaitRuns (std::vector<HostRun>& runs, int first, int last, juce::uint32 deadline)
{
    for (auto i = first; i < last; ++i)
    {
        auto& run = runs[(size_t) i];

        while (! run.ended && run.pid > 0)
        {
            if (waitpid (run.pid, &run.status, WNOHANG) == run.pid)
                run.ended = true;
            else if (juce::Time::getMillisecondCounter() > deadline)
                break;
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        if (! run.ended && run.pid > 0)
        {
            kill (run.pid, SIGKILL);
            waitpid (run.pid, &run.status, 0);
        }
    }
}

juce::String describe (const HostRun& run) { return ChildHost::describeEnd (run.ended, run.status); }

void PrintTo (const ExitCase& exitCase, std::ostream* stream)
{
    *stream << (exitCase.format == HostedPlugin::Format::vst3 ? "VST3 " : "VST2 ") << exitCase.mode << ", " << exitCase.runs << " runs";
}

std::string caseName (const testing::TestParamInfo<ExitCase>& info)
{
    return std::string (info.param.format == HostedPlugin::Format::vst3 ? "VST3" : "VST2") + (juce::String (info.param.mode) == "exit" ? "Exit" : juce::String (info.param.mode) == "opening" ? "ExitAsItOpens"
                                                                                                                                                                                              : "XError");
}

class HostExit : public testing::TestWithParam<ExitCase>
{
protected:
    TemporaryHome home;
};
} // namespace

/** Whatever threads the editor has started, the host's exit ends the process, cleanly, every
    time: none of them holds it up (a library load under way against the loader's lock) or
    crashes it, and nothing of the editor runs on while the statics go (the sanitizer build
    reports each use after free). The runs differ in how many turns the host's loop takes
    before it ends, from none to three. */
TEST_P (HostExit, EndsTheProcessEveryTime)
{
    const Watchdog watchdog;
    const auto& exitCase = GetParam();
    std::vector<HostRun> runs ((size_t) exitCase.runs);
    const auto deadline = juce::Time::getMillisecondCounter() + runsLimitMs;

    for (int first = 0; first < exitCase.runs; first += runsAtOnce)
    {
        const auto last = std::min (exitCase.runs, first + runsAtOnce);

        for (int i = first; i < last; ++i)
        {
            auto& run = runs[(size_t) i];
            run.output = home.getFolder().getChildFile ("run" + juce::String (i) + ".txt");
            ASSERT_TRUE (spawnHost (exitCase, i % 4, run)) << "run " << i;
        }

        awaitRuns (runs, first, last, deadline);
    }

    for (size_t i = 0; i < runs.size(); ++i)
    {
        const auto& run = runs[i];
        const auto output = run.output.loadFileAsString();
        const auto cleanEnd = run.ended && WIFEXITED (run.status) && WEXITSTATUS (run.status) == exitCase.exitCode;

        EXPECT_TRUE (cleanEnd) << "run " << i << ": " << describe (run) << "\n"
                               << output.getLastCharacters (4000);
        EXPECT_FALSE (output.contains ("Sanitizer") || output.contains ("runtime error")) << "run " << i << ":\n"
                                                                                          << output.getLastCharacters (4000);

        if (juce::String (exitCase.mode) == "xerror")
        {
            EXPECT_TRUE (output.contains ("X Error of failed request")) << "run " << i << ":\n"
                                                                        << output;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostExit, testing::Values (ExitCase { HostedPlugin::Format::vst3, "exit", 0, 20 }, ExitCase { HostedPlugin::Format::vst2, "exit", 0, 20 }, ExitCase { HostedPlugin::Format::vst3, "opening", 0, 8 }, ExitCase { HostedPlugin::Format::vst3, "xerror", 1, 8 }, ExitCase { HostedPlugin::Format::vst2, "xerror", 1, 8 }), caseName);
