/*
 * Scales a block into a fresh one; gains must hold at least the clamped count.
 */
#include "dsp/core/MonoBlock.h"

#include <algorithm>

MonoBlock MonoBlock::multiply (const double* gains) const noexcept
{
    MonoBlock result;
    result.count = std::clamp (count, 0, maxFrames);

    for (int i = 0; i < result.count; ++i)
        result.samples[i] = samples[i] * gains[i];

    return result;
}
