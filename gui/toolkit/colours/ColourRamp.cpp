/*
 * Picks a segment by testing the thresholds in rising order, so neither blend can divide by zero.
 */
#include "gui/toolkit/colours/ColourRamp.h"

juce::Colour ColourRamp::colourAt (float value) const noexcept
{
    const juce::Colour c0 (colour0), c1 (colour1), c2 (colour2);

    if (value <= low1)
        return c0;

    if (value < high1)
        return c0.interpolatedWith (c1, (value - low1) / (high1 - low1));

    if (value <= low2)
        return c1;

    // With rampDarkToOrange, 0.3 lies halfway from nearBlack to orange.
    if (value <= high2)
        return c1.interpolatedWith (c2, (value - low2) / (high2 - low2));

    return c2;
}
