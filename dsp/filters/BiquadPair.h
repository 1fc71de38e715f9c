#pragma once

#include "dsp/core/StereoFrame.h"
#include "dsp/filters/Biquad.h"

#include <emmintrin.h>

/** Two mono sections, each with its own coefficients, side by side in the two lanes of one
    128-bit register: the arithmetic of Biquad::tick in each lane. For block loops that hold
    sections of two channels in locals; load takes the sections' state, store puts it back.
*/
struct BiquadPair
{
    BiquadPair() = default;
    BiquadPair (const MonoBiquad& left, const MonoBiquad& right) noexcept
        : b0 (_mm_set_pd (right.b0, left.b0))
        , b1 (_mm_set_pd (right.b1, left.b1))
        , b2 (_mm_set_pd (right.b2, left.b2))
        , a1 (_mm_set_pd (right.A1, left.A1))
        , a2 (_mm_set_pd (right.A2, left.A2))
        , x1 (_mm_set_pd (right.x1, left.x1))
        , x2 (_mm_set_pd (right.x2, left.x2))
        , y1 (_mm_set_pd (right.y1, left.y1))
        , y2 (_mm_set_pd (right.y2, left.y2))
    {
    }

    /** Both channels of a stereo section, which share its coefficients. */
    explicit BiquadPair (const StereoBiquad& stereo) noexcept
        : b0 (_mm_set1_pd (stereo.b0))
        , b1 (_mm_set1_pd (stereo.b1))
        , b2 (_mm_set1_pd (stereo.b2))
        , a1 (_mm_set1_pd (stereo.A1))
        , a2 (_mm_set1_pd (stereo.A2))
        , x1 (_mm_load_pd (&stereo.x1.left))
        , x2 (_mm_load_pd (&stereo.x2.left))
        , y1 (_mm_load_pd (&stereo.y1.left))
        , y2 (_mm_load_pd (&stereo.y2.left))
    {
    }

    __m128d tick (__m128d x) noexcept
    {
        const __m128d y = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (b0, x), _mm_mul_pd (b1, x1)), _mm_mul_pd (b2, x2)), _mm_mul_pd (a1, y1)), _mm_mul_pd (a2, y2));
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void store (MonoBiquad& left, MonoBiquad& right) const noexcept
    {
        storeLanes (x1, left.x1, right.x1);
        storeLanes (x2, left.x2, right.x2);
        storeLanes (y1, left.y1, right.y1);
        storeLanes (y2, left.y2, right.y2);
    }

    void store (StereoBiquad& stereo) const noexcept
    {
        _mm_store_pd (&stereo.x1.left, x1);
        _mm_store_pd (&stereo.x2.left, x2);
        _mm_store_pd (&stereo.y1.left, y1);
        _mm_store_pd (&stereo.y2.left, y2);
    }

    static void storeLanes (__m128d lanes, double& left, double& right) noexcept
    {
        _mm_store_sd (&left, lanes);
        _mm_storeh_pd (&right, lanes);
    }

    static StereoFrame toFrame (__m128d lanes) noexcept
    {
        StereoFrame frame;
        storeLanes (lanes, frame.left, frame.right);
        return frame;
    }

    __m128d b0, b1, b2, a1, a2;
    __m128d x1, x2, y1, y2;
};

/** Two mono sections fed silence for count frames: the same as ticking each with 0, left into
    out[i].left and right into out[i].right, side by side. Once the last inputs have left the
    state only the feedback terms are computed (the others are exact zeros), and a pair that has
    decayed below the smallest normal double writes zeros, as it would under flush-to-zero. */
void ringOut (MonoBiquad& left, MonoBiquad& right, StereoFrame* out, int count) noexcept;
