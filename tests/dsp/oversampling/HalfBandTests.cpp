/*
 * Checks the half-band filter design and the two samplers that double and halve the rate with it.
 * The design is checked alone first, then a signal goes up and straight back down through one
 * pair, and last the block calls are held against single-frame calls. The samplers carry history
 * from call to call, so each test builds its own and feeds them their frames in order.
 */
#include "dsp/oversampling/HalfBandDesign.h"
#include "dsp/oversampling/HalfBandDownSampler.h"
#include "dsp/oversampling/HalfBandUpSampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

TEST (HalfBand, DesignKeepsCentreAndTheTapsAtOddDistances)
{
    struct Case
    {
        int taps, branchLength;
    };

    for (const auto& c : { Case { 25, 12 }, Case { 23, 12 }, Case { 13, 6 }, Case { 7, 4 } })
    {
        const auto design = designHalfBand (c.taps, 2.0);
        EXPECT_EQ ((int) design.branch.size(), c.branchLength) << c.taps;
        // The centre is tap taps / 2 and the branch takes the odd distances on both sides of it.
        // For 25 taps these are 1 to 11, so 12 taps; 23 taps end at distance 11 and give the same
        // 12.
        EXPECT_EQ ((int) design.branch.size(), c.taps / 2 + (c.taps % 4 >= 2 ? 1 : 0)) << c.taps;

        // Unit sum times the gain: the dropped taps were exact zeros.
        const double sum = std::accumulate (design.branch.begin(), design.branch.end(), design.centre);
        EXPECT_NEAR (sum, 2.0, 1.0e-14) << c.taps;
    }
}

TEST (HalfBand, UpThenDownReturnsADelayedCopyOfABandLimitedSignal)
{
    for (int taps : { 25, 23 })
    {
        HalfBandUpSampler up (taps, 2.0);
        HalfBandDownSampler down (taps, 1.0);
        EXPECT_EQ (up.getBranchLength(), 12);

        std::vector<StereoFrame> input (3000), output (3000);
        for (int n = 0; n < 3000; ++n)
            input[(std::size_t) n] = { std::sin (2.0 * M_PI * 0.003 * n), 0.5 * std::cos (2.0 * M_PI * 0.011 * n) };

        for (std::size_t n = 0; n < input.size(); ++n)
        {
            StereoFrame first, second;
            up.process (input[n], first, second);
            output[n] = down.process (first, second);
        }

        // Each filter delays by 11 frames at the doubled rate, so the two passes add up to 22,
        // which is 11 input frames.
        constexpr int delay = 11;
        double worst = 0.0;
        for (std::size_t n = 500; n < output.size(); ++n)
            worst = std::max ({ worst, std::abs (output[n].left - input[n - delay].left), std::abs (output[n].right - input[n - delay].right) });

        EXPECT_LT (worst, 1.0e-5) << taps;
    }
}

// The block forms against the single-frame forms they stand for, over blocks that cross the
// history's head room and end part-way through it.
TEST (HalfBand, BlocksGiveWhatSingleFramesGive)
{
    HalfBandUpSampler singleUp (25, 2.0), blockUp (25, 2.0);
    HalfBandDownSampler singleDown (25, 1.0), blockDown (25, 1.0);
    constexpr int frames = 400;
    std::vector<StereoFrame> input (frames), doubled (2 * frames), expectedDoubled (2 * frames);
    std::vector<StereoFrame> output (frames), expected (frames);

    for (int n = 0; n < frames; ++n)
        input[(std::size_t) n] = { std::sin (0.37 * n) + 0.1 * std::cos (2.9 * n), std::cos (1.3 * n) };

    for (std::size_t n = 0; n < frames; ++n)
    {
        singleUp.process (input[n], expectedDoubled[2 * n], expectedDoubled[2 * n + 1]);
        expected[n] = singleDown.process (expectedDoubled[2 * n], expectedDoubled[2 * n + 1]);
    }

    const int blockSizes[] { 1, 5, 32, 33, 70, 3 };

    // The index moves on only in the loop step, so count and step use the same entry. The sizes
    // repeat every 144 frames, and the last block, starting at 359, is cut from 70 to 41.
    for (int n = 0, block = 0; n < frames; n += blockSizes[block++ % 6])
    {
        const int count = std::min (blockSizes[block % 6], frames - n);
        blockUp.process (input.data() + n, doubled.data() + 2 * n, count);
        blockDown.process (doubled.data() + 2 * n, output.data() + n, count);
    }

    for (std::size_t n = 0; n < frames; ++n)
    {
        ASSERT_EQ (doubled[2 * n], expectedDoubled[2 * n]) << n;
        ASSERT_EQ (doubled[2 * n + 1], expectedDoubled[2 * n + 1]) << n;
        ASSERT_EQ (output[n], expected[n]) << n;
    }
}
