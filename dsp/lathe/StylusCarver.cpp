#include "dsp/lathe/StylusCarver.h"

#include <algorithm>
#include <cmath>

#include "dsp/core/WideVectors.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define QVN_CARVER_WIDE 1
#else
#define QVN_CARVER_WIDE 0
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#endif

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double minimumRadiusMetres = 0.048;
constexpr double widestCarvingMetres = 0.00015;
constexpr double slowestRpm = 16.666666666666668;
constexpr double carvingSpanMetres = 7.5e-5;

// Carving is idempotent: a wall already pulled to a frame's cut stays there when the same cut
// is applied again. So a run whose length is not a multiple of the vector ends with one vector
// that overlaps the frames before it, rather than with a narrower loop. Each vector holds
// consecutive frames, the oldest (the largest k) in the lowest lane.

#if QVN_CARVER_WIDE
/** Four frames a vector, the oldest in the lowest lane; count is at least four. Built for AVX
    alone, without FMA, so that no multiply and add are fused and the walls come out as in the
    plain form; called only where the processor has AVX2 and FMA, so the rest of the binary
    still runs on any x86-64. */
__attribute__ ((target ("avx"))) void carveFourAtATime (double* inner, double* outer, int first, int count, int k, double newInner, double newOuter, double innerStep, double outerStep, double g) noexcept
{
    const __m256d gs = _mm256_set1_pd (g), innerBase = _mm256_set1_pd (newInner), outerBase = _mm256_set1_pd (newOuter);
    const __m256d innerSteps = _mm256_set1_pd (innerStep), outerSteps = _mm256_set1_pd (outerStep);

    // The oldest frame of each vector and its k in the lowest lane; the last step of a run that
    // is not a multiple of four is shorter, and its vector overlaps the one before.
    int oldest = first - 4, remaining = count - 4;
    __m256d ks = _mm256_set_pd ((double) k, (double) (k + 1), (double) (k + 2), (double) (k + 3));

    for (;;)
    {
        const __m256d share = _mm256_div_pd (ks, gs);
        const __m256d innerCut = _mm256_add_pd (innerBase, _mm256_mul_pd (innerSteps, share));
        const __m256d outerCut = _mm256_add_pd (outerBase, _mm256_mul_pd (outerSteps, share));
        _mm256_storeu_pd (inner + oldest, _mm256_min_pd (innerCut, _mm256_loadu_pd (inner + oldest)));
        _mm256_storeu_pd (outer + oldest, _mm256_max_pd (outerCut, _mm256_loadu_pd (outer + oldest)));

        if (remaining <= 0)
            break;

        const int step = remaining < 4 ? remaining : 4;
        oldest -= step;
        remaining -= step;
        ks = _mm256_add_pd (ks, _mm256_set1_pd ((double) step));
    }
}
#endif

/** The cone over the frames first - 1 down to first - count of both wall lines, the frame
    first - 1 being `k` frames before the new one: each wall is pulled towards the middle by k/g
    of the way. Every frame sees the arithmetic of the one-frame-at-a-time form. */
void carveCone (double* inner, double* outer, int first, int count, int k, double newInner, double newOuter, double g, bool wide) noexcept
{
    const double innerStep = (newInner + newOuter) * 0.5 - newInner;
    const double outerStep = (newInner + newOuter) * 0.5 - newOuter;

#if QVN_CARVER_WIDE
    if (wide && count >= 4)
    {
        carveFourAtATime (inner, outer, first, count, k, newInner, newOuter, innerStep, outerStep, g);
        return;
    }
#else
    (void) wide;
#endif

#if defined(__SSE2__)
    if (count >= 2)
    {
        const __m128d gs = _mm_set1_pd (g), innerBase = _mm_set1_pd (newInner), outerBase = _mm_set1_pd (newOuter);
        const __m128d innerSteps = _mm_set1_pd (innerStep), outerSteps = _mm_set1_pd (outerStep);

        int oldest = first - 2, remaining = count - 2;
        __m128d ks = _mm_set_pd ((double) k, (double) (k + 1));

        for (;;)
        {
            const __m128d share = _mm_div_pd (ks, gs);
            const __m128d innerCut = _mm_add_pd (innerBase, _mm_mul_pd (innerSteps, share));
            const __m128d outerCut = _mm_add_pd (outerBase, _mm_mul_pd (outerSteps, share));
            _mm_storeu_pd (inner + oldest, _mm_min_pd (innerCut, _mm_loadu_pd (inner + oldest)));
            _mm_storeu_pd (outer + oldest, _mm_max_pd (outerCut, _mm_loadu_pd (outer + oldest)));

            if (remaining <= 0)
                break;

            const int step = remaining < 2 ? remaining : 2;
            oldest -= step;
            remaining -= step;
            ks = _mm_add_pd (ks, _mm_set1_pd ((double) step));
        }

        return;
    }
#endif

    for (int i = 0; i < count; ++i)
    {
        const int j = first - 1 - i;
        const double share = (double) (k + i) / g;
        inner[j] = std::min (inner[j], newInner + innerStep * share);
        outer[j] = std::max (outer[j], newOuter + outerStep * share);
    }
}
} // namespace

uint32_t StylusCarver::lengthForRate (double rate) noexcept
{
    return (uint32_t) std::floor (60.0 / slowestRpm * rate / (twoPi * minimumRadiusMetres) * carvingSpanMetres);
}

void StylusCarver::reserve (double maxRate)
{
    const auto frames = lengthForRate (maxRate);

    if (frames > innerLine.getCapacity())
    {
        for (auto* line : { &innerLine, &outerLine, &radiusLine })
            line->allocate (frames);

        length = 0;
    }
}

void StylusCarver::prepare (double rate)
{
    if (lengthForRate (rate) == length)
        return;

    reserve (rate);
    length = lengthForRate (rate);
    std::fill (innerLine.data(), innerLine.data() + length, 0.0);
    std::fill (outerLine.data(), outerLine.data() + length, 0.0);
    std::fill (radiusLine.data(), radiusLine.data() + length, minimumRadiusMetres);
    writePosition = 0;
    refillPending = true;
}

void StylusCarver::setRevolutionLength (double rpm, double rate) noexcept
{
    samplesPerRevolution = 60.0 / std::max (rpm, slowestRpm) * rate;
}

void StylusCarver::process (const double* inner, const double* outer, const double* radius, int stopFrame, Walls* out, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = process (inner[i], outer[i], radius[i], i < stopFrame);
}

StylusCarver::Walls StylusCarver::process (double inner, double outer, double radius, bool carve) noexcept
{
    radius = std::max (radius, minimumRadiusMetres);

    if (length == 0)
        return { inner, outer, radius };

    auto* inners = innerLine.data();
    auto* outers = outerLine.data();
    auto* radii = radiusLine.data();

    if (refillPending)
    {
        std::fill (inners, inners + length, inner);
        std::fill (outers, outers + length, outer);
        std::fill (radii, radii + length, radius);
        refillPending = false;
    }

    const Walls leaving { inners[writePosition], outers[writePosition], radii[writePosition] };
    inners[writePosition] = inner;
    outers[writePosition] = outer;
    radii[writePosition] = radius;

    if (carve)
    {
        const double g = std::min (widestCarvingMetres, std::max (0.0, outer - inner)) * 0.5
                         * samplesPerRevolution / (twoPi * radius);
        // g reaches the line's length at the widest cut at the smallest radius and speed, and
        // the sample that far back has already left the line.
        // g is not negative: truncation is its floor.
        const int n = g < (double) (length - 1) ? (int) g : (int) length - 1;

        // The frames before the write position, then those wrapped round from the end.
        const int recent = std::min (n, (int) writePosition);
        carveCone (inners, outers, (int) writePosition, recent, 1, inner, outer, g, wide);

        if (n > recent)
            carveCone (inners, outers, (int) length, n - recent, recent + 1, inner, outer, g, wide);
    }

    if (++writePosition == length)
        writePosition = 0;

    return leaving;
}
