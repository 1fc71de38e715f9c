#pragma once

#include "dsp/oversampling/FirBank.h"
#include "dsp/oversampling/FirBranch.h"
#include "dsp/oversampling/FrameHistory.h"
#include "dsp/oversampling/WindowedSinc.h"

#include <vector>

/** Interpolates stereo frames by an integer factor with a polyphase windowed-sinc FIR.

    Branch i computes output phase i from the shared input history. When branch 0 reduces to a
    single tap (the long designs, whose factor divides their half length), its phase is a plain
    delayed copy times that tap. The other branches run together, over a chunk of frames at a
    time (see FirBank). Latency: getTaps() / 2 frames at the oversampled rate. Built
    once; process never allocates.
*/
class UpSampler
{
public:
    UpSampler (int factorToUse, int tapsToUse, SincWindow window);

    /** Writes factor x count frames. Audio thread. */
    void process (const StereoFrame* input, StereoFrame* output, int count) noexcept;

    /** Clears the history. */
    void reset() noexcept;

    int getFactor() const noexcept { return factor; }
    /** SSE2 alone even where the processor has wider vectors, for comparing the two. */
    void useNarrowVectors() noexcept { bank.useNarrowVectors(); }

    int getTaps() const noexcept { return taps; }
    int getLatency() const noexcept { return taps / 2; }

    const FirBranch& getBranch (int i) const noexcept { return branches[(std::size_t) i]; }
    bool isBranchZeroDelay() const noexcept { return branchZeroIsDelay; }
    double getBranchZeroGain() const noexcept { return branchZeroGain; }

private:
    void processChunk (const StereoFrame* input, StereoFrame* output, int count) noexcept;

    int factor, taps;
    std::vector<FirBranch> branches;
    FirBank bank; // every branch but a delayed branch 0
    FrameHistory history;
    bool branchZeroIsDelay = false;
    double branchZeroGain = 0.0;
    int branchZeroDelay = 0;
};
