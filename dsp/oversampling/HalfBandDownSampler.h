#pragma once

#include "dsp/oversampling/FirBranch.h"
#include "dsp/oversampling/FrameHistory.h"

/** The 2x decimator matching HalfBandUpSampler: the second frame of each pair runs through the
    branch, the first through a delay of (n + 1) / 2 - 1 frames and the centre tap. */
class HalfBandDownSampler
{
public:
    HalfBandDownSampler (int taps, double gain);

    /** A pair of frames in, one out. Audio thread. */
    StereoFrame process (StereoFrame first, StereoFrame second) noexcept;

    /** count pairs of frames in (the first and second of each pair interleaved), count out:
        what count single calls give, to the bit. Audio thread. */
    void process (const StereoFrame* pairs, StereoFrame* output, int count) noexcept;
    void reset() noexcept;

    int getBranchLength() const noexcept { return branch.getCount(); }

private:
    double centre;
    FirBranch branch;
    FrameHistory history, evenPhase; // the second frames of the pairs, and the first
    int evenPhaseDelay;
};
