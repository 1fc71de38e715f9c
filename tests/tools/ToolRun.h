#pragma once

#include <juce_core/juce_core.h>

/** Runs a built tool with one folder argument; its exit code, or -1 when it did not end in time. */
inline int runTool (const char* path, const juce::File& folder, int timeoutMs = 60000)
{
    juce::ChildProcess process;

    if (! process.start (juce::StringArray { path, folder.getFullPathName() }, 0))
        return -1;

    if (! process.waitForProcessToFinish (timeoutMs))
    {
        process.kill();
        return -1;
    }

    return (int) process.getExitCode();
}
