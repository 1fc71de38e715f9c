#pragma once

/** The cut choices that set a side's groove dimensions, read together. */
struct CutSettings
{
    int grooveWidthPreset = 0; // 0 Normal, 1 Deep
    int pitchModePreset = 0; // 0 Variable Pitch, 1 Fixed Pitch
    bool imperialDistances = false;
};
