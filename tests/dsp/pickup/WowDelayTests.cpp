#include "dsp/pickup/WowDelay.h"

#include "dsp/filters/FilterDesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// The modulated read as plainly as it can be written: floor and ceil from the library and each
// slot of the ring by its own modulo. It takes the tables and the base delay from a wow that
// was rebuilt and reset.
class PlainWow
{
public:
    explicit PlainWow (const WowDelay& wowToFollow)
        : wow (wowToFollow)
        , ring ((size_t) (2 * wow.getBaseDelay() + 1))
        , smoother (besselLowPass2 (16.0 / (60.0 / wow.getRpm()) / wow.getRate()))
    {
        smoother.x1 = smoother.x2 = smoother.y1 = smoother.y2 = wow.getBaseDelay();
    }

    StereoFrame quantise (StereoFrame walls) { return { quantise (walls.left, lastLeft), quantise (walls.right, lastRight) }; }

    StereoFrame processModulated (StereoFrame walls)
    {
        ring[write] = quantise (walls);
        write = (write + 1) % ring.size();

        if (++count > 999)
        {
            tableIndex = (tableIndex + 1) % wow.getTableLength();
            count = 0;
        }

        const double delay = smoother.tick (wow.getBaseDelay() + wow.getTableEntry (tableIndex));
        const double whole = std::floor (delay);
        const double x = delay - whole;
        const auto length = (int64_t) ring.size();
        const auto base = (size_t) ((int64_t) whole % length + length);
        const auto at = [&] (size_t offset)
        { return ring[(write + offset) % ring.size()]; };
        const StereoFrame p0 = at (base - 1), p1 = at (base), p2 = at (base + 1), p3 = at (base + 2);
        const StereoFrame m1 = 0.5 * (p2 - p0);
        const StereoFrame m2 = 0.5 * (p3 - p1);
        return ((2.0 * p1 - 2.0 * p2 + m1 + m2) * x + (3.0 * p2 - 3.0 * p1 - 2.0 * m1 - m2)) * x * x + m1 * x + p1;
    }

private:
    static double quantise (double value, double& last)
    {
        const double steps = value / WowDelay::quantisationStep;
        last = (value > last ? std::floor (steps) : std::ceil (steps)) * WowDelay::quantisationStep;
        return last;
    }

    const WowDelay& wow;
    std::vector<StereoFrame> ring;
    size_t write = 0;
    int count = 0, tableIndex = 0;
    MonoBiquad smoother;
    double lastLeft = 0.0, lastRight = 0.0;
};
} // namespace

TEST (WowDelay, PlainReadIsExactlyTheBaseDelayOld)
{
    struct Case
    {
        double rate;
        int baseDelay;
    };

    for (const auto& c : { Case { 88200.0, 62 }, Case { 96000.0, 67 }, Case { 192000.0, 134 }, Case { 384000.0, 269 } })
    {
        WowDelay wow;
        wow.rebuild (c.rate, 100.0 / 3.0);
        wow.reset();
        ASSERT_EQ (wow.getBaseDelay(), c.baseDelay);

        for (int n = 0; n < 1000; ++n)
        {
            const auto out = wow.process ({ (double) n, -(double) n });
            ASSERT_EQ (out.left, n >= c.baseDelay ? n - c.baseDelay : 0.0) << c.rate;
            ASSERT_EQ (out.right, -out.left);
        }
    }
}

TEST (WowDelay, TheSwingRepeatsOncePerRevolution)
{
    constexpr double rate = 88200.0;

    for (const double rpm : { 100.0 / 3.0, 45.0, 50.0 / 3.0 })
    {
        WowDelay wow;
        wow.reserve (rate);
        wow.rebuild (rate, rpm);
        const double tablePeriod = wow.getTableLength() * 1000.0 / rate;
        EXPECT_NEAR (tablePeriod, 60.0 / rpm, 1000.0 / rate) << rpm;

        // Eight whole harmonics of the rotation: the table's last entry leads into its first.
        const double first = wow.getTableEntry (0);
        const double next = wow.getTableEntry (1);
        const double last = wow.getTableEntry (wow.getTableLength() - 1);
        EXPECT_LT (std::abs (first - last), 3.0 * std::abs (next - first) + 0.05) << rpm;
    }

    WowDelay fast;
    fast.rebuild (rate, 45.0);
    EXPECT_NEAR (fast.getTableLength() * 1000.0 / rate, 1.33, 0.01);
}

TEST (WowDelay, ModulatedReadFollowsTheSmoothedSwing)
{
    constexpr double rate = 88200.0;
    WowDelay wow;
    wow.rebuild (rate, 45.0);
    wow.reset();

    double swing = 0.0;
    for (int j = 0; j < wow.getTableLength(); ++j)
        swing = std::max (swing, std::abs (wow.getTableEntry (j)));

    ASSERT_GT (swing, 5.0);
    ASSERT_LT (swing, wow.getBaseDelay() - 2.0);

    // A ramp read by a cubic comes back exactly at the fractional delay, so the ramp shows the
    // delay frame by frame.
    constexpr double slope = 1.0e-6;
    double lowest = 1.0e9, highest = -1.0e9;

    for (int n = 0; n < (int) (rate * 1.4); ++n)
    {
        const auto out = wow.processModulated ({ n * slope, 0.0 });

        if (n > 2 * wow.getBaseDelay() + 10)
        {
            const double delay = (n * slope - out.left) / slope;
            lowest = std::min (lowest, delay);
            highest = std::max (highest, delay);
        }
    }

    EXPECT_GT (lowest, wow.getBaseDelay() - swing - 0.5);
    EXPECT_LT (highest, wow.getBaseDelay() + swing + 0.5);
    EXPECT_GT (highest - lowest, swing);
}

TEST (WowDelay, QuantisesTowardsTheLastValue)
{
    WowDelay wow;
    wow.reset();

    // Values above the last one floor, the others ceil: the walls move in whole 0.1 nm steps
    // and never step past where they are going.
    struct Case
    {
        double in, out;
    };

    for (const auto& c : { Case { 3.7e-10, 3.0e-10 }, Case { 5.2e-10, 5.0e-10 }, Case { 4.6e-10, 5.0e-10 }, Case { -2.4e-10, -2.0e-10 }, Case { -2.9e-10, -2.0e-10 } })
    {
        const auto q = wow.quantise ({ c.in, -c.in });
        EXPECT_NEAR (q.left, c.out, 1.0e-22) << c.in;
        EXPECT_NEAR (std::remainder (q.right, WowDelay::quantisationStep), 0.0, 1.0e-22);
    }
}

// The read steps through neighbouring slots and rounds without the library, frame by frame or
// over a block, on either width of vectors: the same frames and quantised walls, to the bit and
// the sign of a zero, as the plain read.
TEST (WowDelay, ModulatedReadMatchesThePlainRead)
{
    struct Case
    {
        double rate, rpm, amplitude; // walls beyond 0.22 m take the library's rounding
        bool narrow; // 128-bit vectors where the processor has wider ones
    };

    // Runs of frames: quantised only, read frame by frame, read as a block.
    enum class Run
    {
        quantise,
        frames,
        block
    };

    constexpr int runLengths[] { 1, 7, 33, 2, 64, 150 };

    for (const auto& c : { Case { 192000.0, 100.0 / 3.0, 1e-4, false }, Case { 44100.0, 45.0, 3e-9, false }, Case { 96000.0, 78.0, 0.5, false }, Case { 192000.0, 100.0 / 3.0, 1e-4, true }, Case { 96000.0, 78.0, 0.5, true } })
    {
        WowDelay wow;
        wow.rebuild (c.rate, c.rpm);
        wow.reset();

        if (c.narrow)
            wow.useNarrowVectors();

        PlainWow plain (wow);
        std::vector<StereoFrame> walls (150), expected (150);

        for (int n = 0, k = 0; n < (int) c.rate; ++k)
        {
            const int count = std::min (runLengths[(size_t) k % std::size (runLengths)], (int) c.rate - n);
            const auto run = static_cast<Run> (k % 3);

            for (int i = 0; i < count; ++i)
            {
                // Whole steps, negative zeros and values between steps, both signs.
                const double t = (n + i) / c.rate;
                const double tone = c.amplitude * std::sin (2.0 * 3.141592653589793 * 997.0 * t);
                walls[(size_t) i] = { (n + i) % 7 == 0 ? -0.0 : tone, (n + i) % 5 == 0 ? std::round (tone / 1e-10) * 1e-10 : -tone };
                expected[(size_t) i] = run == Run::quantise ? plain.quantise (walls[(size_t) i]) : plain.processModulated (walls[(size_t) i]);
            }

            if (run == Run::block)
                wow.processModulated (walls.data(), count);
            else
                for (int i = 0; i < count; ++i)
                    walls[(size_t) i] = run == Run::quantise ? wow.quantise (walls[(size_t) i]) : wow.processModulated (walls[(size_t) i]);

            for (int i = 0; i < count; ++i)
            {
                const auto& a = walls[(size_t) i];
                const auto& e = expected[(size_t) i];
                ASSERT_EQ (a.left, e.left) << n + i;
                ASSERT_EQ (a.right, e.right) << n + i;
                ASSERT_EQ (std::signbit (a.left), std::signbit (e.left)) << n + i;
                ASSERT_EQ (std::signbit (a.right), std::signbit (e.right)) << n + i;
            }

            n += count;
        }
    }
}
