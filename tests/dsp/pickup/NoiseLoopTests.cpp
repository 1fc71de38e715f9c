/*
 * Plays small integer tables through NoiseLoop and checks what comes out for speed, reloading,
 * level, silence and block processing. Each loop is given its output rate with prepare, its
 * values, gain and table rate with load, and is then reset before samples are drawn. The expected
 * results come either from arithmetic on the table length and the two rates, or from a second loop
 * in the same state that must agree exactly.
 */
#include "dsp/pickup/NoiseLoop.h"
#include "dsp/pickup/NoiseLoopTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Frames between the first two plays of a one-value spike in a loop of n values.
int spikePeriod (double rate, double tableRate, int n)
{
    // All values are zero but one, so the highest output sample marks where the spike plays and
    // needs no threshold.
    std::vector<int16_t> values ((size_t) n, 0);
    values[10] = 30000;

    NoiseLoop loop;
    loop.reserve (n);
    loop.prepare (rate);
    loop.load (values.data(), n, 1.0, tableRate);
    loop.reset();

    // A table value lasts rate / tableRate frames: 7195 values at 2000 per second and 88200 Hz
    // make 7195 * 44.1 = 317299.5 frames.
    const double period = n * rate / tableRate;
    std::vector<double> out ((size_t) (1.5 * period));
    for (auto& v : out)
        v = loop.next();

    // Value 10 plays near frame 441, well inside the first half period. The second search starts
    // one full period in, so neither range can hold both plays.
    const auto first = std::max_element (out.begin(), out.begin() + (long) (0.5 * period));
    const auto second = std::max_element (out.begin() + (long) period, out.end());
    return (int) (second - first);
}
} // namespace

TEST (NoiseLoop, PlaysFasterInProportionToTheSpeed)
{
    constexpr double rate = 88200.0;
    constexpr int n = 7195;
    const int slow = spikePeriod (rate, 2000.0, n);
    // 45 RPM against 33 1/3 is a factor of 1.35, so the table rate rises from 2000 to 2700.
    const int fast = spikePeriod (rate, 2000.0 * 45.0 / (100.0 / 3.0), n);

    EXPECT_NEAR (slow, n * rate / 2000.0, 1.0);
    // Peaks fall on whole frames. One frame of error in each period moves the ratio by about 1e-5
    // at most, which the tolerance allows.
    EXPECT_NEAR ((double) slow / fast, 1.35, 2.0e-5);
}

// A new speed loads the same values at another rate: the loop must then play as one loaded
// afresh at that rate, and other values or another gain must replace the table.
TEST (NoiseLoop, EachLoadPlaysAsAFreshLoopLoadedWithIt)
{
    constexpr double rate = 88200.0;
    constexpr int n = 3000;
    std::vector<int16_t> first ((size_t) n), second ((size_t) n);

    for (int i = 0; i < n; ++i)
    {
        // The products stay below 2^31, and the results lie between -10000 and 9999, within
        // int16_t.
        first[(size_t) i] = (int16_t) ((i * 7919) % 20000 - 10000);
        second[(size_t) i] = (int16_t) ((i * 104729) % 16000 - 8000);
    }

    const auto play = [] (NoiseLoop& loop)
    {
        // Resetting before each run starts both loops from the beginning, so only what load left
        // behind can make them differ.
        loop.reset();
        std::vector<double> out (8000);

        for (auto& v : out)
            v = loop.next();

        return out;
    };

    struct Load
    {
        const std::vector<int16_t>* values;
        double gain, tableRate;
    };

    // The steps change the rate alone, then the values alone, then the gain alone, and finally
    // return to the first values and gain together.
    const Load loads[] = { { &first, 1.0e-4, 2700.0 }, { &first, 1.0e-4, 2000.0 }, { &second, 1.0e-4, 2000.0 }, { &second, 2.0e-4, 2000.0 }, { &first, 1.0e-4, 2000.0 } };
    NoiseLoop reloaded;
    reloaded.prepare (rate);

    for (const auto& load : loads)
    {
        reloaded.load (load.values->data(), n, load.gain, load.tableRate);

        NoiseLoop fresh;
        fresh.prepare (rate);
        fresh.load (load.values->data(), n, load.gain, load.tableRate);
        ASSERT_EQ (play (reloaded), play (fresh)) << "gain " << load.gain << ", table rate " << load.tableRate;
    }
}

TEST (NoiseLoop, RemovesTheMeanAndKeepsTheLevelOfASlowTone)
{
    constexpr double rate = 88200.0, tableRate = 2000.0, gain = 1.0e-4;
    constexpr int n = 7200, cycles = 50;
    std::vector<int16_t> values ((size_t) n);

    // Fifty whole cycles fill the table, so its mean is exactly the 3000 offset and the tone joins
    // up where the loop wraps.
    for (int i = 0; i < n; ++i)
        values[(size_t) i] = (int16_t) std::lround (3000.0 + 10000.0 * std::sin (2.0 * M_PI * cycles * i / n));

    NoiseLoop loop;
    loop.prepare (rate);
    loop.load (values.data(), n, gain, tableRate);
    loop.reset();

    // Skip the low pass's start, then fit over whole periods of the tone.
    const double frequency = cycles * tableRate / n;
    // The tone is 50 * 2000 / 7200 = 13.89 Hz, or 6350.4 frames, rounded to 6350.
    const int period = (int) std::lround (rate / frequency);
    for (int i = 0; i < 4 * period; ++i)
        loop.next();

    double sum = 0.0, in = 0.0, quadrature = 0.0;
    for (int i = 0; i < 10 * period; ++i)
    {
        const double v = loop.next();
        sum += v;
        in += v * std::sin (2.0 * M_PI * frequency * i / rate);
        quadrature += v * std::cos (2.0 * M_PI * frequency * i / rate);
    }

    // Combining the sine and cosine sums makes the result independent of the phase shift the low
    // pass adds.
    const double amplitude = 2.0 * std::hypot (in, quadrature) / (10 * period);
    EXPECT_NEAR (amplitude, 10000.0 * gain, 0.01 * 10000.0 * gain);
    // An offset left in would show as 3000 * 1e-4 = 0.3, far above the 0.001 allowed.
    EXPECT_NEAR (sum / (10 * period), 0.0, 1.0e-3 * 10000.0 * gain);
}

TEST (NoiseLoop, TablesHaveTheListedLengthsAndAreSilentElsewhere)
{
    struct Case
    {
        PickupType type;
        int left, right;
    };

    for (const auto& c : { Case { PickupType::hifi, 7195, 7199 }, Case { PickupType::club, 7613, 7751 }, Case { PickupType::midfi, 7191, 7117 } })
    {
        EXPECT_EQ (noiseLoopTable (c.type, 0).count, c.left);
        EXPECT_EQ (noiseLoopTable (c.type, 1).count, c.right);
    }

    EXPECT_EQ (noiseLoopTable (PickupType::latheFeedback, 0).count, 0);

    NoiseLoop empty;
    empty.prepare (44100.0);
    EXPECT_EQ (empty.next(), 0.0);
}

TEST (NoiseLoop, BothWallsOverABlockMatchNextPerFrame)
{
    struct Case
    {
        double rate, leftTableRate, rightTableRate;
        int frames; // past the count limit of ten million frames where asked
        bool narrow; // 128-bit vectors where the processor has wider ones
    };

    // Loops at different speeds do not play in step and take the per-frame path. Both forms
    // have the same arithmetic, to the bit.
    for (const auto& c : { Case { 192000.0, 2000.0, 2000.0, 400000, false }, Case { 44100.0, 2700.0, 2700.0, 10000500, false }, Case { 96000.0, 2000.0, 2700.0, 50000, false }, Case { 192000.0, 2700.0, 2700.0, 400000, true } })
    {
        NoiseLoop left, right;

        for (int channel = 0; channel < 2; ++channel)
        {
            auto& loop = channel == 0 ? left : right;
            const auto table = noiseLoopTable (PickupType::club, channel);
            loop.reserve (table.count);
            loop.prepare (c.rate);
            loop.load (table.values, table.count, 1e-9, channel == 0 ? c.leftTableRate : c.rightTableRate);
            loop.reset();

            if (c.narrow)
                loop.useNarrowVectors();
        }

        // The copies are taken after loading and before any sample is drawn, so both pairs start
        // from the same state.
        auto plainLeft = left, plainRight = right;
        std::vector<StereoFrame> block (256);
        double peak = 0.0;

        for (int start = 0; start < c.frames; start += 256)
        {
            // Frame 10,000,000 falls in the middle of a block, 128 frames after its start at
            // 9,999,872, so the longest case crosses the limit inside one call.
            const int n = std::min (256, c.frames - start);
            NoiseLoop::nextWalls (left, right, block.data(), n);

            for (int i = 0; i < n; ++i)
            {
                const double l = plainLeft.next(), r = plainRight.next();
                peak = std::max ({ peak, std::abs (l), std::abs (r) });
                ASSERT_EQ (block[(size_t) i].left, l) << start + i;
                ASSERT_EQ (block[(size_t) i].right, r) << start + i;
            }
        }

        // Two silent loops would also match, so the comparison counts only if something was heard.
        EXPECT_GT (peak, 0.0);
    }
}
