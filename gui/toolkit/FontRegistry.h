#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The process-wide set of the toolkit's typefaces.

    Made on first use; the last processor of the process releases it. The pointer is guarded
    by the font lock.
*/
class FontRegistry
{
public:
    static constexpr int numTypefaces = 10;

    FontRegistry();
    ~FontRegistry();

    /** The registry of the process, made when there is none. */
    static FontRegistry& getShared();

    /** True while the process holds a registry. */
    static bool hasShared();

    /** Deletes the registry of the process, if any; a later getShared makes a new one. */
    static void releaseShared();

    static juce::CriticalSection& getLock();

private:
    std::array<juce::Typeface::Ptr, numTypefaces> typefaces;

    JUCE_DECLARE_NON_COPYABLE (FontRegistry)
};
