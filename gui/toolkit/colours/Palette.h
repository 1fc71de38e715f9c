#pragma once

#include "gui/toolkit/colours/ColourRamp.h"

/** The named colours every look and widget shares, as ARGB numbers.

    They are constants, not juce::Colour objects: a colour object defined in another file
    may still be zero while this file's static objects are built, so copies made during
    static initialisation would depend on the link order.
*/
namespace Palette
{
inline constexpr juce::uint32 white = 0xffffffff;
inline constexpr juce::uint32 black = 0xff000000;
inline constexpr juce::uint32 darkGrey = 0xff222222;
inline constexpr juce::uint32 grey = 0xff848484;
inline constexpr juce::uint32 lightBlue = 0xff8bb9e7;
inline constexpr juce::uint32 blue = 0xff50bfef;
inline constexpr juce::uint32 orange = 0xfffecb8f;
inline constexpr juce::uint32 pink = 0xfffe8fb5;
inline constexpr juce::uint32 red = 0xffff5f5f;
inline constexpr juce::uint32 lavender = 0xffb98ffe;
inline constexpr juce::uint32 nearBlack = 0xff101010;
inline constexpr juce::uint32 transparent = 0x00000000;

// White with its saturation scaled by 0.7, which leaves white as it is.
inline constexpr juce::uint32 whiteMuted = 0xffffffff;

inline constexpr ColourRamp rampLightBlue { 0.0f, 0.5f, 0.5f, 1.0f, lightBlue, lightBlue, lightBlue };
inline constexpr ColourRamp rampDarkToOrange { 0.0f, 0.2f, 0.2f, 0.4f, nearBlack, nearBlack, orange };
} // namespace Palette
