#pragma once

#include "gui/toolkit/colours/Palette.h"

#include <juce_core/juce_core.h>

/** The colour ramps of the disc statistics' heat map and what the legend and the waveform show
    for each quantity. Lengths in metres, velocities in metres per second.
*/
namespace HeatLegend
{
enum Quantity
{
    excursion = 0,
    width,
    velocity,
    land
};

/** The groove microscope's waveform: one colour throughout. */
inline constexpr ColourRamp grooveWaveformRamp = Palette::rampLightBlue;

/** Narrow below the minimum, normal around the nominal width, wide above the maximum; the
    thresholds fall on 10 micrometre steps (down for the lower, up for the upper ends).
*/
ColourRamp widthRamp (double minimum, double nominal, double maximum);

/** Hot towards the maximum excursion. */
ColourRamp excursionRamp (double maximum);

/** Hot below the minimum land; the normal range starts at least 10 micrometres up. */
ColourRamp landRamp (double minimum);

/** What the legend box and the waveform take for one quantity. */
struct Entry
{
    ColourRamp ramp;
    juce::String highText, normalText, lowText;
    double waveformScale = 1.0; // the waveform holds value / scale
    double waveformOffset = 0.0; // the value at the waveform's bottom edge
};

/** The legend of a quantity with its ramp (velocity always has its fixed one). The velocity
    text is metric whatever the units: the heat map's velocities are not converted.
*/
Entry entryFor (Quantity, const ColourRamp& ramp, bool imperial, double widthOffset);
} // namespace HeatLegend
