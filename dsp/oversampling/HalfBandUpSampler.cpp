#include "dsp/oversampling/HalfBandUpSampler.h"

#include "dsp/oversampling/HalfBandDesign.h"

HalfBandUpSampler::HalfBandUpSampler (int taps, double gain)
{
    const auto design = designHalfBand (taps, gain);
    centre = design.centre;
    branch = FirBranch (design.branch);
    history.setLength (branch.getCount());
}

void HalfBandUpSampler::process (StereoFrame input, StereoFrame& first, StereoFrame& second) noexcept
{
    const StereoFrame* newest = history.push (input);
    first = newest[branch.getCount() / 2] * centre;
    second = branch.apply (newest);
}

void HalfBandUpSampler::reset() noexcept
{
    history.reset();
}
