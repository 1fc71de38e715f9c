/*
 * Checks that the weighted loudness of a flat response equals its gain, and that the frequency
 * grid and weighting curve have their expected end points.
 */
#include "dsp/pickup/WeightedLoudness.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (WeightedLoudness, AFlatResponseMeasuresOne)
{
    WeightedLoudness loudness;
    EXPECT_NEAR (loudness.frequencies.front(), 20.0, 1e-12);
    EXPECT_NEAR (loudness.frequencies.back(), 20480.0, 1e-9);

    std::array<std::complex<double>, WeightedLoudness::count> flat;
    flat.fill (1.0);
    EXPECT_NEAR (loudness.measure (flat), 1.0, 1e-15);
    // Magnitude 0.5 with a phase of one radian: phase must not affect the result.
    flat.fill (std::polar (0.5, 1.0));
    EXPECT_NEAR (loudness.measure (flat), 0.5, 1e-15);

    // The weighting curve: a 38 Hz high pass and +4 dB above 1.5 kHz.
    EXPECT_NEAR (20.0 * std::log10 (loudnessWeighting (15000.0)), 4.0, 0.1);
    EXPECT_LT (loudnessWeighting (20.0), 0.3);
}
