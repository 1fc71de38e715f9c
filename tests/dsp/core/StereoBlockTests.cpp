/*
 * Fills sample blocks by hand and compares the results exactly. A stereo block loads two channel
 * arrays, is scaled in place and is copied back out, while a mono block returns a scaled copy.
 * Each test sets count before the calls, since it tells them how many entries are valid.
 */
#include "dsp/core/MonoBlock.h"
#include "dsp/core/StereoBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST (StereoBlock, GuardSilencesWholeBlockOnNaNOrOutOfRangeSample)
{
    struct Case
    {
        double badSample;
        bool silenced;
    };

    // The limit itself is silenced and 99999.99 is kept, for either sign.
    const Case cases[] = {
        { std::numeric_limits<double>::quiet_NaN(), true },
        { std::numeric_limits<double>::infinity(), true },
        { 100000.0, true },
        { -100000.0, true },
        { 99999.99, false },
        { -99999.99, false },
    };

    for (const auto& c : cases)
    {
        std::vector<double> left (32, 0.25), right (32, -0.5);
        // One bad sample in one channel must silence both channels of every frame.
        right[17] = c.badSample;

        StereoBlock block;
        for (auto& f : block.frames)
            f = { 7.0, 7.0 }; // stale content beyond count must be silenced too

        block.count = 32;
        block.fillFromChannels (left.data(), right.data());

        SCOPED_TRACE (c.badSample);
        EXPECT_EQ (block.count, 32);

        if (c.silenced)
        {
            for (const auto& f : block.frames)
                EXPECT_EQ (f, (StereoFrame { 0.0, 0.0 }));
        }
        else
        {
            EXPECT_EQ (block.frames[0], (StereoFrame { 0.25, -0.5 }));
            // A large sample within the limit passes unchanged, not clamped.
            EXPECT_EQ (block.frames[17].right, c.badSample);
        }
    }
}

TEST (StereoBlock, GainAndChannelCopiesTouchOnlyValidFrames)
{
    StereoBlock block;
    block.count = 3;
    for (int i = 0; i < StereoBlock::maxFrames; ++i)
        block.frames[i] = { (double) i, -(double) i };

    block.applyGain (2.0);

    double left[3], right[3];
    block.copyToChannels (left, right);
    EXPECT_EQ (left[2], 4.0);
    EXPECT_EQ (right[1], -2.0);
    // Frame 3 is the first past count; a gain running over it would give 6 and -6.
    EXPECT_EQ (block.frames[3], (StereoFrame { 3.0, -3.0 }));
}

TEST (MonoBlock, MultiplyReturnsScaledCopy)
{
    MonoBlock block;
    block.count = 3;
    block.samples[0] = 1.0;
    block.samples[1] = 2.0;
    block.samples[2] = 3.0;
    const double gains[] = { 0.5, -1.0, 2.0 };

    const auto product = block.multiply (gains);

    EXPECT_EQ (product.count, 3);
    EXPECT_EQ (product.samples[0], 0.5);
    EXPECT_EQ (product.samples[1], -2.0);
    EXPECT_EQ (product.samples[2], 6.0);
    // The source keeps 2.0 although its product is -2.0.
    EXPECT_EQ (block.samples[1], 2.0);
}
