/*
 * Checks a third-order filter section whose coefficients depend on pickup type, sample rate,
 * turntable speed and groove radius. Each test calls setup first and then process, because the
 * radius arrives with the frames and the section returned by getSection follows it. The tests
 * judge the output itself, the raw coefficients, or the magnitude response worked out from them.
 */
#include "dsp/pickup/ScanningLoss.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{

double magnitudeAt (const ThirdOrderSection& s, double frequencyHz, double rate)
{
    // z is one sample of delay on the unit circle, so the nested products below evaluate both
    // polynomials by Horner's rule.
    const auto z = std::polar (1.0, -2.0 * M_PI * frequencyHz / rate);
    const auto numerator = s.b0 + z * (s.b1 + z * (s.b2 + z * s.b3));
    // The A coefficients are subtracted from one, which makes them gains added from past outputs;
    // a section storing them with the opposite sign would be measured wrongly here.
    const auto denominator = 1.0 - z * (s.A1 + z * (s.A2 + z * s.A3));
    return std::abs (numerator / denominator);
}
} // namespace

TEST (ScanningLoss, FiniteForEveryTypeSpeedAndRadius)
{
    for (const double rate : { 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
        for (const auto type : { PickupType::hifi, PickupType::club, PickupType::midfi })
            for (const double rpm : { 50.0 / 3.0, 22.5, 100.0 / 3.0, 45.0, 78.0 })
            {
                ScanningLoss loss;
                loss.setup (type, rate, rpm);

                for (double radius = 0.048; radius <= 0.147; radius += 0.0005)
                {
                    const auto out = loss.process ({ 1e-5, -1e-5 }, radius);
                    ASSERT_TRUE (std::isfinite (out.left) && std::isfinite (out.right)) << (int) type << " " << rpm << " " << radius << " " << rate;
                }
            }
}

// Past the speed at which the shelf's corner has no value (78 RPM at 88.2 kHz) the groove loses
// nothing: the section is the identity.
TEST (ScanningLoss, FastGroovesPassUnchanged)
{
    struct Case
    {
        PickupType type;
        double radius;
    };

    for (const auto& c : { Case { PickupType::hifi, 0.13 }, Case { PickupType::club, 0.146 } })
    {
        ScanningLoss loss;
        loss.setup (c.type, 88200.0, 78.0);
        // The silent frame is sent only for its radius: at 0.13 m and 78 RPM the groove runs at 2
        // * pi * 0.13 * 1.3, about 1.06 m/s.
        loss.process ({}, c.radius);
        const auto& s = loss.getSection();
        EXPECT_EQ (s.b0, 1.0) << (int) c.type;
        EXPECT_EQ (s.b1, 0.0);
        EXPECT_EQ (s.A1, 0.0);
    }
}

TEST (ScanningLoss, TrebleFallsTowardsTheCentre)
{
    constexpr double rate = 96000.0;

    for (const auto type : { PickupType::hifi, PickupType::club, PickupType::midfi })
    {
        ScanningLoss loss;
        loss.setup (type, rate, 100.0 / 3.0);
        loss.process ({}, 0.14);
        const double outer = magnitudeAt (loss.getSection(), 15000.0, rate);
        loss.process ({}, 0.06);
        const double inner = magnitudeAt (loss.getSection(), 15000.0, rate);
        EXPECT_LT (inner, 0.9 * outer) << (int) type;
        EXPECT_NEAR (magnitudeAt (loss.getSection(), 100.0, rate), 1.0, 0.02) << (int) type;
    }
}

TEST (ScanningLoss, FollowsTheRadiusInTenthMillimetreSteps)
{
    ScanningLoss loss;
    loss.setup (PickupType::hifi, 96000.0, 100.0 / 3.0);
    loss.process ({}, 0.1);
    const double b0 = loss.getSection().b0;
    loss.process ({}, 0.1 - 0.99e-4);
    EXPECT_EQ (loss.getSection().b0, b0);
    // The distance counts from the radius of the last redesign, 0.1, not from the previous call.
    // That call was only 0.001 mm away, so comparing with it would leave b0 unchanged and fail
    // here.
    loss.process ({}, 0.1 - 1.0e-4);
    EXPECT_NE (loss.getSection().b0, b0);
}

// A block runs the frames between two redesigns through the section at once: it must give what
// the frames give one by one, redesigns included, for the shelf and the Midfi's low pass.
TEST (ScanningLoss, BlocksLoseWhatSingleFramesLose)
{
    constexpr double rate = 192000.0;
    constexpr int frames = 6000;
    const int blockSizes[] { 1, 33, 7, 250 };

    for (const auto type : { PickupType::hifi, PickupType::club, PickupType::midfi })
    {
        ScanningLoss single, blocks;
        single.setup (type, rate, 45.0);
        blocks.setup (type, rate, 45.0);
        std::vector<StereoFrame> x (frames);
        std::vector<double> radii (frames);

        for (size_t n = 0; n < frames; ++n)
        {
            x[n] = { 1e-5 * std::sin (0.3 * (double) n), -2e-5 * std::sin (0.05 * (double) n) };
            radii[n] = 0.12 - 0.08 * (double) n / frames; // a redesign every 7.5 frames
        }

        // The block version overwrites its frames, so it works on a copy and x stays intact for
        // the single-frame run.
        std::vector<StereoFrame> y (x);

        // The step adds the size just used before block moves on. Twenty rounds of 291 frames
        // reach 5820, then 1, 33 and 7 reach 5861, where std::min cuts the last 250 to 139.
        for (int n = 0, block = 0; n < frames; n += blockSizes[block++ % 4])
            blocks.process (y.data() + n, radii.data() + n, std::min (blockSizes[block % 4], frames - n));

        for (size_t n = 0; n < frames; ++n)
        {
            const auto expected = single.process (x[n], radii[n]);
            ASSERT_EQ (y[n].left, expected.left) << (int) type << " " << n;
            ASSERT_EQ (y[n].right, expected.right) << (int) type << " " << n;
        }
    }
}
