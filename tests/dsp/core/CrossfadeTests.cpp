/*
 * Checks the crossfade between a main block and an alternative, which writes its mix into the main
 * block. Feeding constant 1 against constant 0 turns the output into the weight curve itself, so
 * ramps compare exactly. The fade carries its position from one call to the next, so the order of
 * calls within a test matters.
 */
#include "dsp/core/Crossfade.h"
#include "dsp/core/MonoBlock.h"
#include "dsp/core/StereoBlock.h"

#include <gtest/gtest.h>

namespace
{
MonoBlock constantBlock (double value, int count)
{
    MonoBlock b;
    b.count = count;
    for (int i = 0; i < count; ++i)
        b.samples[i] = value;
    return b;
}

// Main = 1, alternative = 0: the output is the main signal's weight, frame by frame.
std::vector<double> weights (Crossfade& fade, int count)
{
    auto main = constantBlock (1.0, count);
    fade.process (constantBlock (0.0, count), main);
    return { main.samples, main.samples + main.count };
}
} // namespace

TEST (Crossfade, FadesLinearlyAndLandsExactly)
{
    // The arguments are length, starting position and whether bypass is the target; position over
    // length is main's weight, so 4 of 4 is all main.
    Crossfade fade (4, 4, false);
    fade.setBypassed (true);

    // Each frame uses the weight before the step: 4/4 first, then 3/4, reaching 0 at the fifth
    // frame.
    EXPECT_EQ (weights (fade, 6), (std::vector<double> { 1.0, 0.75, 0.5, 0.25, 0.0, 0.0 }));
    EXPECT_TRUE (fade.restsOnBypass());

    // At rest on bypass the main block becomes the alternative, count included.
    MonoBlock main = constantBlock (3.0, 10);
    fade.process (constantBlock (-2.0, 5), main);
    EXPECT_EQ (main.count, 5);
    EXPECT_EQ (main.samples[4], -2.0);

    fade.setBypassed (false);
    EXPECT_EQ (weights (fade, 6), (std::vector<double> { 0.0, 0.25, 0.5, 0.75, 1.0, 1.0 }));
    EXPECT_TRUE (fade.restsOnMain());
}

TEST (Crossfade, ReversesAtOnceWhenSwitchedBackHalfWay)
{
    Crossfade fade (8, 8, true);

    EXPECT_EQ (weights (fade, 3), (std::vector<double> { 1.0, 0.875, 0.75 }));
    fade.setBypassed (false);
    // Three steps down from 8 leave position 5, so the way back starts at 5/8 = 0.625 without a
    // jump.
    EXPECT_EQ (weights (fade, 4), (std::vector<double> { 0.625, 0.75, 0.875, 1.0 }));
    EXPECT_TRUE (fade.restsOnMain());
}

TEST (Crossfade, AtRestOnMainLeavesMainBitExact)
{
    Crossfade fade (1600, 1600, false);

    StereoBlock main, alternative;
    main.count = alternative.count = 32;
    for (int i = 0; i < 32; ++i)
    {
        // In frame 0 the tiny term stands alone, and mixing such as 5 + (x - 5) would round it
        // away.
        main.frames[i] = { 0.1 * i + 1.0e-17, -0.3 * i };
        alternative.frames[i] = { 5.0, 5.0 };
    }

    const StereoBlock before = main;
    fade.process (alternative, main);

    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (main.frames[i], before.frames[i]);
}

TEST (Crossfade, JumpAndLengthKeepPositionInRange)
{
    Crossfade fade (100, 50, true);
    // Position 50 exceeds the new length, so it is cut to 20.
    fade.setLength (20);
    EXPECT_EQ (fade.getPosition(), 20u);

    fade.jumpToTarget();
    EXPECT_TRUE (fade.restsOnBypass());

    fade.setBypassed (false);
    fade.jumpToTarget();
    EXPECT_TRUE (fade.restsOnMain());

    Crossfade copy = fade;
    EXPECT_TRUE (copy.restsOnMain());
}
