#pragma once

#include "dsp/core/AlignedBuffer.h"
#include "dsp/core/StereoFrame.h"
#include "dsp/oversampling/FirBranch.h"

#include <vector>

/** The branches of a polyphase sampler, applied to several outputs per pass over the taps.

    Every branch is padded with zeros to one length, a multiple of four taps, and stored with
    each coefficient twice, one per channel. A pass loads each coefficient once for several
    frames and each history frame once for several branches, so that loads no longer bound the
    multiply-adds. Each output keeps two partial sums whatever the number of outputs computed
    with it, so the result does not depend on how a block is split. Histories must hold
    getLength() frames from each frame read. Built once; the apply calls never allocate.
*/
class FirBank
{
public:
    FirBank() = default;
    explicit FirBank (const std::vector<std::vector<double>>& branches);

    /** For each of `frames` frames f and each branch b: output[f x stride + b] is branch b
        applied to the history at oldest - f (the frame f steps newer). Audio thread. */
    void applyEach (const StereoFrame* oldest, int frames, StereoFrame* output, int stride) const noexcept;

    /** For each of `frames` frames f: output[f] is the sum over branches b of branch b applied
        to the history at histories[b] - f. Audio thread. */
    void applySum (const StereoFrame* const* histories, int frames, StereoFrame* output) const noexcept;

    int getBranchCount() const noexcept { return branchCount; }
    int getLength() const noexcept { return length; }
    bool usesWideVectors() const noexcept { return wide; }

    /** SSE2 alone even where the processor has wider vectors, for comparing the two. */
    void useNarrowVectors() noexcept { wide = false; }

private:
    AlignedBuffer<double, 32> paired; // branch after branch, c0 c0 c1 c1 ...
    int branchCount = 0, length = 0;
    bool wide = false;
};
