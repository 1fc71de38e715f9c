#pragma once

#include <juce_core/juce_core.h>

/** Runs a built tool with one folder argument; its exit code, or -1 when it did not end within a minute. */
inline int runTool (const char* path, const juce::File& folder)
{
    juce::ChildProcess process;

    if (! process.start (juce::StringArray { path, folder.getFullPathName() }, 0))
        return -1;

    if (! process.waitForProcessToFinish (60000))
    {
        process.kill();
        return -1;
    }

    return (int) process.getExitCode();
}
