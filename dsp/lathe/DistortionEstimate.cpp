#include "dsp/lathe/DistortionEstimate.h"

#include "dsp/filters/FilterDesign.h"

#include <algorithm>

namespace
{
constexpr double powerHz = 13.7648;
constexpr double powerQ = 0.5;
constexpr double smoothingSeconds = 0.3;
// Below this cut power the ratio is taken against the floor, so silence reads as no distortion.
constexpr double cutPowerFloor = 2.5e-13;
} // namespace

DistortionEstimate::DistortionEstimate()
    : targetWeighting (3)
    , cutWeighting (3)
{
}

void DistortionEstimate::prepare (double rate, const BiquadCoefficients& targetPlayback, const BiquadCoefficients& cutPlayback)
{
    targetWeighting.designAWeighting (rate);
    cutWeighting.designAWeighting (rate);
    targetPlaybackSection.setCoefficients (targetPlayback);
    cutPlaybackSection.setCoefficients (cutPlayback);
    errorPower.setCoefficients (lowPass2 (powerHz / rate, powerQ));
    cutPower.setCoefficients (lowPass2 (powerHz / rate, powerQ));
    smoother.setCoefficients (settlingLowPass (smoothingSeconds, rate));
    reset();
}

void DistortionEstimate::reset() noexcept
{
    targetWeighting.reset();
    cutWeighting.reset();
    targetPlaybackSection.reset();
    cutPlaybackSection.reset();
    errorPower.reset();
    cutPower.reset();
    smoother.reset();
    publish();
}

void DistortionEstimate::process (StereoFrame target, StereoFrame cut, double unitsPerMetre) noexcept
{
    const auto heardTarget = targetPlaybackSection.tick (targetWeighting.process (target)) * unitsPerMetre;
    const auto heardCut = cutPlaybackSection.tick (cutWeighting.process (cut)) * unitsPerMetre;
    const auto error = heardCut - heardTarget;

    const auto errorLevel = errorPower.tick (error * error);
    const auto cutLevel = cutPower.tick (heardCut * heardCut);
    const double ratio = 0.5 * (errorLevel.left / std::max (cutLevel.left, cutPowerFloor) + errorLevel.right / std::max (cutLevel.right, cutPowerFloor));
    smoother.tick (ratio);
}

void DistortionEstimate::process (const StereoFrame* target, const StereoFrame* cut, int count, double unitsPerMetre) noexcept
{
    // Nothing feeds back between the stages, so each runs over the block with its state in
    // registers; every frame sees the arithmetic of the per-frame form.
    constexpr int chunk = 32;

    for (int done = 0; done < count; done += chunk)
    {
        const int n = std::min (chunk, count - done);
        StereoFrame heardTarget[chunk], heardCut[chunk], errorLevel[chunk], cutLevel[chunk];
        std::copy (target + done, target + done + n, heardTarget);
        std::copy (cut + done, cut + done + n, heardCut);

        targetWeighting.process (heardTarget, n);
        targetPlaybackSection.process (heardTarget, heardTarget, n);
        cutWeighting.process (heardCut, n);
        cutPlaybackSection.process (heardCut, heardCut, n);

        for (int i = 0; i < n; ++i)
        {
            heardTarget[i] = heardTarget[i] * unitsPerMetre;
            heardCut[i] = heardCut[i] * unitsPerMetre;
            const auto error = heardCut[i] - heardTarget[i];
            errorLevel[i] = error * error;
            cutLevel[i] = heardCut[i] * heardCut[i];
        }

        errorPower.process (errorLevel, errorLevel, n);
        cutPower.process (cutLevel, cutLevel, n);

        for (int i = 0; i < n; ++i)
            smoother.tick (0.5 * (errorLevel[i].left / std::max (cutLevel[i].left, cutPowerFloor) + errorLevel[i].right / std::max (cutLevel[i].right, cutPowerFloor)));
    }
}
