#pragma once

#include "dsp/core/AlignedBuffer.h"

#include <array>
#include <cstdint>

/** The minimum (or maximum) of the last N values pushed.

    The window sits under an 8-ary tree of partial extremes, each level padded to a multiple of
    eight with the neutral value, so a push costs O(log8 N) and the root is the window's extreme.
    push returns the value that left the window: the object doubles as a delay line of N.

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

    /** Fills the window with a value; write position 0. */
    void reset (double fill) noexcept;

    double push (double x) noexcept;

    double getExtreme() const noexcept { return nodes[levelStart[(size_t) topLevel]]; }

private:
    static constexpr int maxLevels = 16;

    static bool isBetter (double a, double b) noexcept { return TracksMaximum ? a > b : a < b; }
    static uint32_t treeSize (uint32_t windowLength) noexcept;
    void layOut() noexcept;
    void rebuildParents (uint32_t fromLevel) noexcept;

    AlignedBuffer<double> nodes;
    std::array<uint32_t, maxLevels> levelStart {}, levelLength {};
    int topLevel = 0;
    uint32_t length = 0, writePosition = 0;
};

using SlidingMinimum = SlidingExtremum<false>;
using SlidingMaximum = SlidingExtremum<true>;
