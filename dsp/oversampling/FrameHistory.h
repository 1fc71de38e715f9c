#pragma once

#include "dsp/core/AlignedBuffer.h"
#include "dsp/core/StereoFrame.h"

/** The input history of an FIR sampler: the newest `length` frames, contiguous, newest first.

    New frames are written downwards, so a smaller index holds a newer frame; the room below
    index 0 takes four whole blocks of 32 frames before the newest `length` frames are copied
    back up to the top. Sized in the constructor of its owner; push never allocates.
*/
class FrameHistory
{
public:
    /** The most frames one push takes. */
    static constexpr int headRoom = 32;

    void setLength (int frames);
    int getLength() const noexcept { return length; }

    /** Silence, write index at the top. */
    void reset() noexcept;

    /** Pushes n <= headRoom frames, oldest first, taking every stride-th from frames. Returns
        the newest one's slot: slot[k] is the frame k steps older, for k below n + getLength().
        It stays valid until the next push. */
    const StereoFrame* push (const StereoFrame* frames, int n, int stride = 1) noexcept;

    /** As push of one frame; per-frame samplers call it, so it stays inline. */
    const StereoFrame* push (StereoFrame frame) noexcept
    {
        if (writeIndex <= -room)
            moveNewestToTop();

        *slot (--writeIndex) = frame;
        return slot (writeIndex);
    }

private:
    static constexpr int room = 4 * headRoom;

    void moveNewestToTop() noexcept;
    StereoFrame* slot (int index) noexcept { return buffer.data() + room + index; }

    AlignedBuffer<StereoFrame> buffer;
    int length = 0;
    int writeIndex = 0;
};
