#pragma once

#include <cmath>

/** Per-block disc data come at 195 blocks per second of programme. */
inline constexpr int coarseBlocksPerSecond = 195;

/** The index of the 1/195-second block that holds a time; times before zero give negative indices. */
inline int secondsToCoarseBlock (double seconds) noexcept
{
    return (int) std::floor (seconds * coarseBlocksPerSecond);
}
