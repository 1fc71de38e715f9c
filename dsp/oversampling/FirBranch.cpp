#include "dsp/oversampling/FirBranch.h"

#include "dsp/core/WideVectors.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#define QVN_FIR_WIDE 1
#else
#define QVN_FIR_WIDE 0
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#endif

namespace
{
#if QVN_FIR_WIDE
// Built for AVX2 and FMA alone and called only where the processor has both, so the rest of
// the binary still runs on any x86-64. pairs[v] holds taps 2v and 2v + 1, each twice (one per
// channel); last holds the final tap's pair where count is odd. Callers that keep the pairs in
// registers and callers that read them from the branch share this one summation order.
__attribute__ ((target ("avx2,fma"), always_inline)) inline __m128d sumWide (const __m256d* pairs, __m128d last, int count, const double* h) noexcept
{
    __m256d s0 = _mm256_setzero_pd(), s1 = _mm256_setzero_pd(), s2 = _mm256_setzero_pd(), s3 = _mm256_setzero_pd();
    int k = 0;

    for (; k + 8 <= count; k += 8)
    {
        s0 = _mm256_fmadd_pd (pairs[k / 2], _mm256_loadu_pd (h + 2 * k), s0);
        s1 = _mm256_fmadd_pd (pairs[k / 2 + 1], _mm256_loadu_pd (h + 2 * k + 4), s1);
        s2 = _mm256_fmadd_pd (pairs[k / 2 + 2], _mm256_loadu_pd (h + 2 * k + 8), s2);
        s3 = _mm256_fmadd_pd (pairs[k / 2 + 3], _mm256_loadu_pd (h + 2 * k + 12), s3);
    }

    for (; k + 2 <= count; k += 2)
        s0 = _mm256_fmadd_pd (pairs[k / 2], _mm256_loadu_pd (h + 2 * k), s0);

    const __m256d s = _mm256_add_pd (_mm256_add_pd (s0, s1), _mm256_add_pd (s2, s3));
    __m128d sum = _mm_add_pd (_mm256_castpd256_pd128 (s), _mm256_extractf128_pd (s, 1));

    if (k < count)
        sum = _mm_fmadd_pd (last, _mm_loadu_pd (h + 2 * k), sum);

    return sum;
}

__attribute__ ((target ("avx2,fma"), always_inline)) inline __m128d lastPair (const double* paired, int count) noexcept
{
    return count % 2 != 0 ? _mm_load_pd (paired + 2 * (count - 1)) : _mm_setzero_pd();
}

// The paired copy is 32-byte aligned, and vector types may alias doubles.
__attribute__ ((target ("avx2,fma"), always_inline)) inline __m128d sumWide (const double* paired, int count, const double* h) noexcept
{
    return sumWide (reinterpret_cast<const __m256d*> (paired), lastPair (paired, count), count, h);
}

__attribute__ ((target ("avx2,fma"))) StereoFrame applyWide (const double* paired, int count, const double* h) noexcept
{
    alignas (16) double out[2];
    _mm_store_pd (out, sumWide (paired, count, h));
    return { out[0], out[1] };
}

/** applyWide over frames histories for a branch of a count known when built: the same sums in
    the same order, with the coefficient pairs loaded once. */
template <int count>
__attribute__ ((target ("avx2,fma"))) void applyBranchWide (const double* paired, const StereoFrame* oldest, int frames, StereoFrame* output, int stride) noexcept
{
    constexpr int vectors = count / 2;
    __m256d c[(std::size_t) (vectors > 0 ? vectors : 1)];

    for (int v = 0; v < vectors; ++v)
        c[v] = _mm256_load_pd (paired + 4 * v);

    const __m128d last = lastPair (paired, count);

    for (int f = 0; f < frames; ++f)
        _mm_store_pd (&output[f * stride].left, sumWide (c, last, count, &oldest[-f].left));
}

/** The kernel for branches of up to sixteen taps; longer ones take applyWide frame by frame. */
template <int count = 1>
__attribute__ ((target ("avx2,fma"))) void applyEachWideOf (int taps, const double* paired, const StereoFrame* oldest, int frames, StereoFrame* output, int stride) noexcept
{
    if constexpr (count > 16)
    {
        for (int f = 0; f < frames; ++f)
            _mm_store_pd (&output[f * stride].left, sumWide (paired, taps, &oldest[-f].left));
    }
    else if (taps == count)
        applyBranchWide<count> (paired, oldest, frames, output, stride);
    else
        applyEachWideOf<count + 1> (taps, paired, oldest, frames, output, stride);
}
#endif
} // namespace

FirBranch::FirBranch (const std::vector<double>& taps)
    : coefficients (taps.size())
    , count ((int) taps.size())
    , wide (processorHasWideVectors())
{
    std::copy (taps.begin(), taps.end(), coefficients.data());

    if (wide)
    {
        pairedCoefficients.allocate (2 * taps.size());

        for (std::size_t k = 0; k < taps.size(); ++k)
            pairedCoefficients[2 * k] = pairedCoefficients[2 * k + 1] = taps[k];
    }
}

void FirBranch::applyEach (const StereoFrame* oldest, int frames, StereoFrame* output, int stride) const noexcept
{
#if QVN_FIR_WIDE
    if (wide)
        return applyEachWideOf (count, pairedCoefficients.data(), oldest, frames, output, stride);
#endif

    for (int f = 0; f < frames; ++f)
        output[f * stride] = apply (oldest - f);
}

StereoFrame FirBranch::apply (const StereoFrame* history) const noexcept
{
#if QVN_FIR_WIDE
    if (wide)
        return applyWide (pairedCoefficients.data(), count, &history[0].left);
#endif

    const double* c = coefficients.data();
    int k = 0;

#if defined(__SSE2__)
    const double* h = &history[0].left;
    __m128d s0 = _mm_setzero_pd(), s1 = _mm_setzero_pd(), s2 = _mm_setzero_pd(), s3 = _mm_setzero_pd();

    for (; k + 4 <= count; k += 4)
    {
        s0 = _mm_add_pd (s0, _mm_mul_pd (_mm_set1_pd (c[k]), _mm_load_pd (h + 2 * k)));
        s1 = _mm_add_pd (s1, _mm_mul_pd (_mm_set1_pd (c[k + 1]), _mm_load_pd (h + 2 * k + 2)));
        s2 = _mm_add_pd (s2, _mm_mul_pd (_mm_set1_pd (c[k + 2]), _mm_load_pd (h + 2 * k + 4)));
        s3 = _mm_add_pd (s3, _mm_mul_pd (_mm_set1_pd (c[k + 3]), _mm_load_pd (h + 2 * k + 6)));
    }

    for (; k < count; ++k)
        s0 = _mm_add_pd (s0, _mm_mul_pd (_mm_set1_pd (c[k]), _mm_load_pd (h + 2 * k)));

    alignas (16) double sum[2];
    _mm_store_pd (sum, _mm_add_pd (_mm_add_pd (s0, s1), _mm_add_pd (s2, s3)));
    return { sum[0], sum[1] };
#else
    StereoFrame s0, s1, s2, s3;

    for (; k + 4 <= count; k += 4)
    {
        s0 += c[k] * history[k];
        s1 += c[k + 1] * history[k + 1];
        s2 += c[k + 2] * history[k + 2];
        s3 += c[k + 3] * history[k + 3];
    }

    for (; k < count; ++k)
        s0 += c[k] * history[k];

    return (s0 + s1) + (s2 + s3);
#endif
}
