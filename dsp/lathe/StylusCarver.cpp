#include "dsp/lathe/StylusCarver.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double minimumRadiusMetres = 0.048;
constexpr double widestCarvingMetres = 0.00015;
constexpr double slowestRpm = 16.666666666666668;
constexpr double carvingSpanMetres = 7.5e-5;

/** The cone over the frames first - 1 down to first - count of both wall lines, the frame
    first - 1 being `k` frames before the new one: each wall is pulled towards the middle by k/g
    of the way. Every frame sees the arithmetic of the one-frame-at-a-time form. */
void carveCone (double* inner, double* outer, int first, int count, int k, double newInner, double newOuter, double g) noexcept
{
    const double innerStep = (newInner + newOuter) * 0.5 - newInner;
    const double outerStep = (newInner + newOuter) * 0.5 - newOuter;
    int j = first - 1;

#if defined(__SSE2__)
    // Two frames a vector, the older one in the low lane.
    const __m128d gs = _mm_set1_pd (g), innerBase = _mm_set1_pd (newInner), outerBase = _mm_set1_pd (newOuter);
    const __m128d innerSteps = _mm_set1_pd (innerStep), outerSteps = _mm_set1_pd (outerStep), two = _mm_set1_pd (2.0);
    __m128d ks = _mm_set_pd ((double) k, (double) (k + 1));

    for (const int end = first - count; j - 1 >= end; j -= 2)
    {
        const __m128d share = _mm_div_pd (ks, gs);
        const __m128d innerCut = _mm_add_pd (innerBase, _mm_mul_pd (innerSteps, share));
        const __m128d outerCut = _mm_add_pd (outerBase, _mm_mul_pd (outerSteps, share));
        _mm_storeu_pd (inner + j - 1, _mm_min_pd (innerCut, _mm_loadu_pd (inner + j - 1)));
        _mm_storeu_pd (outer + j - 1, _mm_max_pd (outerCut, _mm_loadu_pd (outer + j - 1)));
        ks = _mm_add_pd (ks, two);
        k += 2;
    }
#endif

    for (const int end = first - count; j >= end; --j, ++k)
    {
        const double share = (double) k / g;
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
        carveCone (inners, outers, (int) writePosition, recent, 1, inner, outer, g);

        if (n > recent)
            carveCone (inners, outers, (int) length, n - recent, recent + 1, inner, outer, g);
    }

    if (++writePosition == length)
        writePosition = 0;

    return leaving;
}
