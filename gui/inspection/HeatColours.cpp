/*
 * Lightens a colour by cutting each channel's distance to 255 to two thirds: 0 becomes 85, 255
 * stays.
 */
#include "gui/inspection/HeatColours.h"

namespace HeatColours
{
juce::Colour lightened (juce::Colour colour) noexcept
{
    const auto lighten = [] (juce::uint8 v)
    { return (juce::uint8) (255.0 - (255.0 - (double) v) * 2.0 / 3.0); };

    return juce::Colour (lighten (colour.getRed()), lighten (colour.getGreen()), lighten (colour.getBlue()), colour.getAlpha());
}
} // namespace HeatColours
