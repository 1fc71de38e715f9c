#include "dsp/lathe/StylusCarver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

TEST (StylusCarver, DelayCoversSeventyFiveMicrometresAtTheSlowestSpeedAndSmallestRadius)
{
    const struct
    {
        double rate;
        uint32_t frames;
    } cases[] = { { 88200.0, 78 }, { 96000.0, 85 }, { 176400.0, 157 }, { 192000.0, 171 }, { 352800.0, 315 }, { 384000.0, 343 } };

    for (const auto& c : cases)
        EXPECT_EQ (StylusCarver::lengthForRate (c.rate), c.frames) << c.rate;
}

TEST (StylusCarver, UncarvedWallsComeOutDelayedWithTheRadiusRaisedToItsMinimum)
{
    StylusCarver carver;
    carver.prepare (96000.0);
    carver.setRevolutionLength (33.333333333333336, 96000.0);
    const auto length = carver.getLength();

    for (uint32_t i = 0; i < 3 * length; ++i)
    {
        const double x = (double) i;
        const auto out = carver.process (x, x + 0.5, 0.01 * x, false);

        // The first frame refills the lines with its own values.
        const double expected = i < length ? 0.0 : x - length;
        ASSERT_EQ (out.inner, expected) << i;
        ASSERT_EQ (out.outer, expected + 0.5) << i;
        ASSERT_EQ (out.radius, std::max (0.048, 0.01 * expected)) << i;
    }
}

// A wide sample cuts a cone into the walls just written: k frames back, each wall is pulled
// towards the sample's mid-point by k/g of the way, and no further back than g frames.
TEST (StylusCarver, AWideSampleCarvesAConeIntoTheWallsBeforeIt)
{
    const double rate = 192000.0, rpm = 33.333333333333336, radius = 0.1;
    StylusCarver carver;
    carver.prepare (rate);
    carver.setRevolutionLength (rpm, rate);
    const auto length = carver.getLength();

    // A narrow groove, then one wide sample of 100 micrometres centred on 0.
    for (uint32_t i = 0; i < length; ++i)
        carver.process (-10e-6, 10e-6, radius, true);

    const double p = -50e-6, q = 50e-6;
    carver.process (p, q, radius, true);

    const double g = 100e-6 * 0.5 * (60.0 / rpm * rate) / (2.0 * M_PI * radius);
    ASSERT_LT (g, length);

    // Read the lines back out in order: oldest first, the wide sample last.
    std::vector<StylusCarver::Walls> out;
    for (uint32_t i = 0; i < length; ++i)
        out.push_back (carver.process (0.0, 0.0, radius, false));

    const auto wide = out[length - 1];
    EXPECT_EQ (wide.inner, p);
    EXPECT_EQ (wide.outer, q);

    for (uint32_t k = 1; k < length; ++k)
    {
        const auto& walls = out[length - 1 - k];
        const double share = (double) k / g;
        const double inner = k <= (uint32_t) std::floor (g) ? std::min (-10e-6, p + (0.0 - p) * share) : -10e-6;
        const double outer = k <= (uint32_t) std::floor (g) ? std::max (10e-6, q + (0.0 - q) * share) : 10e-6;
        ASSERT_DOUBLE_EQ (walls.inner, inner) << k;
        ASSERT_DOUBLE_EQ (walls.outer, outer) << k;
    }
}

// At the widest cut, the smallest radius and the slowest speed the cone reaches the length of
// the lines: it carves back to the oldest frame still in them and leaves the new one whole.
TEST (StylusCarver, TheWidestConeReachesTheOldestFrameInTheLines)
{
    const double rate = 88200.0;
    StylusCarver carver;
    carver.prepare (rate);
    carver.setRevolutionLength (16.666666666666668, rate);
    const auto length = carver.getLength();

    for (uint32_t i = 0; i < length; ++i)
        carver.process (0.0, 0.0, 0.048, true);

    const double p = -100e-6, q = 100e-6;
    const auto left = carver.process (p, q, 0.048, true);
    EXPECT_EQ (left.inner, 0.0) << "the frame leaving the lines is not carved";

    std::vector<StylusCarver::Walls> out;
    for (uint32_t i = 0; i < length; ++i)
        out.push_back (carver.process (0.0, 0.0, 0.048, false));

    EXPECT_LT (out.front().inner, 0.0) << "the oldest frame in the lines is carved";
    EXPECT_GT (out.front().outer, 0.0);
    EXPECT_EQ (out.back().inner, p);
    EXPECT_EQ (out.back().outer, q);
}

namespace
{
/** The carver one wall at a time, as written first: the form the vectorised cone must match. */
struct PlainCarver
{
    PlainCarver (uint32_t frames, double samplesPerRevolutionToUse)
        : lines (frames, StylusCarver::Walls { 0.0, 0.0, 0.048 })
        , samplesPerRevolution (samplesPerRevolutionToUse)
    {
    }

    StylusCarver::Walls process (double inner, double outer, double radius, bool carve)
    {
        radius = std::max (radius, 0.048);
        const StylusCarver::Walls newest { inner, outer, radius };
        const auto length = (uint32_t) lines.size();

        if (refill)
        {
            std::fill (lines.begin(), lines.end(), newest);
            refill = false;
        }

        const auto leaving = lines[position];
        lines[position] = newest;

        if (carve)
        {
            const double g = std::min (0.00015, std::max (0.0, outer - inner)) * 0.5 * samplesPerRevolution / (2.0 * M_PI * radius);
            const auto n = (uint32_t) std::min (std::floor (g), (double) (length - 1));
            const double middle = (inner + outer) * 0.5;
            auto index = position;

            for (uint32_t k = 1; k <= n; ++k)
            {
                index = index == 0 ? length - 1 : index - 1;
                const double share = (double) k / g;
                lines[index].inner = std::min (lines[index].inner, inner + (middle - inner) * share);
                lines[index].outer = std::max (lines[index].outer, outer + (middle - outer) * share);
            }
        }

        position = (position + 1) % length;
        return leaving;
    }

    std::vector<StylusCarver::Walls> lines;
    double samplesPerRevolution;
    uint32_t position = 0;
    bool refill = true;
};
} // namespace

// The cone runs several frames to a vector, four where the processor has AVX2 and two on SSE2,
// and the lines take a block of frames at a time; every wall must come out as the one-frame form
// leaves it, to the bit: across the wrap of the lines, narrow and widest cuts, negative widths,
// stopped cuts, blocks of every length (longer ones too than the carver takes in one pass) with
// the breaker anywhere in them, and at the rates and speeds that make the cone longest and
// shortest.
TEST (StylusCarver, VectorisedConeLeavesTheWallsThePlainFormLeaves)
{
    const struct
    {
        double rate, rpm, radius;
    } cases[] = { { 192000.0, 33.333333333333336, 0.1 }, { 88200.0, 16.666666666666668, 0.048 }, { 384000.0, 45.0, 0.14 }, { 96000.0, 78.0, 0.06 } };

    for (const auto& c : cases)
        for (const bool narrow : { false, true })
            for (const bool byBlock : { false, true })
            {
                StylusCarver carver;
                EXPECT_EQ (carver.usesWideVectors(), processorHasWideVectors());

                if (narrow)
                    carver.useNarrowVectors();

                carver.prepare (c.rate);
                carver.setRevolutionLength (c.rpm, c.rate);
                PlainCarver plain (carver.getLength(), 60.0 / std::max (c.rpm, 16.666666666666668) * c.rate);

                std::mt19937 random (7);
                std::uniform_real_distribution<double> wall (-20e-6, 20e-6), width (-10e-6, 180e-6), unit (0.0, 1.0);
                std::uniform_int_distribution<int> blockLength (1, 80);
                const auto where = [&] (int i)
                { return ::testing::Message() << c.rate << (narrow ? " narrow" : " wide") << (byBlock ? " by block" : " by frame") << " frame " << i; };

                for (int i = 0; i < 20000;)
                {
                    const int count = byBlock ? blockLength (random) : 1;
                    const int stopFrame = byBlock ? std::uniform_int_distribution<int> (0, count) (random) : count;
                    double inner[80], outer[80], radius[80];
                    StylusCarver::Walls expected[80];

                    for (int j = 0; j < count; ++j)
                    {
                        const double middle = wall (random), w = width (random);
                        radius[j] = c.radius * (1.0 + 0.2 * unit (random)) - 0.01;
                        const bool carve = unit (random) > 0.05 && j < stopFrame;
                        inner[j] = middle - 0.5 * w;
                        outer[j] = middle + 0.5 * w;
                        expected[j] = plain.process (inner[j], outer[j], radius[j], byBlock ? j < stopFrame : carve);

                        if (! byBlock)
                        {
                            const auto a = carver.process (inner[j], outer[j], radius[j], carve);
                            inner[j] = a.inner;
                            outer[j] = a.outer;
                            radius[j] = a.radius;
                        }
                    }

                    if (byBlock)
                        carver.process (inner, outer, radius, stopFrame, count);

                    for (int j = 0; j < count; ++j)
                    {
                        ASSERT_EQ (inner[j], expected[j].inner) << where (i + j);
                        ASSERT_EQ (outer[j], expected[j].outer) << where (i + j);
                        ASSERT_EQ (radius[j], expected[j].radius) << where (i + j);
                    }

                    const bool refillNow = i <= 9000 && i + count > 9000;
                    i += count;

                    if (refillNow)
                    {
                        carver.requestRefill();
                        plain.refill = true;
                    }
                }
            }
}
