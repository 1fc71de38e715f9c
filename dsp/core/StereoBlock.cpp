/*
 * Moves audio between separate channel arrays and interleaved frames, and scales it; each method
 * clamps count first, so 40 handles 33 frames and -1 none.
 */
#include "dsp/core/StereoBlock.h"

#include <algorithm>
#include <cmath>
#include <iterator>

void StereoBlock::fillFromChannels (const double* left, const double* right) noexcept
{
    const int n = std::clamp (count, 0, maxFrames);
    bool valid = true;

    for (int i = 0; i < n; ++i)
    {
        frames[i] = { left[i], right[i] };
        // The negated comparison also catches NaN.
        valid = valid && std::abs (left[i]) < blockGuardLimit && std::abs (right[i]) < blockGuardLimit;
    }

    // The copy above has already stored the bad sample, so all 33 frames are cleared, also those
    // past n; count keeps its value.
    if (! valid)
        std::fill (std::begin (frames), std::end (frames), StereoFrame {});
}

void StereoBlock::copyToChannels (double* left, double* right) const noexcept
{
    const int n = std::clamp (count, 0, maxFrames);

    for (int i = 0; i < n; ++i)
    {
        left[i] = frames[i].left;
        right[i] = frames[i].right;
    }
}

void StereoBlock::applyGain (double gain) noexcept
{
    const int n = std::clamp (count, 0, maxFrames);

    for (int i = 0; i < n; ++i)
        frames[i] *= gain;
}
