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
    evenPhaseDelay.process (&first, 1);
    const StereoFrame* newest = history.push (&second, 1);
    return branch.apply (newest) + first * centre;
}

void HalfBandDownSampler::reset() noexcept
{
    history.reset();
    evenPhaseDelay.clear();
}
