#include "dsp/core/DelayLine.h"

#include "dsp/core/StereoFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
uint32_t lengthFor (double seconds, double rate, uint32_t frames) noexcept
{
    const double extra = std::ceil (seconds * rate);

    // Negative or NaN durations add nothing.
    if (! (extra > 0.0))
        return frames;

    const double total = extra + (double) frames;
    return total < (double) std::numeric_limits<uint32_t>::max() ? (uint32_t) total
                                                                 : std::numeric_limits<uint32_t>::max();
}
} // namespace

template <typename Sample>
void DelayLine<Sample>::setLength (double seconds, double rate, uint32_t frames, Sample fill)
{
    const uint32_t newLength = lengthFor (seconds, rate, frames);

    if (newLength == length)
        return;

    const uint32_t kept = std::min (length, newLength);

    if (newLength > ring.getCapacity())
    {
        AlignedBuffer<Sample> newRing;
        newRing.allocateUninitialised (newLength);
        auto* target = newRing.data();

        for (uint32_t i = 0; i < kept; ++i)
            target[newLength - kept + i] = ring[(writePosition + length - kept + i) % length];

        std::fill (target, target + (newLength - kept), fill);
        ring = std::move (newRing);
    }
    else if (kept == 0)
    {
        std::fill (ring.data(), ring.data() + newLength, fill);
    }
    else
    {
        auto* slots = ring.data();

        // Oldest first, then move the newest to the end of the new length; the ranges overlap
        // when growing, so the copy runs backwards then.
        std::rotate (slots, slots + writePosition, slots + length);

        if (newLength > length)
            std::move_backward (slots + (length - kept), slots + length, slots + newLength);
        else
            std::move (slots + (length - kept), slots + length, slots + (newLength - kept));
        std::fill (slots, slots + (newLength - kept), fill);
    }

    length = newLength;
    writePosition = 0;
}

template <typename Sample>
void DelayLine<Sample>::reserve (uint32_t frames)
{
    if (frames <= ring.getCapacity())
        return;

    AlignedBuffer<Sample> newRing;
    newRing.allocateUninitialised (frames);

    for (uint32_t i = 0; i < length; ++i)
        newRing[i] = ring[(writePosition + i) % length];

    ring = std::move (newRing);
    writePosition = 0;
}

template <typename Sample>
void DelayLine<Sample>::clear (Sample fill) noexcept
{
    std::fill (ring.data(), ring.data() + length, fill);
    writePosition = 0;
}

template <typename Sample>
void DelayLine<Sample>::process (Sample* data, int count) noexcept
{
    if (length == 0)
        return;

    auto position = writePosition;

    // A ring shorter than the block wraps within it many times: a wrap test per sample costs
    // less than a run per pass.
    if (length < (uint32_t) count)
    {
        auto* slots = ring.data();

        for (int i = 0; i < count; ++i)
        {
            std::swap (data[i], slots[position]);

            if (++position == length)
                position = 0;
        }

        writePosition = position;
        return;
    }

    // Otherwise a run at a time up to the ring's end, so that the exchange loop has no wrap test.
    for (int done = 0; done < count;)
    {
        const auto run = (int) std::min ((uint32_t) (count - done), length - position);
        Sample* slots = ring.data() + position;
        Sample* samples = data + done;

#pragma GCC unroll 4
        for (int i = 0; i < run; ++i)
        {
            const Sample leaving = slots[i];
            slots[i] = samples[i];
            samples[i] = leaving;
        }

        done += run;
        position += (uint32_t) run;

        if (position == length)
            position = 0;
    }

    writePosition = position;
}

template class DelayLine<double>;
template class DelayLine<StereoFrame>;
