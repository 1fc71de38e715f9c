#pragma once

/** The cut choices that set a side's groove dimensions, read together. */
struct CutSettings
{
    int grooveWidthPreset = 0; // 0 Normal, 1 Deep
    int pitchModePreset = 0; // 0 Variable Pitch, 1 Fixed Pitch
    bool imperialDistances = false;
};

/** The undisturbed surface between neighbouring grooves, in metres: whole and half mils in
    imperial mode, not converted metric dimensions.
*/
double cutLandMetres (const CutSettings& settings);
double cutGrooveWidthMetres (const CutSettings& settings);
double fixedPitchLinesPerMm (const CutSettings& settings);
bool isFixedPitch (const CutSettings& settings);
