#include "dsp/filters/BiquadPair.h"

#include <algorithm>
#include <limits>

void ringOut (MonoBiquad& left, MonoBiquad& right, StereoFrame* out, int count) noexcept
{
    BiquadPair pair (left, right);
    const __m128d zero = _mm_setzero_pd();
    auto isZero = [zero] (__m128d v)
    { return _mm_movemask_pd (_mm_cmpeq_pd (v, zero)) == 3; };
    int i = 0;

    // b0 meets only zeros here, so its term is an exact zero in the sum.
    for (; i < count && ! (isZero (pair.x1) && isZero (pair.x2)); ++i)
    {
        const __m128d y = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (pair.b1, pair.x1), _mm_mul_pd (pair.b2, pair.x2)), _mm_mul_pd (pair.a1, pair.y1)), _mm_mul_pd (pair.a2, pair.y2));
        pair.x2 = pair.x1;
        pair.x1 = zero;
        pair.y2 = pair.y1;
        pair.y1 = y;
        _mm_store_pd (&out[i].left, y);
    }

    constexpr int silenceCheck = 64;

    // Below the smallest normal double a decaying pair is silence, as flush-to-zero makes it:
    // without it the tail would ring on in subnormal values, slowly, for ever.
    const __m128d magnitudeMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffff));
    const __m128d smallestNormal = _mm_set1_pd (std::numeric_limits<double>::min());
    auto isSilent = [&] (__m128d v)
    { return _mm_movemask_pd (_mm_cmplt_pd (_mm_and_pd (v, magnitudeMask), smallestNormal)) == 3; };

    while (i < count)
    {
        if (isSilent (pair.y1) && isSilent (pair.y2))
        {
            pair.y1 = pair.y2 = zero;
            std::fill (out + i, out + count, StereoFrame {});
            break;
        }

        for (const int end = std::min (count, i + silenceCheck); i < end; ++i)
        {
            const __m128d y = _mm_add_pd (_mm_mul_pd (pair.a1, pair.y1), _mm_mul_pd (pair.a2, pair.y2));
            pair.y2 = pair.y1;
            pair.y1 = y;
            _mm_store_pd (&out[i].left, y);
        }
    }

    pair.store (left, right);
}
