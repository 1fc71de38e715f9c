#include "dsp/pickup/GrooveTracer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

struct RateCase
{
    double latheRate;
    uint32_t latency;
};

const RateCase rateCases[] {
    { 88200.0, 29 },
    { 96000.0, 31 },
    { 176400.0, 47 },
    { 192000.0, 50 },
    { 352800.0, 83 },
    { 384000.0, 89 }
};

GrooveTracer& preparedClub (GrooveTracer& tracer, double latheRate)
{
    tracer.prepare (latheRate);
    tracer.setRpm (100.0 / 3.0);
    tracer.setArmGeometry (0.23, 0.015, 22.0);
    tracer.setStylusRadii (1.3e-5, 2.5e-5, false);
    tracer.setAccelerationLimits (8e-5, 315.0, 1.1);
    tracer.reset();
    return tracer;
}
} // namespace

// With a tip too small to span a sample the tracers read the middle of their windows, so the
// tracer is the half-band pair plus half a window: a pure delay of the reported latency.
TEST (GrooveTracer, TinyTipDelaysABandLimitedGrooveByTheLatency)
{
    for (const auto& c : rateCases)
    {
        GrooveTracer tracer;
        tracer.prepare (c.latheRate);
        tracer.setStylusRadii (1.0e-9, 1.0e-9, true);
        tracer.reset();
        ASSERT_EQ (tracer.getLatency(), c.latency) << c.latheRate;

        const int frames = 3000;
        std::vector<double> left ((size_t) frames), right ((size_t) frames);
        double worst = 0.0;

        for (int n = 0; n < frames; ++n)
        {
            left[(size_t) n] = 1e-5 * std::sin (2.0 * pi * 0.03 * n);
            right[(size_t) n] = -2e-5 + 0.7e-5 * std::cos (2.0 * pi * 0.011 * n);
            const auto out = tracer.trace (left[(size_t) n], right[(size_t) n], 0.1);

            if (n > 400)
            {
                const auto m = (size_t) n - c.latency;
                worst = std::max ({ worst, std::abs (out.left - (left[m] + right[m]) / 2.0), std::abs (out.right - (left[m] - right[m]) / 2.0) });
            }
        }

        EXPECT_LT (worst, 1e-10) << c.latheRate;
    }
}

TEST (GrooveTracer, FlatWallsComeOutUnchanged)
{
    GrooveTracer tracer;
    preparedClub (tracer, 192000.0);
    StereoFrame out;

    for (int n = 0; n < 2000; ++n)
        out = tracer.trace (-3.25e-5, 3.25e-5, 0.09);

    // The two phases of the half-band interpolator differ in gain by a few parts in 1e5, and a
    // tip resting on alternating samples finds the lower ones.
    EXPECT_NEAR (out.left, 0.0, 1e-15);
    EXPECT_NEAR (out.right, -3.25e-5, 1e-4 * 3.25e-5);
}

TEST (GrooveTracer, GroovesInsideTheInnermostRadiusUseItsGeometry)
{
    GrooveTracer inside, innermost;
    preparedClub (inside, 96000.0);
    preparedClub (innermost, 96000.0);

    for (int n = 0; n < 4000; ++n)
    {
        const double wall = 2e-5 * std::sin (2.0 * pi * 0.02 * n);
        const auto a = inside.trace (wall - 3e-5, wall + 3e-5, 0.03);
        const auto b = innermost.trace (wall - 3e-5, wall + 3e-5, WallTracer::innermostRadius);
        ASSERT_EQ (a, b) << n;
    }
}

TEST (GrooveTracer, TrackingErrorStaysWithinSixDegrees)
{
    struct Arm
    {
        double length, overhang, offset;
    };

    // The three pickups' arms, and one whose automatic error would leave the range.
    for (const auto& arm : { Arm { 0.305, 0.305 - std::sqrt (0.0857), std::asin (0.2945901639344262) * 180.0 / pi },
                             Arm { 0.23, 0.015, 22.0 },
                             Arm { 0.23, 0.23 - std::sqrt (0.23 * 0.23 - 0.00819698), std::asin (0.09345 / 0.23) * 180.0 / pi },
                             Arm { 0.22, 0.03, 5.0 } })
    {
        GrooveTracer tracer;
        tracer.prepare (88200.0);
        tracer.setArmGeometry (arm.length, arm.overhang, arm.offset);

        for (double radius = 0.05; radius < 0.15; radius += 0.002)
        {
            tracer.trace (0.0, 0.0, radius);
            EXPECT_LE (std::abs (tracer.getLeft().getTrackingErrorDegrees()), 6.0) << arm.length << " at " << radius;
        }
    }

    GrooveTracer manual;
    manual.prepare (88200.0);
    manual.setTrackingAngle (false, 9.0);
    manual.trace (0.0, 0.0, 0.1);
    EXPECT_EQ (manual.getRight().getTrackingErrorDegrees(), 6.0);
    manual.setTrackingAngle (false, -2.5);
    manual.trace (0.0, 0.0, 0.1);
    EXPECT_EQ (manual.getLeft().getTrackingErrorDegrees(), -2.5);
}

TEST (GrooveTracer, ClubAndMidfiWallsHaveDifferentAccelerationLimits)
{
    GrooveTracer tracer;
    tracer.setAccelerationLimits (7e-5, 315.0, 0.8);
    const double omega = 2.0 * pi * 315.0;
    EXPECT_DOUBLE_EQ (tracer.getLeft().getAccelerationLimit(), omega * omega * 7e-5 * 0.8);
    EXPECT_DOUBLE_EQ (tracer.getLeft().getAccelerationLimit() / tracer.getRight().getAccelerationLimit(), 0.64);
}

// A wall that suddenly runs away faster than the stylus can accelerate leaves it behind: the
// stylus flies on a parabola of the limit's acceleration and lands where the wall meets it.
TEST (WallTracer, StylusFliesWhenTheWallRunsAwayAndLandsOnIt)
{
    constexpr double rate = 176400.0, limit = 0.05, speed = 1.0e-3;
    WallTracer tracer (WallTracer::Wall::right);
    tracer.prepare (rate);
    tracer.setRpm (100.0 / 3.0);
    tracer.setStylusRadii (1.3e-5, 2.5e-5, false);
    tracer.setAccelerationLimit (limit);
    tracer.reset();

    // The wall starts to run away at a steady speed; a stylus at rest needs 2 v / a to catch up.
    const int start = 3000, frames = 20000;
    const int half = tracer.getRingLength() / 2;
    std::vector<double> out ((size_t) frames);

    for (int n = 0; n < frames; ++n)
        out[(size_t) n] = tracer.trace (n < start ? 0.0 : speed * (n - start) / rate, 0.1);

    const auto wallAt = [&] (int n)
    { return speed * std::max (0, n - half - start) / rate; };

    int flight = 0;
    for (int n = start + half; n < frames; ++n)
        flight += out[(size_t) n] < wallAt (n) - 1e-8 ? 1 : 0;

    EXPECT_NEAR (flight / rate, 2.0 * speed / limit, 0.1 * 2.0 * speed / limit);

    const auto mid = (size_t) (start + half + flight / 2);
    const double curvature = (out[mid + 1] - 2.0 * out[mid] + out[mid - 1]) * rate * rate;
    EXPECT_NEAR (curvature, limit, 0.01 * limit);

    // Landed: on the wall again (the skewed tip rides a sloping wall a nanometre low).
    for (int n = frames - 100; n < frames; ++n)
        EXPECT_NEAR (out[(size_t) n], wallAt (n), 2e-9);
}

TEST (WallTracer, FlatWallComesOutDelayedByHalfTheWindow)
{
    WallTracer tracer (WallTracer::Wall::left);
    tracer.prepare (192000.0);
    tracer.setStylusRadii (8e-6, 1.8e-5, false);
    tracer.reset();
    const int half = tracer.getRingLength() / 2;

    for (int n = 0; n < 3000; ++n)
    {
        const double out = tracer.trace (n < 1000 ? 0.0 : 1e-5, 0.12);
        if (n > 1000 + half + 400)
        {
            ASSERT_NEAR (out, 1e-5, 1e-14) << n;
        }
    }
}
