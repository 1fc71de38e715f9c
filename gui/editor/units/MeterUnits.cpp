/*
 * Turns the processor's metres into marker positions, which stay in µm, and into shown numbers,
 * which follow the unit settings.
 */
#include "gui/editor/units/MeterUnits.h"

double MeterUnits::grooveWidthPosition (double halfWidthMetres) noexcept
{
    return -2.0 * halfWidthMetres * 1000000.0;
}

double MeterUnits::grooveWidthShown (double halfWidthMetres) const noexcept
{
    return imperial ? metresToMil (-2.0 * halfWidthMetres) : grooveWidthPosition (halfWidthMetres);
}

double MeterUnits::groovePitchPosition (double pitchMetres) noexcept
{
    return pitchMetres * 1000000.0;
}

double MeterUnits::groovePitchShown (double pitchMetres) const noexcept
{
    if (pitchDisplay == PitchDisplay::distance)
        return imperial ? metresToMil (pitchMetres) : groovePitchPosition (pitchMetres);

    if (pitchMetres == 0.0)
        return noPitchLines;

    // A pitch of 100 µm gives 10 lines per mm, or 254 per inch, returned as 2.54.
    return imperial ? (1.0 / metresToInches (pitchMetres)) / 100.0 : 1.0 / (pitchMetres * 1000.0);
}
