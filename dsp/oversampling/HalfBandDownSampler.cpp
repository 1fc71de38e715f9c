#include "dsp/oversampling/HalfBandDownSampler.h"

#include "dsp/oversampling/HalfBandDesign.h"

HalfBandDownSampler::HalfBandDownSampler (int taps, double gain)
{
    const auto design = designHalfBand (taps, gain);
    centre = design.centre;
    branch = FirBranch (design.branch);
    history.setLength (branch.getCount());
    evenPhaseDelay.setLength ((uint32_t) ((branch.getCount() + 1) / 2 - 1));
}

StereoFrame HalfBandDownSampler::process (StereoFrame first, StereoFrame second) noexcept
{
    const StereoFrame* newest = history.push (second);
    return branch.apply (newest) + evenPhaseDelay.push (first) * centre;
}

void HalfBandDownSampler::reset() noexcept
{
    history.reset();
    evenPhaseDelay.clear();
}
