#include "dsp/pickup/GrooveTracer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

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
            left[(size_t) n] = 1e-5 * std::sin (2.0 * M_PI * 0.03 * n);
            right[(size_t) n] = -2e-5 + 0.7e-5 * std::cos (2.0 * M_PI * 0.011 * n);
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
        const double wall = 2e-5 * std::sin (2.0 * M_PI * 0.02 * n);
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
    for (const auto& arm : { Arm { 0.305, 0.305 - std::sqrt (0.0857), std::asin (0.2945901639344262) * 180.0 / M_PI },
                             Arm { 0.23, 0.015, 22.0 },
                             Arm { 0.23, 0.23 - std::sqrt (0.23 * 0.23 - 0.00819698), std::asin (0.09345 / 0.23) * 180.0 / M_PI },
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
    const double omega = 2.0 * M_PI * 315.0;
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

// The vector searches must find the very contact of the plain one, ties and NaNs included, and
// both walls traced side by side must give what single samples give: the same slot and so the
// same output, to the bit. The walls are rough, flat, a plateau so far off that many slots tie,
// and in two cases broken by a NaN that the window carries along; the tips range from one too
// small for a window, through every narrow window that four samples search at once, to one
// whose window outgrows 64 slots. Far plateaus throw both styli off for good; near staggered
// ones throw one stylus off while the other stays on, and the rough wall lets each land and
// leave again.
TEST (WallTracer, VectorSearchesAndPairedWallsTraceWhatThePlainSearchTraces)
{
    struct Case
    {
        const char* name;
        double minor, major;
        bool spherical, automatic;
        double manualDegrees, rate;
        bool withNaN;
        double plateau = 1e10;
        bool staggered = false;
    };

    const Case cases[] {
        { "Club, automatic", 1.3e-5, 2.5e-5, false, true, 0.0, 384000.0, false },
        { "Midfi, unskewed", 8e-6, 1.8e-5, false, false, 0.0, 192000.0, false },
        { "Hifi, unskewed", 3.8e-6, 3.8e-6, true, false, 0.0, 768000.0, false },
        { "Hifi, fewest slots", 3.8e-6, 3.8e-6, true, true, 0.0, 192000.0, false },
        { "Club, skewed, NaN", 1.3e-5, 2.5e-5, false, false, -4.0, 176400.0, true },
        { "Midfi, NaN", 8e-6, 1.8e-5, false, true, 0.0, 352800.0, true },
        { "Widest tip", 2.4e-5, 2.4e-5, true, true, 0.0, 768000.0, false },
        { "Tiny tip", 1e-7, 1e-7, true, true, 0.0, 192000.0, false },
        { "Club, near staggered plateaus", 1.3e-5, 2.5e-5, false, true, 0.0, 192000.0, false, 1e-3, true },
        { "Hifi, near staggered plateaus, NaN", 3.8e-6, 3.8e-6, true, true, 0.0, 384000.0, true, 1e-3, true },
    };

    const auto same = [] (double a, double b)
    { return a == b || (std::isnan (a) && std::isnan (b)); };

    using Search = WallTracer::Search;
    const Search searches[] { Search::plain, Search::sse2, Search::widest, Search::sse2, Search::widest };
    const int blockSizes[] { 1, 7, 64, 3, 200, 32 };
    constexpr int frames = 30000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<double> walls[2] { std::vector<double> (frames), std::vector<double> (frames) };
        std::vector<double> radii (frames);
        uint32_t seed = 7;

        for (size_t n = 0; n < frames; ++n)
        {
            const double t = (double) n / c.rate;

            for (size_t w = 0; w < 2; ++w)
            {
                const size_t phase = (n + (c.staggered ? 5000 * w : 0)) % 10000;
                seed = seed * 1664525u + 1013904223u;
                const double noise = ((double) (seed >> 8) / 16777216.0 - 0.5) * 2e-7;
                walls[w][n] = 2e-5 * std::sin (2.0 * M_PI * (700.0 + 300.0 * (double) w) * t) + 4e-6 * std::sin (2.0 * M_PI * 9100.0 * t) + noise;

                if (phase < 2000)
                    walls[w][n] = 0.0;
                else if (phase < 2600) // far off, the tip's heights round to a few values
                    walls[w][n] = w == 0 ? c.plateau : -c.plateau;
            }

            if (c.withNaN && n == 20000)
                walls[n % 2][n] = std::nan ("");

            // Inwards across the innermost groove, redrawing the tips on the way.
            radii[n] = 0.15 - 0.11 * (double) n / frames;
        }

        std::vector<std::vector<double>> out[2];

        for (size_t i = 0; i < std::size (searches); ++i)
        {
            WallTracer tracers[2] { WallTracer (WallTracer::Wall::left, searches[i]), WallTracer (WallTracer::Wall::right, searches[i]) };

            for (auto& tracer : tracers)
            {
                tracer.prepare (c.rate);
                tracer.setRpm (100.0 / 3.0);
                tracer.setStylusRadii (c.minor, c.major, c.spherical);
                tracer.setTrackingAngle (c.automatic, c.manualDegrees);
                tracer.reset();
            }

            for (size_t w = 0; w < 2; ++w)
                out[w].emplace_back (frames);

            // The first three trace one sample at a time, the others both walls over blocks.
            if (i < 3)
            {
                for (size_t w = 0; w < 2; ++w)
                    for (size_t n = 0; n < frames; ++n)
                        out[w][i][n] = tracers[w].trace (walls[w][n], radii[n]);
            }
            else
            {
                std::vector<StereoFrame> pairs (frames), positions (frames);

                for (size_t n = 0; n < frames; ++n)
                    pairs[n] = { walls[0][n], walls[1][n] };

                for (int n = 0, block = 0; n < frames; n += blockSizes[block++ % 6])
                    WallTracer::traceWalls (tracers[0], tracers[1], pairs.data() + n, radii.data() + n, positions.data() + n, std::min (blockSizes[block % 6], frames - n));

                for (size_t n = 0; n < frames; ++n)
                {
                    out[0][i][n] = positions[n].left;
                    out[1][i][n] = positions[n].right;
                }
            }
        }

        for (size_t w = 0; w < 2; ++w)
            for (size_t i = 1; i < std::size (searches); ++i)
                for (size_t n = 0; n < frames; ++n)
                    ASSERT_PRED2 (same, out[w][i][n], out[w][0][n]) << "wall " << w << ", tracer " << i << ", sample " << n;
    }
}

// The groove tracer takes both walls' positions as (mid, side) straight from the tracing: every
// form must write half the sum and half the difference of the positions it traces, for a tip
// with a window (the stylus flying now and then) and for one without.
TEST (WallTracer, MidSideTracingWritesHalfSumAndHalfDifference)
{
    using Search = WallTracer::Search;
    constexpr int frames = 4000;
    std::vector<StereoFrame> walls (frames);
    std::vector<double> radii (frames, 0.09);

    for (size_t n = 0; n < frames; ++n)
    {
        const double t = (double) n / 192000.0;
        const double step = n % 1000 < 300 ? 1e-3 : 0.0;
        walls[n] = { 2e-5 * std::sin (2.0 * M_PI * 700.0 * t) + step, 1e-5 * std::sin (2.0 * M_PI * 3100.0 * t) - step };
    }

    for (const double tip : { 1.3e-5, 1e-7 })
    {
        for (const auto search : { Search::plain, Search::sse2, Search::widest })
        {
            std::vector<StereoFrame> out[2] { std::vector<StereoFrame> (frames), std::vector<StereoFrame> (frames) };

            for (int form = 0; form < 2; ++form)
            {
                WallTracer left (WallTracer::Wall::left, search), right (WallTracer::Wall::right, search);

                for (auto* tracer : { &left, &right })
                {
                    tracer->prepare (192000.0);
                    tracer->setStylusRadii (tip, tip, true);
                    tracer->reset();
                }

                for (int n = 0; n < frames; n += 100)
                {
                    if (form == 0)
                        WallTracer::traceWalls (left, right, walls.data() + n, radii.data() + n, out[0].data() + n, 100);
                    else
                        WallTracer::traceWallsMidSide (left, right, walls.data() + n, radii.data() + n, out[1].data() + n, 100);
                }
            }

            for (size_t n = 0; n < frames; ++n)
            {
                ASSERT_EQ (out[1][n].left, (out[0][n].left + out[0][n].right) / 2.0) << tip << " " << (int) search << " " << n;
                ASSERT_EQ (out[1][n].right, (out[0][n].left - out[0][n].right) / 2.0) << tip << " " << (int) search << " " << n;
            }
        }
    }
}

// The tracer over a block plays what it plays frame by frame: through the half-band pair, both
// walls and the held sample of an odd delay, with the radius moving inwards.
TEST (GrooveTracer, BlocksTraceWhatSingleFramesTrace)
{
    for (const double rate : { 192000.0, 176400.0 })
    {
        GrooveTracer single, blocks;
        preparedClub (single, rate);
        preparedClub (blocks, rate);
        const int blockSizes[] { 5, 1, 33, 100, 32 };
        constexpr int frames = 20000;
        std::vector<StereoFrame> walls (frames), expected (frames), traced (frames);
        std::vector<double> radii (frames);

        for (size_t n = 0; n < frames; ++n)
        {
            const double t = (double) n / rate;
            walls[n] = { 2e-5 * std::sin (2.0 * M_PI * 900.0 * t) - 3e-5, 1e-5 * std::sin (2.0 * M_PI * 5100.0 * t) + 3e-5 };
            radii[n] = 0.07 - 0.03 * (double) n / frames;
            expected[n] = single.trace (walls[n].left, walls[n].right, radii[n]);
        }

        for (int n = 0, block = 0; n < frames; n += blockSizes[block++ % 5])
            blocks.trace (walls.data() + n, radii.data() + n, traced.data() + n, std::min (blockSizes[block % 5], frames - n));

        for (size_t n = 0; n < frames; ++n)
        {
            ASSERT_EQ (traced[n].left, expected[n].left) << rate << " " << n;
            ASSERT_EQ (traced[n].right, expected[n].right) << rate << " " << n;
        }
    }
}
