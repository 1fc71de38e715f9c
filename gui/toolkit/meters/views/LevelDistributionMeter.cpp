/*
 * Keeps one share per whole decibel in a fixed array and draws each as a horizontal bar centred on
 * its level's height. setShare only stores, getBar works out the geometry from the current range
 * and size, and paint clips the result to the content area.
 */
#include "gui/toolkit/meters/views/LevelDistributionMeter.h"

#include "gui/toolkit/meters/views/MeterDrawing.h"

#include <cmath>

LevelDistributionMeter::LevelDistributionMeter()
{
    setRange ((float) lowestLevel, (float) highestLevel);
}

void LevelDistributionMeter::setShare (int decibels, float share)
{
    if (decibels < lowestLevel || decibels > highestLevel)
        return;

    // Level -70 goes to entry 0, level 0 to entry 70 and level 20 to entry 90. An infinite share
    // is stored as 0, not limited to 1.
    shares[(size_t) (decibels - lowestLevel)] = std::isfinite (share) ? juce::jlimit (0.0f, 1.0f, share) : 0.0f;
}

float LevelDistributionMeter::getShare (int decibels) const noexcept
{
    if (decibels < lowestLevel || decibels > highestLevel)
        return 0.0f;

    return shares[(size_t) (decibels - lowestLevel)];
}

juce::Rectangle<float> LevelDistributionMeter::getBar (int decibels) const noexcept
{
    const auto share = getShare (decibels);

    // The view's range can be narrower than the stored levels, so levels outside it get no bar.
    if (share <= 0.01f || span <= 0.0f || (float) decibels < minimum || (float) decibels > maximum)
        return {};

    // One decibel high, less a gap, centred on the level's height.
    const auto rowHeight = contentArea.getHeight() / span;
    // At 2 px per decibel a bar is 1.6 px high; the lower limit of 1 px keeps bars visible on
    // small views.
    const auto height = juce::jmax (1.0f, rowHeight * 0.8f);
    const auto length = share * contentArea.getWidth();
    return juce::Rectangle<float> (length, height).withCentre ({ contentArea.getCentreX(), MeterDrawing::levelToY (*this, (float) decibels) });
}

void LevelDistributionMeter::paint (juce::Graphics& g)
{
    g.setColour (barColour);

    for (int decibels = lowestLevel; decibels <= highestLevel; ++decibels)
    {
        // A bar at either end of the range is centred on the edge, so half of it would lie outside
        // the content.
        const auto bar = getBar (decibels).getIntersection (contentArea);

        if (! bar.isEmpty())
            g.fillRect (bar);
    }
}
