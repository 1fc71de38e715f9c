#include "dsp/oversampling/FrameHistory.h"

#include <gtest/gtest.h>

#include <vector>

// The per-frame samplers push one frame at a time through an inline form: over many moves of
// the newest frames back to the top, it must leave the history the block form leaves.
TEST (FrameHistory, SingleFramePushesLeaveWhatBlockPushesLeave)
{
    for (const int length : { 1, 12, 40 })
    {
        FrameHistory byFrame, byBlock;
        byFrame.setLength (length);
        byBlock.setLength (length);
        double next = 1.0;

        for (int count : { 1, 3, 32, 7, 32, 1, 20, 32, 5, 31, 32, 2 })
        {
            std::vector<StereoFrame> frames ((size_t) count);

            for (auto& frame : frames)
            {
                frame = { next, -next };
                next += 1.0;
            }

            const StereoFrame* a = nullptr;

            for (const auto& frame : frames)
                a = byFrame.push (frame);

            const StereoFrame* b = byBlock.push (frames.data(), count);

            for (int k = 0; k < length; ++k)
                ASSERT_EQ (a[k], b[k]) << "length " << length << ", frame " << k << " back";
        }
    }
}
