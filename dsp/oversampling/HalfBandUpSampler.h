#pragma once

#include "dsp/oversampling/FirBranch.h"
#include "dsp/oversampling/FrameHistory.h"

/** A 2x interpolator built from a half-band design: one output phase is the centre tap times a
    delayed input, the other the branch applied to the newest inputs. Runs per frame or over a
    block. */
class HalfBandUpSampler
{
public:
    /** Gain 2 restores the level lost to zero stuffing. */
    HalfBandUpSampler (int taps, double gain);

    /** One frame in, two out. Audio thread. */
    void process (StereoFrame input, StereoFrame& first, StereoFrame& second) noexcept;

    /** count frames in, 2 count out (the first and second of each input in turn): what count
        single calls give, to the bit. Audio thread. */
    void process (const StereoFrame* input, StereoFrame* output, int count) noexcept;
    void reset() noexcept;

    int getBranchLength() const noexcept { return branch.getCount(); }

private:
    double centre;
    FirBranch branch;
    FrameHistory history;
};
