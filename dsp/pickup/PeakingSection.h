#pragma once

#include "dsp/filters/FilterDesign.h"

/** A peaking section that leaves the signal alone where its centre lies at or above half the
    rate: the playback responses lose a resonance beyond their band, not the whole signal. */
inline MonoBiquad peakingSection (double normalisedFrequency, double q, double gain) noexcept
{
    return normalisedFrequency < 0.5 ? peakFilter (normalisedFrequency, q, gain) : MonoBiquad {};
}
