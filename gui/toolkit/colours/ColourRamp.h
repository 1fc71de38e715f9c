#pragma once

#include <juce_graphics/juce_graphics.h>

/** Maps a value to a colour: the low colour up to low1, a blend up to high1, the middle
    colour from there to low2, a blend up to high2 and the high colour above.

    The colours are ARGB numbers rather than juce::Colour objects, so that a ramp can be a
    constant that is complete before any static initialisation runs.
*/
struct ColourRamp
{
    constexpr ColourRamp (float lowStart, float lowEnd, float highStart, float highEnd, juce::uint32 lowColour, juce::uint32 middleColour, juce::uint32 highColour) noexcept
        : low1 (lowStart)
        , high1 (lowEnd)
        , middle ((lowEnd + highStart) * 0.5f)
        , low2 (highStart)
        , high2 (highEnd)
        , colour0 (lowColour)
        , colour1 (middleColour)
        , colour2 (highColour)
    {
    }

    juce::Colour colourAt (float value) const noexcept;

    float low1, high1;
    float middle; // stored for completeness; nothing reads it
    float low2, high2;
    juce::uint32 colour0, colour1, colour2;
};
