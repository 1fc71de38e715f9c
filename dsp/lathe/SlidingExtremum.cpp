#include "dsp/lathe/SlidingExtremum.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr uint32_t fanOut = 8;

uint32_t roundUpToFanOut (uint32_t n) noexcept { return (n + fanOut - 1) / fanOut * fanOut; }
} // namespace

template <bool TracksMaximum>
uint32_t SlidingExtremum<TracksMaximum>::treeSize (uint32_t windowLength) noexcept
{
    uint32_t total = 0;

    for (uint32_t n = std::max (windowLength, 1u); n > 1; n = roundUpToFanOut (n) / fanOut)
        total += roundUpToFanOut (n);

    return total + 1;
}

template <bool TracksMaximum>
void SlidingExtremum<TracksMaximum>::reserve (uint32_t maxLength)
{
    const auto size = treeSize (maxLength);

    if (size > nodes.getCapacity())
    {
        nodes.allocateUninitialised (size);

        if (length > 0)
        {
            layOut();
            reset (0.0);
        }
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
    layOut();
    reset (0.0);
}

template <bool TracksMaximum>
void SlidingExtremum<TracksMaximum>::layOut() noexcept
{
    uint32_t start = 0;
    int level = 0;

    for (uint32_t n = length; n > 1; n = roundUpToFanOut (n) / fanOut, ++level)
    {
        levelStart[(size_t) level] = start;
        levelLength[(size_t) level] = roundUpToFanOut (n);
        start += roundUpToFanOut (n);
    }

    levelStart[(size_t) level] = start;
    levelLength[(size_t) level] = 1;
    topLevel = level;
}

template <bool TracksMaximum>
void SlidingExtremum<TracksMaximum>::reset (double fill) noexcept
{
    if (length == 0)
        return;

    constexpr double neutral = TracksMaximum ? -std::numeric_limits<double>::max()
                                             : std::numeric_limits<double>::max();
    auto* window = nodes.data();

    if (topLevel == 0)
    {
        window[0] = fill;
    }
    else
    {
        std::fill (window, window + length, fill);
        std::fill (window + length, window + levelLength[0], neutral);
        rebuildParents (0);
    }

    writePosition = 0;
}

template <bool TracksMaximum>
void SlidingExtremum<TracksMaximum>::rebuildParents (uint32_t fromLevel) noexcept
{
    for (auto level = (size_t) fromLevel; level < (size_t) topLevel; ++level)
    {
        const auto* children = nodes.data() + levelStart[level];
        auto* parents = nodes.data() + levelStart[level + 1];

        for (uint32_t p = 0; p < levelLength[level] / fanOut; ++p)
        {
            double best = children[p * fanOut];

            for (uint32_t c = 1; c < fanOut; ++c)
                if (isBetter (children[p * fanOut + c], best))
                    best = children[p * fanOut + c];

            parents[p] = best;
        }

        // Parents beyond the children's count are padding; keep them neutral.
        std::fill (parents + levelLength[level] / fanOut, parents + levelLength[level + 1], TracksMaximum ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max());
    }
}

template <bool TracksMaximum>
double SlidingExtremum<TracksMaximum>::push (double x) noexcept
{
    auto* all = nodes.data();
    const double leaving = all[writePosition];
    all[writePosition] = x;

    uint32_t index = writePosition;

    for (size_t level = 0; level < (size_t) topLevel; ++level)
    {
        const auto first = index / fanOut * fanOut;
        const auto* children = all + levelStart[level] + first;
        double best = children[0];

        for (uint32_t c = 1; c < fanOut; ++c)
            if (isBetter (children[c], best))
                best = children[c];

        index /= fanOut;
        auto& parent = all[levelStart[level + 1] + index];

        // An unchanged partial extreme leaves every one above it unchanged.
        if (parent == best)
            break;

        parent = best;
    }

    if (++writePosition == length)
        writePosition = 0;

    return leaving;
}

template class SlidingExtremum<false>;
template class SlidingExtremum<true>;
