/*
 * Paints a faint tick at each whole decibel of the range, then brighter ticks with numbers at the
 * values getLabels() gives for the current mode. The faint ticks come first so that the labelled
 * ones cover them. Both passes use MeterDrawing::levelToY, so they line up with a meter only if
 * its range and content area agree.
 */
#include "gui/toolkit/meters/views/LoudnessScale.h"

#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/meters/views/MeterDrawing.h"

#include <cmath>

LoudnessScale::LoudnessScale()
{
    setRange (-30.0f, 0.0f);
}

juce::Array<int> LoudnessScale::getLabels (int setMode, bool isRelative)
{
    // This comes first because the mode indexes the tables below.
    if (setMode < 0 || setMode > 6)
        setMode = 0;

    if (isRelative)
    {
        static const juce::Array<int> relativeSets[] = {
            { 9, 6, 3, 0, -3, -6, -9, -12, -15, -18 },
            { 12, 9, 6, 3, 0, -3, -6, -9, -12, -18, -21, -24 },
            { 15, 12, 9, 6, 3, 0, -3, -6, -9, -12, -20, -30 },
            { 18, 12, 6, 3, 0, -3, -6, -12, -18, -24, -30, -40 },
            { 24, 18, 12, 6, 3, 0, -3, -6, -12, -20, -30, -40 },
            { 9, 6, 3, 0, -3, -6, -9, -12, -15, -18 },
            { 18, 12, 6, 0, -6, -12, -18, -24, -30, -36 },
        };

        return relativeSets[setMode];
    }

    juce::Array<int> labels;

    // The last two sets end with a value no range reaches.
    if (setMode == 5)
    {
        for (int value = -14; value >= -40; value -= 2)
            labels.add (value);

        labels.add (1000);
        return labels;
    }

    if (setMode == 6)
    {
        for (int value = -5; value >= -55; value -= 5)
            labels.add (value);

        labels.add (1000);
        return labels;
    }

    // Only modes 0 to 4 come this far, so five sets are enough.
    static const juce::Array<int> absoluteSets[] = {
        { 0, -3, -6, -9, -12, -16, -18, -21, -24, -27, -30 },
        { 0, -3, -6, -9, -12, -16, -18, -21, -24, -27, -30, -40 },
        { 0, -3, -6, -9, -12, -16, -18, -21, -24, -30, -40, -50 },
        { 0, -3, -6, -9, -12, -18, -24, -30, -36, -42, -50, -60 },
        { 0, -6, -12, -18, -24, -30, -36, -42, -48, -54, -60, -70 },
    };

    return absoluteSets[setMode];
}

void LoudnessScale::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();

    g.setColour (lineColour.withMultipliedBrightness (0.3f));

    // Starts at the first whole decibel inside the range: a minimum of -30.5 starts at -30.
    for (auto decibels = std::ceil (minimum); decibels <= maximum; decibels += 1.0f)
        g.fillRect (juce::Rectangle<float> (width - 3.0f, MeterDrawing::levelToY (*this, decibels), 3.0f, 1.0f));

    g.setColour (lineColour);
    g.setFont (FontRegistry::getRegularFont (14.0f * scale));

    for (const auto value : getLabels (mode, relative))
    {
        // The sets are fixed while the range is not: with -30 to 0, the -40 of set 1 is passed
        // over.
        if ((float) value < minimum || (float) value > maximum)
            continue;

        const auto y = MeterDrawing::levelToY (*this, (float) value);
        g.fillRect (juce::Rectangle<float> (width - 3.0f, y, 3.0f, 1.0f));
        // The text ends 8 pixels from the right edge, clear of the 3 pixel tick; the lower
        // baseline sets the digits beside the tick, not above it.
        g.drawSingleLineText (juce::String (value), getWidth() - 8, (int) (y + 4.0f * scale), juce::Justification::right);
    }
}
