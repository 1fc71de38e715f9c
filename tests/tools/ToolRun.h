#pragma once

#include <juce_core/juce_core.h>

/** Runs a built tool with a folder argument and any further ones; its exit code, or -1 when it
    did not end in time.
*/
inline int runTool (const char* path, const juce::File& folder, int timeoutMs = 60000, const juce::StringArray& moreArguments = {})
{
    juce::ChildProcess process;
    juce::StringArray arguments { path, folder.getFullPathName() };
    arguments.addArray (moreArguments);

    if (! process.start (arguments, 0))
        return -1;

    if (! process.waitForProcessToFinish (timeoutMs))
    {
        process.kill();
        return -1;
    }

    return (int) process.getExitCode();
}
