/*
 * Stateless colour and fill steps: the rectangle fill sets its own colour or gradient in the
 * context, while the pie is filled with whatever the caller set before.
 */
#include "gui/toolkit/looks/LookDrawing.h"

#include <cmath>

namespace LookDrawing
{
juce::Colour alphaTimes (juce::Colour colour, float factor) noexcept
{
    // An alpha of 255 times 0.3f is just over 76.5 in double and gives 77; float would round the
    // product to 76.5 and give 76.
    const auto alpha = std::nearbyint ((double) colour.getAlpha() * (double) factor);
    return colour.withAlpha ((juce::uint8) juce::jlimit (0.0, 255.0, alpha));
}

void fillShadedRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, juce::Colour top, juce::Colour bottom)
{
    area.setSize (juce::jmax (0.0f, area.getWidth()), juce::jmax (0.0f, area.getHeight()));

    if (top == bottom)
        g.setColour (top);
    else
        g.setGradientFill (juce::ColourGradient::vertical (top, area.getY(), bottom, area.getBottom()));

    g.fillRoundedRectangle (area, cornerSize);
}

void fillPie (juce::Graphics& g, juce::Rectangle<float> box, float fromDegrees, float toDegrees, float innerProportion)
{
    constexpr auto radiansPerDegree = 0.017453292f;

    juce::Path pie;
    pie.addPieSegment (box, fromDegrees * radiansPerDegree, toDegrees * radiansPerDegree, innerProportion);
    g.fillPath (pie);
}
} // namespace LookDrawing
