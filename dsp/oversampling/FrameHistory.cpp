#include "dsp/oversampling/FrameHistory.h"

#include <algorithm>
#include <cstring>

namespace
{
/** Frames 0, stride, 2 stride ... of from to to[0], to[-1], to[-2] ..., four at a time where
    the stride is known when built. */
template <int stride>
void copyDownwards (const StereoFrame* from, StereoFrame* to, int n, int runtimeStride) noexcept
{
    const int s = stride > 0 ? stride : runtimeStride;
    int j = 0;

    for (; j + 4 <= n; j += 4)
    {
        to[-j] = from[j * s];
        to[-j - 1] = from[(j + 1) * s];
        to[-j - 2] = from[(j + 2) * s];
        to[-j - 3] = from[(j + 3) * s];
    }

    for (; j < n; ++j)
        to[-j] = from[j * s];
}
} // namespace

void FrameHistory::setLength (int frames)
{
    length = std::max (frames, 1);
    buffer.allocate ((std::size_t) (2 * length + room));
    writeIndex = length;
}

void FrameHistory::reset() noexcept
{
    buffer.clear();
    writeIndex = length;
}

void FrameHistory::moveNewestToTop() noexcept
{
    std::memmove (static_cast<void*> (slot (length)), slot (writeIndex), (std::size_t) length * sizeof (StereoFrame));
    writeIndex = length;
}

const StereoFrame* FrameHistory::push (const StereoFrame* frames, int n, int stride) noexcept
{
    // Where this push would run out of room, the newest frames move back up to the top: the
    // caller of the previous push has finished reading.
    n = std::clamp (n, 0, headRoom);

    if (writeIndex - n < -room)
        moveNewestToTop();

    StereoFrame* const newest = slot (writeIndex - 1);

    switch (stride)
    {
        case 1:
            copyDownwards<1> (frames, newest, n, stride);
            break;
        case 2:
            copyDownwards<2> (frames, newest, n, stride);
            break;
        case 4:
            copyDownwards<4> (frames, newest, n, stride);
            break;
        default:
            copyDownwards<0> (frames, newest, n, stride);
            break;
    }

    writeIndex -= n;
    return slot (writeIndex);
}
