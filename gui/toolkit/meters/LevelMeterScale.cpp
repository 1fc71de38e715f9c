/*
 * Draws the decibel scale in two passes over the range inherited from ScalableView. Short lines
 * are counted down from the maximum, while labels with longer lines are placed by their own
 * decibel value, so the two coincide when the maximum is a whole number.
 */
#include "gui/toolkit/meters/LevelMeterScale.h"

#include "gui/toolkit/fonts/FontRegistry.h"

#include <cmath>

LevelMeterScale::LevelMeterScale()
{
    // The margins take the scale at construction: 10 pixels.
    setLayoutValues (0.0f, 10.0f * scale, 0.0f, 10.0f * scale);
    setRange (-36.0f, 6.0f);
}

void LevelMeterScale::setLabelInterval (int n)
{
    // The lower limit of 1 also keeps the remainder in paint from dividing by zero.
    labelInterval = juce::jmax (1, n);
}

void LevelMeterScale::paint (juce::Graphics& g)
{
    // An empty or reversed range has no decibel to place.
    if (! isVisible() || ! (span > 0.0f))
        return;

    const auto s = scale;
    const auto width = (float) getWidth();
    const auto pixelsPerDecibel = contentArea.getHeight() / span;
    // These are exact comparisons: a minimum of -60.5 still gets a line every decibel.
    const auto longRange = minimum == -52.0f || minimum == -60.0f || minimum == -70.0f || minimum == -80.0f;
    const auto step = longRange ? 2 : 1;

    // The short lines count down from the top edge.
    g.setColour (lineColour.withMultipliedBrightness (0.3f));

    for (int i = 0; i < (int) span; i += step)
    {
        const auto y = (int) ((float) i * pixelsPerDecibel + 0.5f + marginTop);
        g.drawRect (juce::Rectangle<float> (width - 2.0f * s, (float) y, 2.0f * s, 1.0f * s), 1.0f);
    }

    g.setFont (FontRegistry::getSemiboldFont (14.0f * s));
    const auto textRight = getWidth() - (int) (8.0f * s + 0.5f);
    const auto baselineOffset = (int) (4.0f * s + 0.5f);

    // Rounding outwards can include a decibel just past a fractional end: a minimum of -30.1
    // starts the loop at -31. Negative multiples also leave remainder 0, so -36 is labelled at an
    // interval of 3.
    for (auto i = (int) std::floor (minimum); i <= (int) std::ceil (maximum); ++i)
    {
        if (i % labelInterval != 0)
            continue;

        // With maximum 6, marginTop 10 and 10 pixels per decibel, 0 dB lands at 10 + 0.5 + 60, cut
        // to 70, the same row as the sixth short line.
        const auto y = (int) (marginTop - ((float) i * pixelsPerDecibel - 0.5f) + maximum * pixelsPerDecibel);

        g.setColour (lineColour);
        g.drawSingleLineText (juce::String (i), textRight, y + baselineOffset, juce::Justification::right);
        g.setColour (lineColour.withMultipliedBrightness (0.9f));
        g.drawRect (juce::Rectangle<float> (width - 3.0f * s, (float) y, 3.0f * s, 1.0f * s), 1.0f);
    }
}
