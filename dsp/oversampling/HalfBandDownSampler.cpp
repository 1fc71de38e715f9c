#include "dsp/oversampling/HalfBandDownSampler.h"

#include "dsp/oversampling/HalfBandDesign.h"

#include <algorithm>

HalfBandDownSampler::HalfBandDownSampler (int taps, double gain)
{
    const auto design = designHalfBand (taps, gain);
    centre = design.centre;
    branch = FirBranch (design.branch);
    history.setLength (branch.getCount());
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
    constexpr int chunk = FrameHistory::headRoom;
    StereoFrame firsts[chunk], seconds[chunk];

    for (int done = 0; done < count;)
    {
        const int n = std::min (chunk, count - done);

        for (int f = 0; f < n; ++f)
        {
            firsts[f] = pairs[2 * (done + f)];
            seconds[f] = pairs[2 * (done + f) + 1];
        }

        const StereoFrame* oldestFirst = evenPhase.push (firsts, n) + (n - 1);
        StereoFrame* out = output + done;
        branch.applyEach (history.push (seconds, n) + (n - 1), n, out, 1);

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
