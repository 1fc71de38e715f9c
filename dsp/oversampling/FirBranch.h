#pragma once

#include "dsp/core/AlignedBuffer.h"
#include "dsp/core/StereoFrame.h"

#include <vector>

/** One set of FIR coefficients applied to a frame history, both channels at once.

    The dot product runs on the widest vectors the processor has: with AVX2 and FMA, two taps
    per instruction from a copy of the coefficients in which each one appears twice, one per
    channel; otherwise SSE2, one tap (both channels) per instruction. The choice is made when
    the branch is built, so the audio thread never asks.
*/
class FirBranch
{
public:
    FirBranch() = default;
    explicit FirBranch (const std::vector<double>& taps);

    /** Sum of coefficient k times history[k], where history[k] is the frame k steps older than
        history[0]. Audio thread. */
    StereoFrame apply (const StereoFrame* history) const noexcept;

    /** apply for each of `frames` histories, the oldest first: output[f x stride] is apply
        (oldest - f), the history one frame newer for each f, as single calls give it to the
        bit. Short branches keep their coefficients in registers over the frames. Audio
        thread. */
    void applyEach (const StereoFrame* oldest, int frames, StereoFrame* output, int stride) const noexcept;

    int getCount() const noexcept { return count; }
    double operator[] (int k) const noexcept { return coefficients[(std::size_t) k]; }
    bool usesWideVectors() const noexcept { return wide; }

    /** SSE2 alone even where the processor has wider vectors, for comparing the two. */
    void useNarrowVectors() noexcept { wide = false; }

private:
    AlignedBuffer<double> coefficients;
    AlignedBuffer<double, 32> pairedCoefficients; // c0 c0 c1 c1 ..., for the wide form
    int count = 0;
    bool wide = false;
};
