#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

/** A host program of the tests', run as a child process with its output into a file. */
namespace ChildHost
{
/** Starts the program with the arguments (the first its own path); -1 when it could not. */
inline pid_t start (const char* program, char* const arguments[], const juce::File& outputFile)
{
    // Made before the fork: the child only redirects its output and execs.
    const auto outputPath = outputFile.getFullPathName();
    const auto* outputName = outputPath.toRawUTF8();
    const auto pid = fork();

    if (pid == 0)
    {
        // A host left over by a test process that ended early goes with it.
        prctl (PR_SET_PDEATHSIG, SIGKILL);
        const auto output = open (outputName, O_WRONLY | O_CREAT | O_TRUNC, 0644);

        if (output < 0 || dup2 (output, 1) < 0 || dup2 (output, 2) < 0)
            _exit (126);

        execve (program, arguments, environ);
        _exit (127);
    }

    return pid;
}

/** How a child host ended, and what it printed. */
struct Run
{
    bool ended = false;
    int status = 0;
    juce::String output;
};

/** Counts the lines "prefix 1", "prefix 2" and on that a host printed, one after the other. */
inline int countSteps (const juce::String& output, const juce::String& prefix, const juce::String& suffix = {})
{
    int count = 0;

    while (output.contains (prefix + juce::String (count + 1) + suffix + "\n"))
        ++count;

    return count;
}

/** Waits for the child to end. One that reports no further step (stepsIn counts them in its
    output) for quietLimit has hung: it is killed and counts as not ended. Only a quiet spell
    counts, never the whole run, which a sanitizer build on a loaded machine stretches to
    minutes while every step still comes.
*/
inline Run awaitEnd (pid_t pid, const juce::File& outputFile, const std::function<int (const juce::String&)>& stepsIn, std::chrono::milliseconds quietLimit)
{
    Run run;

    if (pid < 0)
        return run;

    auto lastStep = std::chrono::steady_clock::now();
    auto stepsSeen = 0;

    while (! run.ended && std::chrono::steady_clock::now() - lastStep < quietLimit)
    {
        if (waitpid (pid, &run.status, WNOHANG) == pid)
        {
            run.ended = true;
        }
        else
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (20));

            if (const auto seen = stepsIn (outputFile.loadFileAsString()); seen > stepsSeen)
            {
                stepsSeen = seen;
                lastStep = std::chrono::steady_clock::now();
            }
        }
    }

    if (! run.ended)
    {
        kill (pid, SIGKILL);
        waitpid (pid, &run.status, 0);
    }

    run.output = outputFile.loadFileAsString();
    return run;
}

/** How a host ended, in words. */
inline juce::String describeEnd (bool ended, int status)
{
    if (! ended)
        return "hung, killed";

    if (WIFSIGNALED (status))
        return "ended by signal " + juce::String (WTERMSIG (status));

    return "exit code " + juce::String (WEXITSTATUS (status));
}
} // namespace ChildHost
