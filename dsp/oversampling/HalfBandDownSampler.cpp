/*
 * Halves the rate by keeping the two frames of each pair in separate histories and summing what
 * the branch and the centre tap read from them. Both forms of process push every pair into both
 * histories, so the two stay in step.
 */
#include "dsp/oversampling/HalfBandDownSampler.h"

#include "dsp/oversampling/HalfBandDesign.h"

#include <algorithm>

HalfBandDownSampler::HalfBandDownSampler (int taps, double gain)
{
    const auto design = designHalfBand (taps, gain);
    centre = design.centre;
    branch = FirBranch (design.branch);
    history.setLength (branch.getCount());
    // 12 branch taps give a delay of 5: that first frame lies midway between the second frames
    // under branch taps 5 and 6.
    evenPhaseDelay = (branch.getCount() + 1) / 2 - 1;
    evenPhase.setLength (evenPhaseDelay + 1);
}

StereoFrame HalfBandDownSampler::process (StereoFrame first, StereoFrame second) noexcept
{
    const StereoFrame* newestFirst = evenPhase.push (first);
    const StereoFrame* newest = history.push (second);
    return branch.apply (newest) + newestFirst[evenPhaseDelay] * centre;
}

void HalfBandDownSampler::process (const StereoFrame* pairs, StereoFrame* output, int count) noexcept
{
    for (int done = 0; done < count;)
    {
        const int n = std::min (FrameHistory::headRoom, count - done);
        const StereoFrame* oldestFirst = evenPhase.push (pairs + 2 * done, n, 2) + (n - 1);
        StereoFrame* out = output + done;
        // applyEach overwrites out, so the centre tap is added afterwards.
        branch.applyEach (history.push (pairs + 2 * done + 1, n, 2) + (n - 1), n, out, 1);

        for (int f = 0; f < n; ++f)
            out[f] = out[f] + oldestFirst[evenPhaseDelay - f] * centre;

        done += n;
    }
}

void HalfBandDownSampler::reset() noexcept
{
    history.reset();
    evenPhase.reset();
}
