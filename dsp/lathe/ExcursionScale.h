#pragma once

/** What scales the programme into the lathe's groove excursion: the level that is cut at the
    reference peak velocity, and separate gains for the mid and side signals. */
struct ExcursionScale
{
    double referenceGain = 1.0; // linear gain of the reference level
    double referencePeakVelocity = 0.07; // m/s cut at the reference level
    double midGain = 1.0;
    double sideGain = 1.0;
};
