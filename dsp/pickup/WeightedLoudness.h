#pragma once

#include <array>
#include <complex>

/** The loudness weighting that levels the pickup responses: 31 frequencies from 20 Hz to
    20480 Hz, logarithmic, weighted by 1/f times a fixed weighting curve squared.
*/
struct WeightedLoudness
{
    static constexpr int count = 31;

    WeightedLoudness();

    /** sqrt of the trapezoidal integral of |H|^2 x weight over frequency, in units of the
        reference (the same for H = 1). */
    double measure (const std::array<std::complex<double>, count>& response) const noexcept;

    std::array<double, count> frequencies {}, weights {};
    double reference = 1.0;
};

/** The weighting curve's magnitude at a frequency in Hz: a 38 Hz high pass and a +4 dB shelf
    above 1.5 kHz, taken at 192 kHz. */
double loudnessWeighting (double frequencyHz) noexcept;
