#include "dsp/lathe/SlidingExtremum.h"

#include <algorithm>

namespace
{
// Longer blocks make their completion dearer, shorter ones the look over the whole blocks.
constexpr uint32_t longestBlock = 1024;
} // namespace

template <bool TracksMaximum>
uint32_t SlidingExtremum<TracksMaximum>::blockLengthFor (uint32_t windowLength) noexcept
{
    uint32_t block = 1;

    while (block * 2 <= std::min (windowLength, longestBlock))
        block *= 2;

    return block;
}

template <bool TracksMaximum>
uint32_t SlidingExtremum<TracksMaximum>::ringLengthFor (uint32_t windowLength) noexcept
{
    // Room for the window, the block being written and a whole oldest block, in whole blocks.
    const auto block = blockLengthFor (windowLength);
    return (windowLength + 3 * block - 1) / block * block;
}

template <bool TracksMaximum>
void SlidingExtremum<TracksMaximum>::reserve (uint32_t maxLength)
{
    // Shorter windows have shorter blocks, never more of them than five or this.
    const auto size = ringLengthFor (std::max (maxLength, 1u));
    const auto blocks = std::max (5u, size / blockLengthFor (std::max (maxLength, 1u)) + 1);

    if (size > values.getCapacity() || blocks > blockExtremes.getCapacity())
    {
        values.allocateUninitialised (size);
        tails.allocateUninitialised (size);
        blockExtremes.allocateUninitialised (blocks);

        if (length > 0)
            reset (0.0);
    }
}

template <bool TracksMaximum>
void SlidingExtremum<TracksMaximum>::setLength (uint32_t newLength)
{
    newLength = std::max (newLength, 1u);

    if (newLength == length)
        return;

    reserve (newLength);
    length = newLength;
    reset (0.0);
}

template <bool TracksMaximum>
void SlidingExtremum<TracksMaximum>::reset (double fill) noexcept
{
    if (length == 0)
        return;

    const auto block = blockLengthFor (length);
    blockMask = block - 1;
    blockShift = 0;

    while ((1u << blockShift) < block)
        ++blockShift;

    ringLength = ringLengthFor (length);
    std::fill (blockExtremes.data(), blockExtremes.data() + (ringLength >> blockShift), fill);

    // The window holds the last values of the ring; a new block starts at its beginning. Its
    // slots take the fill as the oldest end reaches them.
    writePosition = 0;
    leavingPosition = ringLength - length;
    pendingFill = fill;
    filledTo = leavingPosition;
    newest = neutral;
    lookOverWholeBlocks();
    extreme = fill;
}

template <bool TracksMaximum>
void SlidingExtremum<TracksMaximum>::completeBlock() noexcept
{
    const auto* v = values.data();
    auto* t = tails.data();
    const auto start = writePosition - (blockMask + 1);
    double best = v[writePosition - 1];
    t[writePosition - 1] = best;

    for (auto i = writePosition - 1; i-- > start;)
    {
        best = better (v[i], best);
        t[i] = best;
    }

    blockExtremes[start >> blockShift] = best;
    newest = neutral;

    if (writePosition == ringLength)
        writePosition = 0;
}

template <bool TracksMaximum>
void SlidingExtremum<TracksMaximum>::lookOverWholeBlocks() noexcept
{
    // The blocks after the oldest one up to the one being written.
    const auto blocks = ringLength >> blockShift;
    const auto last = writePosition >> blockShift;
    double best = neutral;

    for (auto k = (leavingPosition >> blockShift) + 1;; ++k)
    {
        if (k == blocks)
            k = 0;

        if (k == last)
            break;

        best = better (blockExtremes[k], best);
    }

    wholeBlocks = best;
}

template class SlidingExtremum<false>;
template class SlidingExtremum<true>;
