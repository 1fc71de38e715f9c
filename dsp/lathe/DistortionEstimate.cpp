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
