/*
 * Measures how loud a frequency response is by integrating its weighted power over a fixed set of
 * frequencies, prepared once in the constructor, and dividing by the same figure for a flat
 * response.
 */
#include "dsp/pickup/WeightedLoudness.h"

#include "dsp/core/Decibels.h"
#include "dsp/filters/FilterDesign.h"

#include <cmath>

namespace
{
constexpr double weightingRate = 192000.0;

template <typename Values>
double trapezoid (const std::array<double, WeightedLoudness::count>& frequencies, const Values& values) noexcept
{
    double sum = 0.0;

    for (int j = 1; j < WeightedLoudness::count; ++j)
        sum += (frequencies[(size_t) j] - frequencies[(size_t) j - 1]) * (values (j) + values (j - 1)) / 2.0;

    return sum;
}
} // namespace

double loudnessWeighting (double frequencyHz) noexcept
{
    // Corners are fractions of the weighting rate: 0.00019808 x 192000 is about 38 Hz.
    static const MonoBiquad highPass = highPass2 (0.00019808003124999998, 0.5);
    static const MonoBiquad shelf = highShelf (0.007832937864583334, 1.0 / std::sqrt (2.0), decibelsToGain (4.0));
    const double fn = frequencyHz / weightingRate;
    return std::abs (highPass.response (fn) * shelf.response (fn));
}

WeightedLoudness::WeightedLoudness()
{
    for (int j = 0; j < count; ++j)
    {
        // The range is a factor of 1024 in 30 steps, so three steps make an octave: j = 3 gives 40
        // Hz.
        const double f = std::exp (std::log (20.0) + (j / 30.0) * (std::log (20480.0) - std::log (20.0)));
        const double w = loudnessWeighting (f);
        frequencies[(size_t) j] = f;
        weights[(size_t) j] = (1.0 / f) * w * w;
    }

    // Must follow the loop, as it integrates the finished weights.
    reference = std::sqrt (trapezoid (frequencies, [this] (int j)
                                      { return weights[(size_t) j]; }));
}

double WeightedLoudness::measure (const std::array<std::complex<double>, count>& response) const noexcept
{
    return std::sqrt (trapezoid (frequencies, [&] (int j)
                                 { return std::norm (response[(size_t) j]) * weights[(size_t) j]; }))
           / reference;
}
