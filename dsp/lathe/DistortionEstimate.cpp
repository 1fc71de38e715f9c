#include "dsp/lathe/DistortionEstimate.h"

#include "dsp/filters/FilterDesign.h"

#include "dsp/core/WideVectors.h"

#include <algorithm>
#include <cstring>
#include <utility>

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

    const auto pack = [] (SectionLanes& lanes, const StereoBiquad& a, const StereoBiquad& b)
    {
        const auto fill = [] (double (&l)[4], double low, double high)
        {
            l[0] = l[1] = low;
            l[2] = l[3] = high;
        };
        fill (lanes.b0, a.b0, b.b0);
        fill (lanes.b1, a.b1, b.b1);
        fill (lanes.b2, a.b2, b.b2);
        fill (lanes.a1, a.A1, b.A1);
        fill (lanes.a2, a.A2, b.A2);
    };

    for (int k = 0; k < chainLength - 1; ++k)
        pack (chainLanes[k], targetWeighting[k], cutWeighting[k]);

    pack (chainLanes[chainLength - 1], targetPlaybackSection, cutPlaybackSection);
    pack (powerLanes, errorPower, cutPower);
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
namespace
{
[[gnu::always_inline]] __attribute__ ((target ("avx"))) inline DoubleLanes4 lanesOf (const double (&packed)[4]) noexcept
{
    DoubleLanes4 lanes;
    std::memcpy (&lanes, packed, sizeof (lanes));
    return lanes;
}

[[gnu::always_inline]] __attribute__ ((target ("avx"))) inline DoubleLanes4 lanesOf (const StereoFrame& low, const StereoFrame& high) noexcept
{
    return (DoubleLanes4) _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (&low.left)), _mm_loadu_pd (&high.left), 1);
}

[[gnu::always_inline]] __attribute__ ((target ("avx"))) inline void split (DoubleLanes4 lanes, StereoFrame& low, StereoFrame& high) noexcept
{
    _mm_storeu_pd (&low.left, _mm256_castpd256_pd128 ((__m256d) lanes));
    _mm_storeu_pd (&high.left, _mm256_extractf128_pd ((__m256d) lanes, 1));
}

/** One frame through the chains' sections; it overwrites the older history, which then is the
    newer one. */
template <typename Coefficients, size_t histories>
[[gnu::always_inline]] __attribute__ ((target ("avx"))) inline DoubleLanes4 chainTick (const Coefficients* chain, DoubleLanes4 x, const DoubleLanes4 (&newer)[histories], DoubleLanes4 (&older)[histories]) noexcept
{
    for (size_t k = 0; k + 1 < histories; ++k)
    {
        const auto& c = chain[k];
        const DoubleLanes4 y = lanesOf (c.b0) * x + lanesOf (c.b1) * newer[k] + lanesOf (c.b2) * older[k] + lanesOf (c.a1) * newer[k + 1] + lanesOf (c.a2) * older[k + 1];
        older[k] = x;
        x = y;
    }

    older[histories - 1] = x;
    return x;
}

/** Frames of the chains' output through the power sections, their ratios through the smoother. */
template <size_t frames>
[[gnu::always_inline]] __attribute__ ((target ("avx"))) inline void smoothRatios (BiquadLanes<DoubleLanes4>& power, const DoubleLanes4* heard, DoubleLanes4 scale, const MonoFirstOrderSection& smoother, double& smoothedInput, double& smoothed) noexcept
{
    // Lanes 0 and 1 the heard target, 2 and 3 the heard cut: the error and the cut, squared.
    DoubleLanes4 level[frames];

    for (size_t j = 0; j < frames; ++j)
    {
        const DoubleLanes4 h = heard[j] * scale;
        const DoubleLanes2 heardTarget { h[0], h[1] }, heardCut { h[2], h[3] };
        const DoubleLanes2 error = heardCut - heardTarget;
        level[j] = DoubleLanes4 { error[0], error[1], heardCut[0], heardCut[1] };
        level[j] = level[j] * level[j];
    }

    power.ticks (level);

    // Each frame's two ratios side by side, the floor first: a NaN cut power stays NaN, as
    // std::max keeps it. Each pair then sums in the order of the frame form.
    double ratio[frames];
    const __m256d floors = _mm256_set1_pd (cutPowerFloor);

    if constexpr (frames == 2)
    {
        const __m256d errorLevels = _mm256_permute2f128_pd ((__m256d) level[0], (__m256d) level[1], 0x20);
        const __m256d cutLevels = _mm256_permute2f128_pd ((__m256d) level[0], (__m256d) level[1], 0x31);
        const __m256d ratios = _mm256_div_pd (errorLevels, _mm256_max_pd (floors, cutLevels));
        const __m256d means = _mm256_mul_pd (_mm256_hadd_pd (ratios, ratios), _mm256_set1_pd (0.5));
        ratio[0] = _mm256_cvtsd_f64 (means);
        ratio[1] = _mm_cvtsd_f64 (_mm256_extractf128_pd (means, 1));
    }
    else
    {
        const __m128d levels[2] { _mm256_castpd256_pd128 ((__m256d) level[0]), _mm256_extractf128_pd ((__m256d) level[0], 1) };
        const __m128d ratios = _mm_div_pd (levels[0], _mm_max_pd (_mm256_castpd256_pd128 (floors), levels[1]));
        ratio[0] = 0.5 * (_mm_cvtsd_f64 (ratios) + _mm_cvtsd_f64 (_mm_unpackhi_pd (ratios, ratios)));
    }

    for (size_t j = 0; j < frames; ++j)
    {
        smoothed = smoother.b0 * ratio[j] + smoother.b1 * smoothedInput + smoother.A1 * smoothed;
        smoothedInput = ratio[j];
    }
}
} // namespace

/** Lanes (target left, target right, cut left, cut right). The chains run frame by frame
    through every section, then the power sections and the smoother over the same frames, each
    pass with its state in registers. In a cascade a section's input history is the output
    history of the section before it, so each keeps its outputs alone; two frames at a time, so
    that the histories trade places instead of moving. Built for AVX without FMA, so every lane
    sees tick's arithmetic; called only where the processor has AVX2 and FMA, so the rest of the
    binary still runs on any x86-64. */
__attribute__ ((target ("avx"))) void DistortionEstimate::processWide (const StereoFrame* target, const StereoFrame* cut, int count, double unitsPerMetre) noexcept
{
    constexpr int sections = chainLength;
    StereoBiquad* const targetChain[sections] = { &targetWeighting[0], &targetWeighting[1], &targetWeighting[2], &targetPlaybackSection };
    StereoBiquad* const cutChain[sections] = { &cutWeighting[0], &cutWeighting[1], &cutWeighting[2], &cutPlaybackSection };

    // history[0] is the input's, history[k] section k's output's: the newer and the older.
    DoubleLanes4 newer[sections + 1], older[sections + 1];
    newer[0] = lanesOf (targetChain[0]->x1, cutChain[0]->x1);
    older[0] = lanesOf (targetChain[0]->x2, cutChain[0]->x2);

    for (int k = 0; k < sections; ++k)
    {
        newer[k + 1] = lanesOf (targetChain[k]->y1, cutChain[k]->y1);
        older[k + 1] = lanesOf (targetChain[k]->y2, cutChain[k]->y2);
    }

    BiquadLanes<DoubleLanes4> power;
    power.b0 = lanesOf (powerLanes.b0);
    power.b1 = lanesOf (powerLanes.b1);
    power.b2 = lanesOf (powerLanes.b2);
    power.a1 = lanesOf (powerLanes.a1);
    power.a2 = lanesOf (powerLanes.a2);
    power.x1 = lanesOf (errorPower.x1, cutPower.x1);
    power.x2 = lanesOf (errorPower.x2, cutPower.x2);
    power.y1 = lanesOf (errorPower.y1, cutPower.y1);
    power.y2 = lanesOf (errorPower.y2, cutPower.y2);

    const DoubleLanes4 scale { unitsPerMetre, unitsPerMetre, unitsPerMetre, unitsPerMetre };
    double smoothedInput = smoother.x1, smoothed = smoother.y1;

    constexpr int chunk = 32;

    for (int done = 0; done < count; done += chunk)
    {
        const int n = std::min (chunk, count - done);
        const StereoFrame* const t = target + done;
        const StereoFrame* const c = cut + done;
        DoubleLanes4 heard[chunk];
        int i = 0;

        for (; i + 1 < n; i += 2)
        {
            heard[i] = chainTick (chainLanes, lanesOf (t[i], c[i]), newer, older);
            heard[i + 1] = chainTick (chainLanes, lanesOf (t[i + 1], c[i + 1]), older, newer);
        }

        if (i < n)
        {
            heard[i] = chainTick (chainLanes, lanesOf (t[i], c[i]), newer, older);
            std::swap (newer, older);
        }

        int f = 0;

        for (; f + 1 < n; f += 2)
            smoothRatios<2> (power, heard + f, scale, smoother, smoothedInput, smoothed);

        if (f < n)
            smoothRatios<1> (power, heard + f, scale, smoother, smoothedInput, smoothed);
    }

    split (newer[0], targetChain[0]->x1, cutChain[0]->x1);
    split (older[0], targetChain[0]->x2, cutChain[0]->x2);

    for (int k = 0; k < sections; ++k)
    {
        // A section's input history is the output history of the one before it.
        if (k > 0)
        {
            targetChain[k]->x1 = targetChain[k - 1]->y1;
            targetChain[k]->x2 = targetChain[k - 1]->y2;
            cutChain[k]->x1 = cutChain[k - 1]->y1;
            cutChain[k]->x2 = cutChain[k - 1]->y2;
        }

        split (newer[k + 1], targetChain[k]->y1, cutChain[k]->y1);
        split (older[k + 1], targetChain[k]->y2, cutChain[k]->y2);
    }

    split (power.x1, errorPower.x1, cutPower.x1);
    split (power.x2, errorPower.x2, cutPower.x2);
    split (power.y1, errorPower.y1, cutPower.y1);
    split (power.y2, errorPower.y2, cutPower.y2);
    smoother.x1 = smoothedInput;
    smoother.y1 = smoothed;
}
#endif
