#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Hands links and mail to the system's browser or mail client through the desktop's opener,
    which leaves no process behind. Every address is a juce::URL built from parameters, never
    pasted text.

    A test puts an opener of its own in place for its scope, so that no program is started.
    Message thread only.
*/
class UrlLauncher
{
public:
    using Opener = std::function<bool (const juce::URL&)>;

    /** False when the system could not open it. */
    static bool open (const juce::URL&);

    /** While it lives, open hands every URL to the opener instead of the system. */
    class ScopedOpener
    {
    public:
        explicit ScopedOpener (Opener opener);
        ~ScopedOpener();

    private:
        Opener previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedOpener)
    };
};
