#pragma once

#include "dsp/oversampling/FirBranch.h"
#include "dsp/oversampling/FrameHistory.h"
#include "dsp/oversampling/WindowedSinc.h"

/** Filters stereo frames with a windowed-sinc FIR and keeps every factor-th one.

    A zero last tap of an odd-length design is dropped, so getTaps() is one less than the
    designed length for the long designs. Latency: getTaps() / 2 frames at the oversampled
    rate. Built once; process never allocates.
*/
class DownSampler
{
public:
    DownSampler (int factorToUse, int taps, SincWindow window);

    /** Reads factor x count frames, writes count. Audio thread. */
    void process (const StereoFrame* input, StereoFrame* output, int count) noexcept;

    /** Clears the history. */
    void reset() noexcept;

    int getFactor() const noexcept { return factor; }
    int getTaps() const noexcept { return filter.getCount(); }
    int getLatency() const noexcept { return filter.getCount() / 2; }
    const FirBranch& getFilter() const noexcept { return filter; }

private:
    int factor;
    FirBranch filter;
    FrameHistory history;
};
