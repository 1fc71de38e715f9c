#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/** Where one coarse block (1/195 s) of a disc side lies on the disc and how far its groove
    swings. Lengths in metres. */
struct CoarseBlock
{
    double radius = 0.0; // the groove's radial position
    double halfWidth = 0.0; // H, negative: the groove at rest is -2H wide
    double lateralMinimum = 0.0;
    double lateralMaximum = 0.0;
    double verticalMinimum = 0.0;
    double verticalMaximum = 0.0;
    double velocity = 0.0; // m/s
};

inline void clearCoarseBlock (CoarseBlock& block) noexcept { block = {}; }

/** Block i of a block vector; a cleared block for an index outside it. */
inline CoarseBlock coarseBlockAt (const std::vector<CoarseBlock>& blocks, int64_t index) noexcept
{
    if (index < 0 || (uint64_t) index >= blocks.size())
        return {};

    return blocks[(size_t) index];
}
