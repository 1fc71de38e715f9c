#include "dsp/core/Decibels.h"
#include "dsp/pickup/CoilSaturator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace
{

struct Curve
{
    double scale, bias;
};

// The six coils: Hifi, Club and Midfi, left and right.
const Curve curves[] {
    { 1000.0 * M_PI / 0.8, -0.01 },
    { 1000.0 * M_PI / 0.65, 0.0095 },
    { 1000.0 * M_PI / decibelsToGain (9.0), -0.01 },
    { 1000.0 * M_PI / (0.85 * decibelsToGain (9.0)), 0.01 },
    { 1000.0 * M_PI / (0.525 * decibelsToGain (14.0)), -0.01 },
    { 1000.0 * M_PI / (0.725 * decibelsToGain (14.0)), 0.003 },
};
} // namespace

TEST (CoilSaturator, RestingCoilGivesNothingForNothing)
{
    for (const auto& c : curves)
    {
        CoilSaturator coil;
        coil.setCurve (c.scale, c.bias);
        coil.prepare (88200.0);
        coil.rest();

        for (int n = 0; n < 1000; ++n)
            ASSERT_LT (std::abs (coil.process (0.0)), 1e-15) << c.bias;
    }
}

TEST (CoilSaturator, ServoTakesTheOffsetOut)
{
    constexpr double rate = 88200.0;

    for (const auto& c : curves)
    {
        CoilSaturator coil;
        coil.setCurve (c.scale, c.bias);
        coil.prepare (rate);
        coil.rest();

        const double input = 2e-5;
        const double first = coil.process (input);
        double out = first;
        for (int n = 0; n < (int) rate; ++n)
            out = coil.process (input);

        EXPECT_GT (std::abs (first), 0.2 * input);
        EXPECT_LT (std::abs (out), 1e-3 * std::abs (first)) << c.scale;
    }
}

TEST (CoilSaturator, SmallSignalsPassNearlyLinearly)
{
    CoilSaturator coil;
    coil.setCurve (curves[0].scale, curves[0].bias);
    coil.prepare (88200.0);
    coil.rest();

    // Around the rest point the curve's slope is d/dy of k tanh (...) over the scale.
    const double a = 1e-9;
    const double up = coil.process (a);
    coil.rest();
    const double down = coil.process (-a);
    EXPECT_NEAR (up, -down, 1e-3 * std::abs (up));
    EXPECT_GT (up, 0.0);
}

// Over a block the operating points ride in a register, two coils side by side: the samples,
// past the knee both ways, and the servos' states must be those of sample by sample, for every
// coil in either lane, on SSE2 and on the widest vectors.
TEST (CoilSaturator, PairedBlocksSaturateWhatSingleSamplesSaturate)
{
    constexpr int samples = 4000;
    constexpr size_t coils = std::size (curves);

    for (size_t c = 0; c < 2 * coils; ++c)
    {
        CoilSaturator single[2], paired[2];

        if (c >= coils)
            paired[0].useNarrowVectors();

        for (size_t lane = 0; lane < 2; ++lane)
        {
            for (auto* coil : { &single[lane], &paired[lane] })
            {
                const auto& curve = curves[(c + lane) % coils];
                coil->setCurve (curve.scale, curve.bias);
                coil->prepare (192000.0);
                coil->rest();
            }
        }

        // Far past the knee at the peaks.
        const auto input = [] (int n, size_t lane)
        { return 4e-3 * std::sin (2.0 * M_PI * n / (500.0 + 130.0 * (double) lane)); };
        std::vector<StereoFrame> frames (samples);

        for (int n = 0; n < samples; ++n)
            frames[(size_t) n] = { input (n, 0), input (n, 1) };

        for (int n = 0; n < samples; n += 100)
            CoilSaturator::process (paired[0], paired[1], frames.data() + n, 100);

        for (int n = 0; n < samples; ++n)
        {
            ASSERT_EQ (frames[(size_t) n].left, single[0].process (input (n, 0))) << c << " " << n;
            ASSERT_EQ (frames[(size_t) n].right, single[1].process (input (n, 1))) << c << " " << n;
        }

        EXPECT_EQ (paired[0].getOperatingPoint(), single[0].getOperatingPoint());
        EXPECT_EQ (paired[1].getOperatingPoint(), single[1].getOperatingPoint());
    }
}

// A burst far beyond any groove throws the operating point far up, and the servo's pull back
// overshoots below the parabola's vertex; a NaN sample poisons it outright. Either way the coil
// must go on giving finite samples and, within seconds, what an undisturbed coil gives.
TEST (CoilSaturator, ServoSurvivesABurstFarBeyondAnyGrooveAndANaN)
{
    constexpr double rate = 88200.0;
    const double nan = std::numeric_limits<double>::quiet_NaN();

    struct Case
    {
        const char* name;
        std::vector<double> disturbance;
    };

    for (const auto& c : { Case { "burst", { 1e9 } }, Case { "NaN", { nan } } })
    {
        for (const auto& curve : curves)
        {
            CoilSaturator coil, undisturbed;

            for (auto* s : { &coil, &undisturbed })
            {
                s->setCurve (curve.scale, curve.bias);
                s->prepare (rate);
                s->rest();
            }

            for (const auto x : c.disturbance)
                coil.process (x);

            double out = 0.0, expected = 0.0;

            for (int n = 0; n < 3 * (int) rate; ++n)
            {
                const double x = 1e-5 * std::sin (2.0 * M_PI * 440.0 * n / rate);
                out = coil.process (x);
                expected = undisturbed.process (x);
                ASSERT_TRUE (std::isfinite (out)) << c.name << " " << curve.scale << " " << n;
            }

            EXPECT_NEAR (out, expected, 1e-6 * std::abs (expected)) << c.name << " " << curve.scale;
            EXPECT_NEAR (coil.getOperatingPoint(), undisturbed.getOperatingPoint(), 1e-9) << c.name << " " << curve.scale;
        }
    }
}
