#include "dsp/filters/BiquadLanes.h"
#include "dsp/filters/FilterDesign.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
StereoCascade threeSections()
{
    StereoCascade cascade (3);
    cascade[0].setCoefficients (lowShelf (0.01, 0.7, 4.0));
    cascade[1].setCoefficients (peakFilter (0.1, 2.0, 0.3));
    cascade[2].setCoefficients (highShelf (0.3, 0.5, 2.0));
    return cascade;
}

StereoFrame input (int n) { return { std::sin (0.05 * n) + 0.1 * std::sin (1.3 * n), 0.5 * std::sin (0.21 * n) }; }

template <bool sharedHistory>
void processLanes (StereoCascade& cascade, StereoFrame* frames, int count)
{
    CascadeLanes<DoubleLanes2, 3, sharedHistory> lanes;
    load (lanes, cascade);

    for (int i = 0; i < count; ++i)
    {
        DoubleLanes2 x { frames[i].left, frames[i].right };
        lanes.tick (x);
        frames[i] = { x[0], x[1] };
    }

    store (lanes, cascade);
}
} // namespace

// Lanes that keep each section's input history once, as the previous section's output history,
// give the cascade's frame-by-frame results to the bit, and leave a state that the plain
// cascade and the next block carry on from.
TEST (CascadeLanes, SharedHistoryGivesWhatTheCascadeGives)
{
    for (const bool shared : { true, false })
    {
        auto frames = threeSections(), blocks = threeSections();
        int n = 0;

        for (const int count : { 33, 1, 7, 0, 20, 33 })
        {
            StereoFrame block[33];

            for (int i = 0; i < count; ++i)
                block[i] = input (n + i);

            ASSERT_TRUE (sharesHistory (blocks, 3));

            if (shared)
                processLanes<true> (blocks, block, count);
            else
                processLanes<false> (blocks, block, count);

            for (int i = 0; i < count; ++i, ++n)
            {
                const auto expected = frames.process (input (n));
                ASSERT_EQ (block[i].left, expected.left) << n;
                ASSERT_EQ (block[i].right, expected.right) << n;
            }
        }

        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ (blocks[k].x1.left, frames[k].x1.left) << k;
            EXPECT_EQ (blocks[k].y2.right, frames[k].y2.right) << k;
        }
    }
}

// A section whose state was set other than by running the cascade breaks the shared history
// until two frames have run through it.
TEST (CascadeLanes, ASectionAddedToARunningCascadeDoesNotShareItsHistory)
{
    StereoCascade cascade (2);
    cascade[0].setCoefficients (lowShelf (0.01, 0.7, 4.0));

    for (int n = 0; n < 10; ++n)
        cascade.process (input (n));

    EXPECT_TRUE (sharesHistory (cascade, 2));
    cascade.setCount (3);
    EXPECT_FALSE (sharesHistory (cascade, 3));
    cascade.process (input (10));
    EXPECT_FALSE (sharesHistory (cascade, 3));
    cascade.process (input (11));
    EXPECT_TRUE (sharesHistory (cascade, 3));
}
