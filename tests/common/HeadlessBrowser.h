#pragma once

#include <juce_core/juce_core.h>

/** Debian's Chromium, run headless on a local page: tools/setup.sh installs it.

    Each run has a fresh profile, no sandbox (tests run as root), no GPU and no background
    traffic, and every host name resolves to nothing: a page's outside links (web fonts)
    fail at once and nothing leaves the machine. A run that outlasts its time limit is ended.
*/
namespace HeadlessBrowser
{
/** The browser program on PATH, or a File that does not exist. */
juce::File find();

struct Result
{
    bool finished = false; // ran and ended by itself
    int exitCode = -1;
    juce::String output; // standard output
};

/** The page's document as the browser built it, after its scripts (if any) ran. */
Result dumpDom (const juce::File& page, int timeLimitMs = 120000);

/** A picture of the page at a window size, as PNG. */
Result screenshot (const juce::File& page, const juce::File& png, int width, int height, int timeLimitMs = 120000);
} // namespace HeadlessBrowser
