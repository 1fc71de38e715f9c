#pragma once

#include "dsp/core/DelayLine.h"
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
    void reset() noexcept;

    int getBranchLength() const noexcept { return branch.getCount(); }

private:
    double centre;
    FirBranch branch;
    FrameHistory history;
    StereoDelayLine evenPhaseDelay;
};
