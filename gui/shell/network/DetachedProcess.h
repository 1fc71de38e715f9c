#pragma once

#include <juce_core/juce_core.h>

/** Starts a program that the caller never has to wait for, such as the desktop's opener of
    files and links. The program runs as a grandchild: the child between them ends at once
    and is reaped here, so the program is adopted by the system and no process is left for
    the host to reap when it ends. Its input and output go to /dev/null, and no shell reads
    the arguments.
*/
class DetachedProcess
{
public:
    /** The program (looked up on PATH) and its arguments; false when it could not be
        started. Returns once the program runs, or has failed to.
    */
    static bool start (const juce::StringArray& command);
};
