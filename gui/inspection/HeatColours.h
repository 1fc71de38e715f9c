#pragma once

#include <juce_graphics/juce_graphics.h>

/** Colour steps that the heat-map legend and the waveform colouring share. */
namespace HeatColours
{
/** Each of red, green and blue moved two thirds of the way to white
    (int (255 - (255 - v) x 2/3)), alpha kept: the colour of values inside the normal range.
*/
juce::Colour lightened (juce::Colour colour) noexcept;
} // namespace HeatColours
