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

// The decimators push every stride-th frame of their input, newest first in the history, with
// the common strides copied by forms of their own: each must take the frames one at a time
// takes, over counts that end on and off a group of four and across moves to the top.
TEST (FrameHistory, StridedPushesTakeEveryStrideThFrame)
{
    for (const int stride : { 1, 2, 3, 4, 8 })
    {
        FrameHistory byFrame, byBlock;
        byFrame.setLength (24);
        byBlock.setLength (24);
        double next = 1.0;

        for (int count : { 32, 5, 32, 1, 6, 31, 32, 3, 32, 32, 17, 32, 29, 32 })
        {
            std::vector<StereoFrame> input ((size_t) (count * stride));

            for (auto& frame : input)
            {
                frame = { next, -next };
                next += 1.0;
            }

            const StereoFrame* a = nullptr;

            for (int j = 0; j < count; ++j)
                a = byFrame.push (input[(size_t) (j * stride)]);

            const StereoFrame* b = byBlock.push (input.data(), count, stride);

            for (int k = 0; k < count; ++k)
                ASSERT_EQ (b[k], input[(size_t) ((count - 1 - k) * stride)]) << "stride " << stride << ", frame " << k << " back";

            for (int k = 0; k <= 24; ++k)
                ASSERT_EQ (a[k], b[k]) << "stride " << stride << ", frame " << k << " back";
        }
    }
}
