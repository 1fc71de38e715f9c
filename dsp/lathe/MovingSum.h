#pragma once

#include "dsp/core/AlignedBuffer.h"
#include "dsp/core/StereoFrame.h"

#include <algorithm>
#include <cstdint>

/** The sum (and mean) of the last N values pushed, doubles or stereo frames, in O(1) a push.

    The sum is held in two parts: what was pushed since the last rebuild, and what remains in
    the ring from before it. Every N pushes the ring holds exactly the values of the first part,
    which then becomes the second: rounding errors never outlive one window.

    reserve allocates; setLength within the reserved capacity and everything else does not.
*/
template <typename Sample>
class MovingSum
{
public:
    void reserve (uint32_t maxLength)
    {
        if (maxLength > ring.getCapacity())
        {
            ring.allocateUninitialised (maxLength);
            reset (Sample {});
        }
    }

    /** At least 1; allocates only beyond the reserved capacity. A new length fills the ring
        with zeros; the same length keeps it. */
    void setLength (uint32_t newLength)
    {
        newLength = std::max (newLength, 1u);

        if (newLength == length)
            return;

        reserve (newLength);
        length = newLength;
        reset (Sample {});
    }

    uint32_t getLength() const noexcept { return length; }

    void reset (Sample fill) noexcept
    {
        std::fill (ring.data(), ring.data() + length, fill);
        sinceRebuild = Sample {};
        beforeRebuild = fill * (double) length;
        pushesSinceRebuild = 0;
        writePosition = 0;
    }

    /** Returns the value that left the window. */
    Sample push (Sample x) noexcept
    {
        auto& slot = ring[writePosition];
        const Sample leaving = slot;
        slot = x;
        sinceRebuild = sinceRebuild + x;
        beforeRebuild = beforeRebuild - leaving;

        if (++pushesSinceRebuild == length)
        {
            beforeRebuild = sinceRebuild;
            sinceRebuild = Sample {};
            pushesSinceRebuild = 0;
        }

        if (++writePosition == length)
            writePosition = 0;

        return leaving;
    }

    Sample getSum() const noexcept { return beforeRebuild + sinceRebuild; }
    Sample getAverage() const noexcept { return getSum() * (1.0 / (double) length); }

private:
    AlignedBuffer<Sample> ring;
    Sample sinceRebuild {}, beforeRebuild {};
    uint32_t length = 0, writePosition = 0, pushesSinceRebuild = 0;
};

using MovingAverage = MovingSum<double>;
using StereoMovingSum = MovingSum<StereoFrame>;
