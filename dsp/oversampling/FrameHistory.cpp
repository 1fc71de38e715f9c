#include "dsp/oversampling/FrameHistory.h"

#include <algorithm>
#include <cstring>

void FrameHistory::setLength (int frames)
{
    length = std::max (frames, 1);
    buffer.allocate ((std::size_t) (2 * length + headRoom));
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
    // The previous push may have run into the head room; its caller has finished reading, so
    // the newest frames can now move back up to the top.
    if (writeIndex < 0)
        moveNewestToTop();

    n = std::clamp (n, 0, headRoom);

    for (int j = 0; j < n; ++j)
        *slot (writeIndex - 1 - j) = frames[j * stride];

    writeIndex -= n;
    return slot (writeIndex);
}
