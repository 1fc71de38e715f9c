#include "dsp/lathe/StylusCarver.h"

#include "dsp/filters/BiquadLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double minimumRadiusMetres = 0.048;
constexpr double widestCarvingMetres = 0.00015;
constexpr double slowestRpm = 16.666666666666668;
constexpr double carvingSpanMetres = 7.5e-5;

/** What one new frame cuts: at the frame k frames before it each wall is pulled towards the
    middle by k/g of the way. */
struct Cone
{
    double newInner, newOuter, innerStep, outerStep, g;
};

// Carving is idempotent: a wall already pulled to a frame's cut stays there when the same cut
// is applied again. So a run whose length is not a multiple of the vector ends with one vector
// that overlaps the frames before it, rather than with a narrower loop. Each vector holds
// consecutive frames, the oldest (the largest k) in the lowest lane.

/** The cone over the frames first - 1 down to first - count (count at least the lane count),
    the frame first - 1 being k frames before the new one; every frame sees the arithmetic of
    the one-frame-at-a-time form. */
template <typename Lanes>
[[gnu::always_inline]] inline void carveLanes (double* inner, double* outer, int first, int count, int k, const Cone& c) noexcept
{
    constexpr int lanes = (int) (sizeof (Lanes) / sizeof (double));
    Lanes laneOrder, g, innerBase, outerBase, innerSteps, outerSteps;

    for (int lane = 0; lane < lanes; ++lane)
    {
        laneOrder[lane] = (double) lane;
        g[lane] = c.g;
        innerBase[lane] = c.newInner;
        outerBase[lane] = c.newOuter;
        innerSteps[lane] = c.innerStep;
        outerSteps[lane] = c.outerStep;
    }

    // Vectors pass by reference only: nothing takes or returns one by value across a call.
    const auto carveAt = [&] (int oldest, const Lanes& ks)
    {
        const Lanes share = ks / g;
        const Lanes innerCut = innerBase + innerSteps * share;
        const Lanes outerCut = outerBase + outerSteps * share;
        Lanes innerWall, outerWall;
        std::memcpy (&innerWall, inner + oldest, sizeof (Lanes));
        std::memcpy (&outerWall, outer + oldest, sizeof (Lanes));
        innerWall = innerCut < innerWall ? innerCut : innerWall;
        outerWall = outerCut > outerWall ? outerCut : outerWall;
        std::memcpy (inner + oldest, &innerWall, sizeof (Lanes));
        std::memcpy (outer + oldest, &outerWall, sizeof (Lanes));
    };

    // Whole vectors down from first, then one that overlaps the last of them.
    const int lowest = first - count;
    int oldest = first - lanes;
    Lanes ks = (double) (k + lanes - 1) - laneOrder;

    for (; oldest >= lowest; oldest -= lanes)
    {
        carveAt (oldest, ks);
        ks += (double) lanes;
    }

    if (oldest + lanes > lowest)
    {
        const Lanes lowestKs = (double) (k + count - 1) - laneOrder;
        carveAt (lowest, lowestKs);
    }
}

template <typename Lanes>
[[gnu::always_inline]] inline void carveCone (double* inner, double* outer, int first, int count, int k, const Cone& c) noexcept
{
    if constexpr (sizeof (Lanes) > sizeof (DoubleLanes2))
    {
        if (count >= 4)
        {
            carveLanes<Lanes> (inner, outer, first, count, k, c);
            return;
        }
    }

    if (count >= 2)
    {
        carveLanes<DoubleLanes2> (inner, outer, first, count, k, c);
        return;
    }

    if (count == 1)
    {
        const int j = first - 1;
        const double share = (double) k / c.g;
        inner[j] = std::min (inner[j], c.newInner + c.innerStep * share);
        outer[j] = std::max (outer[j], c.newOuter + c.outerStep * share);
    }
}

/** The lines and where the next frame goes. */
struct Lines
{
    double* inners;
    double* outers;
    double* radii;
    uint32_t length, writePosition;
    double samplesPerRevolution;
};

/** Each frame in turn into the lines, in place: the frame leaving them comes out; the frames
    before stopFrame carve. */
template <typename Lanes>
[[gnu::always_inline]] inline uint32_t carveFrames (const Lines& lines, double* inner, double* outer, double* radius, int stopFrame, int count) noexcept
{
    auto* const inners = lines.inners;
    auto* const outers = lines.outers;
    auto* const radii = lines.radii;
    const auto length = lines.length;
    auto position = lines.writePosition;
    const double longestCone = (double) (length - 1);

    for (int i = 0; i < count; ++i)
    {
        const double newInner = inner[i], newOuter = outer[i];
        const double r = std::max (radius[i], minimumRadiusMetres);
        inner[i] = inners[position];
        outer[i] = outers[position];
        radius[i] = radii[position];
        inners[position] = newInner;
        outers[position] = newOuter;
        radii[position] = r;

        if (i < stopFrame)
        {
            const double g = std::min (widestCarvingMetres, std::max (0.0, newOuter - newInner)) * 0.5
                             * lines.samplesPerRevolution / (twoPi * r);
            // g reaches the line's length at the widest cut at the smallest radius and speed,
            // and the sample that far back has already left the line.
            // g is not negative: truncation is its floor.
            const int n = g < longestCone ? (int) g : (int) length - 1;
            const double middle = (newInner + newOuter) * 0.5;
            const Cone cone { newInner, newOuter, middle - newInner, middle - newOuter, g };

            // The frames before the write position, then those wrapped round from the end.
            const int recent = std::min (n, (int) position);
            carveCone<Lanes> (inners, outers, (int) position, recent, 1, cone);

            if (n > recent)
                carveCone<Lanes> (inners, outers, (int) length, n - recent, recent + 1, cone);
        }

        if (++position == length)
            position = 0;
    }

    return position;
}

uint32_t carveFramesNarrow (const Lines& lines, double* inner, double* outer, double* radius, int stopFrame, int count) noexcept
{
    return carveFrames<DoubleLanes2> (lines, inner, outer, radius, stopFrame, count);
}

#if defined(__x86_64__)
/** Four frames a vector. Built for AVX alone, without FMA, so that no multiply and add are
    fused and the walls come out as in the plain form; called only where the processor has AVX2
    and FMA, so the rest of the binary still runs on any x86-64. */
__attribute__ ((target ("avx"))) uint32_t carveFramesWide (const Lines& lines, double* inner, double* outer, double* radius, int stopFrame, int count) noexcept
{
    return carveFrames<DoubleLanes4> (lines, inner, outer, radius, stopFrame, count);
}
#endif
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

void StylusCarver::process (double* inner, double* outer, double* radius, int stopFrame, int count) noexcept
{
    if (count <= 0)
        return;

    if (length == 0)
    {
        for (int i = 0; i < count; ++i)
            radius[i] = std::max (radius[i], minimumRadiusMetres);

        return;
    }

    if (refillPending)
    {
        std::fill (innerLine.data(), innerLine.data() + length, inner[0]);
        std::fill (outerLine.data(), outerLine.data() + length, outer[0]);
        std::fill (radiusLine.data(), radiusLine.data() + length, std::max (radius[0], minimumRadiusMetres));
        refillPending = false;
    }

    const Lines lines { innerLine.data(), outerLine.data(), radiusLine.data(), length, writePosition, samplesPerRevolution };

#if defined(__x86_64__)
    if (wide)
    {
        writePosition = carveFramesWide (lines, inner, outer, radius, stopFrame, count);
        return;
    }
#endif

    writePosition = carveFramesNarrow (lines, inner, outer, radius, stopFrame, count);
}

StylusCarver::Walls StylusCarver::process (double inner, double outer, double radius, bool carve) noexcept
{
    process (&inner, &outer, &radius, carve ? 1 : 0, 1);
    return { inner, outer, radius };
}
