#pragma once

#include "dsp/core/AlignedBuffer.h"

#include <algorithm>
#include <cstdint>
#include <limits>

/** The minimum (or maximum) of the last N values pushed.

    The values sit in a ring cut into blocks of B (a power of two, at most N). When a block is
    complete, the extremes of each of its tails are taken once, from its end backwards; the
    window is then the tail of its oldest block, whole blocks, and the part of the newest block
    written so far, whose extreme is kept as it grows. A push costs a few comparisons and no
    data-dependent branch; the whole blocks between the ends are looked over again only when
    either end enters a new block. push returns the value that left the window: the object
    doubles as a delay line of N.

    A reset writes its fill into the window's slots only as the oldest end reaches them, so that
    resetting a long window on the audio thread costs no more than the pushes after it.

    reserve allocates; setLength within the reserved capacity and everything else does not.
*/
template <bool TracksMaximum>
class SlidingExtremum
{
public:
    /** Makes setLength up to this many values allocation-free; a new allocation empties the window. */
    void reserve (uint32_t maxLength);

    /** At least 1; allocates only beyond the reserved capacity. A new length fills the window
        with 0; the same length keeps it. */
    void setLength (uint32_t newLength);
    uint32_t getLength() const noexcept { return length; }

    /** Fills the window with a value. */
    void reset (double fill) noexcept;

    double push (double x) noexcept
    {
        fillUpTo (leavingPosition + 2);
        const double leaving = values[leavingPosition];
        values[writePosition] = x;
        newest = better (x, newest);

        bool endsMoved = false;

        if (((++writePosition) & blockMask) == 0)
        {
            completeBlock();
            endsMoved = true;
        }

        if (++leavingPosition == ringLength)
            leavingPosition = 0;

        endsMoved |= (leavingPosition & blockMask) == 0;

        if (endsMoved)
            lookOverWholeBlocks();

        // The oldest value left in the window is the one the next push overwrites.
        extreme = better (better (tails[leavingPosition], wholeBlocks), newest);
        return leaving;
    }

    /** As push for each value, in place: each becomes the extreme after its push. Between the
        pushes where either end enters a new block, a run of them is a short loop of its own. */
    void push (double* data, int count) noexcept
    {
        for (int i = 0; i < count;)
        {
            const uint32_t block = blockMask + 1;
            const auto quiet = std::min (block - (writePosition & blockMask), block - (leavingPosition & blockMask)) - 1;
            const int run = (int) std::min (quiet, (uint32_t) (count - i));
            fillUpTo (leavingPosition + (uint32_t) run + 1);
            double* const v = values.data() + writePosition;
            const double* const t = tails.data() + leavingPosition + 1;
            const double whole = wholeBlocks;
            double best = newest;

            for (int j = 0; j < run; ++j)
            {
                const double x = data[i + j];
                v[j] = x;
                best = better (x, best);
                data[i + j] = better (better (t[j], whole), best);
            }

            if (run > 0)
            {
                writePosition += (uint32_t) run;
                leavingPosition += (uint32_t) run;
                newest = best;
                extreme = data[i + run - 1];
                i += run;
            }

            if (i < count)
            {
                push (data[i]);
                data[i++] = extreme;
            }
        }
    }

    double getExtreme() const noexcept { return extreme; }

private:
    static constexpr double neutral = TracksMaximum ? -std::numeric_limits<double>::max()
                                                    : std::numeric_limits<double>::max();

    /** The better of two values, the first one if it is better, else the second. */
    static double better (double a, double b) noexcept { return (TracksMaximum ? a > b : a < b) ? a : b; }

    static uint32_t blockLengthFor (uint32_t windowLength) noexcept;
    static uint32_t ringLengthFor (uint32_t windowLength) noexcept;

    void completeBlock() noexcept;
    void lookOverWholeBlocks() noexcept;

    /** Writes the fill of the last reset into the window's slots before end (values and tails)
        that the oldest end has not passed since. The newest end writes its slots before the
        oldest end comes round to them, so only the slots of the first window need the fill. */
    void fillUpTo (uint32_t end) noexcept
    {
        end = std::min (end, ringLength);

        if (end > filledTo)
        {
            std::fill (values.data() + filledTo, values.data() + end, pendingFill);
            std::fill (tails.data() + filledTo, tails.data() + end, pendingFill);
            filledTo = end;
        }
    }

    AlignedBuffer<double> values, tails, blockExtremes;
    uint32_t length = 0, blockMask = 0, blockShift = 0, ringLength = 0;
    uint32_t writePosition = 0, leavingPosition = 0;
    double newest = neutral, wholeBlocks = neutral, extreme = 0.0;

    // The first window's slots from filledTo to the ring's end count as pendingFill.
    double pendingFill = 0.0;
    uint32_t filledTo = 0;
};

using SlidingMinimum = SlidingExtremum<false>;
using SlidingMaximum = SlidingExtremum<true>;
