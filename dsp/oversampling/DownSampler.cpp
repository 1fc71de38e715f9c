#include "dsp/oversampling/DownSampler.h"

#include "dsp/oversampling/WindowedSinc.h"

#include <algorithm>

namespace
{
FirBranch decimationFilter (int taps, int factor, SincWindow window)
{
    auto h = designWindowedSinc (taps, factor, window);

    if (h.size() % 2 == 1 && h.size() > 1 && h.back() == 0.0)
        h.pop_back();

    return FirBranch (h);
}
} // namespace

DownSampler::DownSampler (int factorToUse, int taps, SincWindow window)
    : factor (std::clamp (factorToUse, 1, FrameHistory::headRoom))
    , filter (decimationFilter (std::max (taps, 1), factor, window))
{
    history.setLength (std::max (taps, 1));
}

void DownSampler::process (const StereoFrame* input, StereoFrame* output, int count) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        // Output k is the filter evaluated at input frame k x factor, the oldest of its group.
        const StereoFrame* newest = history.push (input + k * factor, factor);
        output[k] = filter.apply (newest + (factor - 1));
    }
}

void DownSampler::reset() noexcept
{
    history.reset();
}
