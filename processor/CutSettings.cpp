/*
 * Picks a side's groove dimensions from fixed values by its presets. A preset of 1 selects the
 * deep groove or the fixed pitch, and any other number reads as normal or variable.
 */
#include "processor/CutSettings.h"

double cutLandMetres (const CutSettings& settings)
{
    const auto deep = settings.grooveWidthPreset == 1;

    if (settings.imperialDistances)
        return deep ? 2.54e-5 : 1.27e-5;

    return deep ? 2.5e-5 : 1.25e-5;
}

double cutGrooveWidthMetres (const CutSettings& settings)
{
    const auto deep = settings.grooveWidthPreset == 1;

    if (settings.imperialDistances)
        return deep ? 7.62e-5 : 5.08e-5;

    return deep ? 7.5e-5 : 6.5e-5;
}

double fixedPitchLinesPerMm (const CutSettings& settings)
{
    return settings.grooveWidthPreset == 1 ? 6.0 : 7.0;
}

bool isFixedPitch (const CutSettings& settings)
{
    return settings.pitchModePreset == 1;
}
