#include "dsp/lathe/DistortionEstimate.h"

#include "dsp/filters/FilterDesign.h"

#include "dsp/core/WideVectors.h"

#include <algorithm>

#if defined(__x86_64__)
#include "dsp/filters/BiquadLanes.h"

#include <immintrin.h>
#define QVN_DISTORTION_WIDE 1
#else
#define QVN_DISTORTION_WIDE 0
#endif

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
#if QVN_DISTORTION_WIDE
    if (wide)
    {
        processWide (target, cut, count, unitsPerMetre);
        return;
    }
#endif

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

#if QVN_DISTORTION_WIDE
/** Lanes (target left, target right, cut left, cut right), one frame at a time through every
    stage with the whole state in registers. In a cascade a section's input history is the
    output history of the section before it, so each keeps its outputs alone. Built for AVX
    without FMA, so every lane sees tick's arithmetic; called only where the processor has AVX2
    and FMA, so the rest of the binary still runs on any x86-64. */
__attribute__ ((target ("avx"))) void DistortionEstimate::processWide (const StereoFrame* target, const StereoFrame* cut, int count, double unitsPerMetre) noexcept
{
    constexpr int sections = 4;
    StereoBiquad* const targetChain[sections] = { &targetWeighting[0], &targetWeighting[1], &targetWeighting[2], &targetPlaybackSection };
    StereoBiquad* const cutChain[sections] = { &cutWeighting[0], &cutWeighting[1], &cutWeighting[2], &cutPlaybackSection };

    // history[0] is the input's, history[k] section k's output's: the last and the one before.
    BiquadLanes<DoubleLanes4> chain[sections], power;
    DoubleLanes4 last[sections + 1], beforeLast[sections + 1];

    for (int k = 0; k < sections; ++k)
    {
        load (chain[k], *targetChain[k], *cutChain[k]);
        last[k + 1] = chain[k].y1;
        beforeLast[k + 1] = chain[k].y2;
    }

    last[0] = chain[0].x1;
    beforeLast[0] = chain[0].x2;
    load (power, errorPower, cutPower);

    const DoubleLanes4 scale { unitsPerMetre, unitsPerMetre, unitsPerMetre, unitsPerMetre };
    const __m128d floor = _mm_set1_pd (cutPowerFloor);
    const double s0 = smoother.b0, s1 = smoother.b1, t1 = smoother.A1;
    double smoothedInput = smoother.x1, smoothed = smoother.y1;

    for (int i = 0; i < count; ++i)
    {
        DoubleLanes4 in { target[i].left, target[i].right, cut[i].left, cut[i].right };

        for (int k = 0; k < sections; ++k)
        {
            const auto& s = chain[k];
            const DoubleLanes4 y = s.b0 * in + s.b1 * last[k] + s.b2 * beforeLast[k] + s.a1 * last[k + 1] + s.a2 * beforeLast[k + 1];
            beforeLast[k] = last[k];
            last[k] = in;
            in = y;
        }

        beforeLast[sections] = last[sections];
        last[sections] = in;

        // Lanes 0 and 1 the heard target, 2 and 3 the heard cut: the error and the cut, squared.
        const DoubleLanes4 heard = in * scale;
        const DoubleLanes2 heardTarget { heard[0], heard[1] }, heardCut { heard[2], heard[3] };
        const DoubleLanes2 error = heardCut - heardTarget;
        DoubleLanes4 level { error[0], error[1], heardCut[0], heardCut[1] };
        level = level * level;
        power.tick (level);

        // The floor first: a NaN cut power stays NaN, as std::max keeps it.
        const __m128d errorLevel = _mm_set_pd (level[1], level[0]);
        const __m128d cutLevel = _mm_set_pd (level[3], level[2]);
        const __m128d ratios = _mm_div_pd (errorLevel, _mm_max_pd (floor, cutLevel));
        const double ratio = 0.5 * (_mm_cvtsd_f64 (ratios) + _mm_cvtsd_f64 (_mm_unpackhi_pd (ratios, ratios)));
        smoothed = s0 * ratio + s1 * smoothedInput + t1 * smoothed;
        smoothedInput = ratio;
    }

    for (int k = 0; k < sections; ++k)
    {
        chain[k].x1 = last[k];
        chain[k].x2 = beforeLast[k];
        chain[k].y1 = last[k + 1];
        chain[k].y2 = beforeLast[k + 1];
        store (chain[k], *targetChain[k], *cutChain[k]);
    }

    store (power, errorPower, cutPower);
    smoother.x1 = smoothedInput;
    smoother.y1 = smoothed;
}
#endif
