#pragma once

#include "dsp/core/AlignedBuffer.h"
#include "dsp/core/StereoFrame.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>

/** The sum (and mean) of the last N values pushed, doubles or stereo frames, in O(1) a push.

    The sum is held in two parts: what was pushed since the last rebuild, and what remains in
    the ring from before it. Every N pushes the ring holds exactly the values of the first part,
    which then becomes the second: rounding errors never outlive one window.

    A reset writes its fill into each slot only as the pushes reach it, so that resetting a long
    window on the audio thread costs no more than the pushes after it.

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
        pendingFill = fill;
        filledTo = 0;
        sinceRebuild = Sample {};
        beforeRebuild = fill * (double) length;
        pushesSinceRebuild = 0;
        writePosition = 0;
    }

    /** Returns the value that left the window. */
    Sample push (Sample x) noexcept
    {
        fillUpTo (writePosition + 1);
        const Sample leaving = ring[writePosition];
        push (&x, 1);
        return leaving;
    }

    /** As push for each value, with getSum() after each push written to sums (which may be
        the values' array). The running state stays in locals over the block. */
    void push (const Sample* values, Sample* sums, int count) noexcept { pushBlock<true> (values, sums, count); }

    /** As push for each value, where only the sum after the block is wanted. */
    void push (const Sample* values, int count) noexcept { pushBlock<false> (values, nullptr, count); }

    /** Whether two sums have one length and stand at the same point of their windows, so that
        pushSideBySide can run them. */
    bool isInStepWith (const MovingSum& other) const noexcept
    {
        return length == other.length && writePosition == other.writePosition && pushesSinceRebuild == other.pushesSinceRebuild;
    }

    /** push (values, sums, count) on two sums in step, a's values and sums in the left lanes and
        b's in the right (sums may be the values' array): each lane with the arithmetic of push,
        the window's bookkeeping shared. */
    static void pushSideBySide (MovingSum& a, MovingSum& b, const StereoFrame* values, StereoFrame* sums, int count) noexcept
    {
        static_assert (std::is_same_v<Sample, double>);
        double* const left = a.ring.data();
        double* const right = b.ring.data();
        __m128d since = _mm_set_pd (b.sinceRebuild, a.sinceRebuild), before = _mm_set_pd (b.beforeRebuild, a.beforeRebuild);
        uint32_t pushes = a.pushesSinceRebuild, position = a.writePosition;
        const uint32_t windowLength = a.length;

        // Runs as in push: each ends at the next rebuild or at the ring's end.
        for (int i = 0; i < count;)
        {
            const int run = (int) std::min ({ (uint32_t) (count - i), windowLength - position, windowLength - pushes });
            a.fillUpTo (position + (uint32_t) run);
            b.fillUpTo (position + (uint32_t) run);
            double* const leftSlot = left + position;
            double* const rightSlot = right + position;

            for (int j = 0; j < run; ++j)
            {
                const __m128d x = _mm_load_pd (&values[i + j].left);
                const __m128d leaving = _mm_loadh_pd (_mm_load_sd (leftSlot + j), rightSlot + j);
                _mm_storel_pd (leftSlot + j, x);
                _mm_storeh_pd (rightSlot + j, x);
                since = _mm_add_pd (since, x);
                before = _mm_sub_pd (before, leaving);
                _mm_store_pd (&sums[i + j].left, _mm_add_pd (before, since));
            }

            i += run;
            position += (uint32_t) run;
            pushes += (uint32_t) run;

            if (pushes == windowLength)
            {
                before = since;
                since = _mm_setzero_pd();
                pushes = 0;
                _mm_store_pd (&sums[i - 1].left, _mm_add_pd (before, since));
            }

            if (position == windowLength)
                position = 0;
        }

        _mm_storel_pd (&a.sinceRebuild, since);
        _mm_storeh_pd (&b.sinceRebuild, since);
        _mm_storel_pd (&a.beforeRebuild, before);
        _mm_storeh_pd (&b.beforeRebuild, before);
        a.pushesSinceRebuild = b.pushesSinceRebuild = pushes;
        a.writePosition = b.writePosition = position;
    }

    Sample getSum() const noexcept { return beforeRebuild + sinceRebuild; }
    Sample getAverage() const noexcept { return getSum() * (1.0 / (double) length); }

    /** Pushes for a block loop that does them itself, with the running sums in its own locals:
        the ring's slots from the write position, as many as can take values before the window's
        bookkeeping steps in, and the two parts of the sum. Each push takes a slot's value as the
        one leaving, stores the new one there, adds it to since and takes the leaving one from
        before, in that arithmetic; endRun then takes the run back, its count cut to the pushes
        done. */
    struct Run
    {
        Sample* slots;
        int count;
        Sample since, before;
    };

    Run beginRun (int wanted) noexcept
    {
        const auto count = std::min ({ (uint32_t) wanted, length - writePosition, length - pushesSinceRebuild });
        fillUpTo (writePosition + count);
        return { ring.data() + writePosition, (int) count, sinceRebuild, beforeRebuild };
    }

    void endRun (const Run& run) noexcept
    {
        sinceRebuild = run.since;
        beforeRebuild = run.before;
        writePosition += (uint32_t) run.count;
        pushesSinceRebuild += (uint32_t) run.count;

        if (pushesSinceRebuild == length)
        {
            beforeRebuild = sinceRebuild;
            sinceRebuild = Sample {};
            pushesSinceRebuild = 0;
        }

        if (writePosition == length)
            writePosition = 0;
    }

private:
    /** Writes the fill of the last reset into the slots up to end that no push has reached
        since: the pushes reach the slots in order, from slot 0 on. */
    void fillUpTo (uint32_t end) noexcept
    {
        if (end > filledTo)
        {
            std::fill (ring.data() + filledTo, ring.data() + end, pendingFill);
            filledTo = end;
        }
    }

    template <bool WritesSums>
    void pushBlock (const Sample* values, Sample* sums, int count) noexcept
    {
        // A run ends at the next rebuild or at the ring's end, so the loop over it has no test.
        for (int i = 0; i < count;)
        {
            auto run = beginRun (count - i);
            Sample* const slot = run.slots;
            Sample since = run.since, before = run.before;

            for (int j = 0; j < run.count; ++j)
            {
                const Sample x = values[i + j];
                const Sample leaving = slot[j];
                slot[j] = x;
                since = since + x;
                before = before - leaving;

                if constexpr (WritesSums)
                    sums[i + j] = before + since;
            }

            run.since = since;
            run.before = before;
            endRun (run);
            i += run.count;

            // The sum after a rebuild, whose rounding differs from the one before it.
            if constexpr (WritesSums)
                if (pushesSinceRebuild == 0)
                    sums[i - 1] = getSum();
        }
    }

    AlignedBuffer<Sample> ring;
    Sample sinceRebuild {}, beforeRebuild {};
    uint32_t length = 0, writePosition = 0, pushesSinceRebuild = 0;

    // Slots from filledTo to the length still hold whatever was there before the last reset:
    // they count as pendingFill.
    Sample pendingFill {};
    uint32_t filledTo = 0;
};

using MovingAverage = MovingSum<double>;
using StereoMovingSum = MovingSum<StereoFrame>;
