#pragma once

#include <juce_graphics/juce_graphics.h>

/** Channel-wise a + b, each of red, green and blue limited to 255; the alphas add as
    fractions limited to 1. The custom look derives the shades of a button body with it.
*/
juce::Colour addSaturated (juce::Colour a, juce::Colour b) noexcept;

/** Channel-wise a - b, each of red, green and blue limited to 0; the alphas subtract as
    fractions limited to 0.
*/
juce::Colour subtractSaturated (juce::Colour a, juce::Colour b) noexcept;
