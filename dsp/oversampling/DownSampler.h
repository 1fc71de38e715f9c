#pragma once

#include "dsp/oversampling/FirBank.h"
#include "dsp/oversampling/FirBranch.h"
#include "dsp/oversampling/FrameHistory.h"
#include "dsp/oversampling/WindowedSinc.h"

#include <vector>

/** Filters stereo frames with a windowed-sinc FIR and keeps every factor-th one.

    A zero last tap of an odd-length design is dropped, so getTaps() is one less than the
    designed length for the long designs. The filter runs in polyphase form, each input phase in
    a history of its own: it computes the kept outputs alone, and a branch whose taps are all
    zero but one (every factor-th tap of a windowed sinc is zero) becomes one delayed multiply.
    Latency: getTaps() / 2 frames at the oversampled rate. Built once; process never allocates.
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
    /** SSE2 alone even where the processor has wider vectors, for comparing the two. */
    void useNarrowVectors() noexcept { bank.useNarrowVectors(); }

    int getTaps() const noexcept { return filter.getCount(); }
    int getLatency() const noexcept { return filter.getCount() / 2; }

    /** The whole design, as one branch over the oversampled input. */
    const FirBranch& getFilter() const noexcept { return filter; }

private:
    void processChunk (const StereoFrame* input, StereoFrame* output, int count) noexcept;

    /** Where a branch reads: the history of one input phase, so many frames back. */
    struct Input
    {
        int phase = 0, delay = 0;
    };

    struct SingleTap
    {
        Input input;
        double gain = 0.0;
    };

    int factor;
    FirBranch filter;
    FirBank bank;
    std::vector<Input> bankInputs; // one per branch of the bank
    std::vector<SingleTap> singleTaps;
    std::vector<FrameHistory> phases;
};
