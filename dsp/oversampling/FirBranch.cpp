#include "dsp/oversampling/FirBranch.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

FirBranch::FirBranch (const std::vector<double>& taps)
    : coefficients (taps.size())
    , count ((int) taps.size())
{
    std::copy (taps.begin(), taps.end(), coefficients.data());
}

StereoFrame FirBranch::apply (const StereoFrame* history) const noexcept
{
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
