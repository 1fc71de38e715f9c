#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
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
