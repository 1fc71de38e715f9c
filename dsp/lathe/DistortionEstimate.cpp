#include "dsp/lathe/DistortionEstimate.h"

#include "dsp/filters/FilterDesign.h"

#include "dsp/core/WideVectors.h"

#include <algorithm>

#if defined(__x86_64__)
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
#if QVN_DISTORTION_WIDE
/** Two stereo sections side by side in one four-lane section, in place over a block of
    (first left, first right, second left, second right) lanes. Built for AVX alone, without
    FMA, so every lane sees tick's arithmetic; called only where the processor has AVX2 and
    FMA, so the rest of the binary still runs on any x86-64. */
__attribute__ ((target ("avx"))) void processPair (StereoBiquad& first, StereoBiquad& second, double (*lanes)[4], int count) noexcept
{
    const __m256d c0 = _mm256_set_pd (second.b0, second.b0, first.b0, first.b0);
    const __m256d c1 = _mm256_set_pd (second.b1, second.b1, first.b1, first.b1);
    const __m256d c2 = _mm256_set_pd (second.b2, second.b2, first.b2, first.b2);
    const __m256d d1 = _mm256_set_pd (second.A1, second.A1, first.A1, first.A1);
    const __m256d d2 = _mm256_set_pd (second.A2, second.A2, first.A2, first.A2);
    __m256d u1 = _mm256_set_pd (second.x1.right, second.x1.left, first.x1.right, first.x1.left);
    __m256d u2 = _mm256_set_pd (second.x2.right, second.x2.left, first.x2.right, first.x2.left);
    __m256d v1 = _mm256_set_pd (second.y1.right, second.y1.left, first.y1.right, first.y1.left);
    __m256d v2 = _mm256_set_pd (second.y2.right, second.y2.left, first.y2.right, first.y2.left);

    for (int i = 0; i < count; ++i)
    {
        const __m256d x = _mm256_load_pd (lanes[i]);
        __m256d y = _mm256_mul_pd (c0, x);
        y = _mm256_add_pd (y, _mm256_mul_pd (c1, u1));
        y = _mm256_add_pd (y, _mm256_mul_pd (c2, u2));
        y = _mm256_add_pd (y, _mm256_mul_pd (d1, v1));
        y = _mm256_add_pd (y, _mm256_mul_pd (d2, v2));
        u2 = u1;
        u1 = x;
        v2 = v1;
        v1 = y;
        _mm256_store_pd (lanes[i], y);
    }

    alignas (32) double s[4][4];
    _mm256_store_pd (s[0], u1);
    _mm256_store_pd (s[1], u2);
    _mm256_store_pd (s[2], v1);
    _mm256_store_pd (s[3], v2);
    first.x1 = { s[0][0], s[0][1] };
    second.x1 = { s[0][2], s[0][3] };
    first.x2 = { s[1][0], s[1][1] };
    second.x2 = { s[1][2], s[1][3] };
    first.y1 = { s[2][0], s[2][1] };
    second.y1 = { s[2][2], s[2][3] };
    first.y2 = { s[3][0], s[3][1] };
    second.y2 = { s[3][2], s[3][3] };
}
#endif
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

#if QVN_DISTORTION_WIDE
    if (wide)
    {
        // The target's and the cut's chains run side by side, four lanes to a section.
        for (int done = 0; done < count; done += chunk)
        {
            const int n = std::min (chunk, count - done);
            alignas (32) double lanes[chunk][4];

            for (int i = 0; i < n; ++i)
            {
                lanes[i][0] = target[done + i].left;
                lanes[i][1] = target[done + i].right;
                lanes[i][2] = cut[done + i].left;
                lanes[i][3] = cut[done + i].right;
            }

            for (int k = 0; k < 3; ++k)
                processPair (targetWeighting[k], cutWeighting[k], lanes, n);

            processPair (targetPlaybackSection, cutPlaybackSection, lanes, n);

            for (int i = 0; i < n; ++i)
            {
                const auto heardTarget = StereoFrame { lanes[i][0], lanes[i][1] } * unitsPerMetre;
                const auto heardCut = StereoFrame { lanes[i][2], lanes[i][3] } * unitsPerMetre;
                const auto error = heardCut - heardTarget;
                const auto errorLevel = error * error;
                const auto cutLevel = heardCut * heardCut;
                lanes[i][0] = errorLevel.left;
                lanes[i][1] = errorLevel.right;
                lanes[i][2] = cutLevel.left;
                lanes[i][3] = cutLevel.right;
            }

            processPair (errorPower, cutPower, lanes, n);

            for (int i = 0; i < n; ++i)
                smoother.tick (0.5 * (lanes[i][0] / std::max (lanes[i][2], cutPowerFloor) + lanes[i][1] / std::max (lanes[i][3], cutPowerFloor)));
        }

        return;
    }
#endif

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
