#include "dsp/lathe/StylusCarver.h"

#include "dsp/core/MathConstants.h"
#include "dsp/disc/DiscSpeeds.h"
#include "dsp/filters/BiquadLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr double minimumRadiusMetres = 0.048;
constexpr double widestCarvingMetres = 0.00015;
constexpr double carvingSpanMetres = 7.5e-5;

// New frames go into the window a pass of at most this many at a time; the room after the
// line holds a few passes, so the line moves back to the front only every few blocks, and the
// window stays small enough to stay in the cache. The margin before the line takes the lowest
// lanes of the longest cone's vectors, which reach up to three slots past its oldest frame and
// leave those slots as they are.
constexpr int passFrames = 32;
constexpr uint32_t roomFrames = 3 * passFrames;
constexpr uint32_t marginFrames = 4;

/** The lines and where the next frame goes. */
struct Lines
{
    double* inners;
    double* outers;
    double* radii;
    uint32_t length, end, capacity;
    double samplesPerRevolution;
};

template <typename Lanes>
[[gnu::always_inline]] inline void splat (Lanes& lanes, double value) noexcept
{
    for (size_t lane = 0; lane < sizeof (Lanes) / sizeof (double); ++lane)
        lanes[lane] = value;
}

/** The shape of the cone of a new frame's walls and radius, lane by lane: its length g in
    frames and each wall's step to the middle, each lane with the arithmetic of the
    one-frame-at-a-time form (doubles or vectors of them, which pass by reference only). */
template <typename V>
[[gnu::always_inline]] inline void shapeCone (const V& newInner, const V& newOuter, const V& r, double samplesPerRevolution, V& g, V& innerStep, V& outerStep) noexcept
{
    const V zero {};
    const V widest = zero + widestCarvingMetres;
    const V width = newOuter - newInner;
    const V positive = zero < width ? width : zero;
    const V clipped = positive < widest ? positive : widest;
    g = clipped * 0.5 * samplesPerRevolution / (twoPi * r);
    const V middle = (newInner + newOuter) * 0.5;
    innerStep = middle - newInner;
    outerStep = middle - newOuter;
}

/** The cones of the new frames [first, first + count) of the lines, frame after frame; g,
    innerSteps and outerSteps hold their shapes. At the frame k frames before a new one each wall
    is pulled towards the middle by k/g of the way, for k from 1 to the cone's length n. Every
    frame runs the same number of vectors over the slots just below it, enough for the longest
    cone of the pass, so that no branch depends on a cone's length; lanes beyond a cone keep
    their walls. Each vector holds consecutive slots, the oldest (the largest k) in the lowest
    lane. */
template <typename Lanes>
[[gnu::always_inline]] inline void carveCones (double* inners, double* outers, uint32_t first, int count, const double* gs, const double* innerSteps, const double* outerSteps, uint32_t length) noexcept
{
    constexpr int lanes = (int) (sizeof (Lanes) / sizeof (double));
    const double longestCone = (double) (length - 1);
    double reaches[passFrames];
    double longest = 0.0;

    for (int i = 0; i < count; ++i)
    {
        // g reaches the line's length at the widest cut at the smallest radius and speed,
        // and the sample that far back has already left the line.
        // g is not negative: truncation is its floor.
        reaches[i] = gs[i] < longestCone ? (double) (int) gs[i] : longestCone;
        longest = std::max (longest, reaches[i]);
    }

    const int vectors = ((int) longest + lanes - 1) / lanes;
    Lanes firstKs {}, infinity {};

    for (int lane = 0; lane < lanes; ++lane)
        firstKs[lane] = (double) (lanes - lane);

    splat (infinity, std::numeric_limits<double>::infinity());

    for (int i = 0; i < count; ++i)
    {
        double* innerSlots = inners + first + i - lanes;
        double* outerSlots = outers + first + i - lanes;
        Lanes g, innerBase, outerBase, innerStep, outerStep, reach;
        splat (g, gs[i]);
        splat (innerBase, innerSlots[lanes]);
        splat (outerBase, outerSlots[lanes]);
        splat (innerStep, innerSteps[i]);
        splat (outerStep, outerSteps[i]);
        splat (reach, reaches[i]);
        Lanes ks = firstKs;

        for (int v = 0; v < vectors; ++v)
        {
            const Lanes share = ks / g;
            const auto inCone = ks <= reach;
            const Lanes innerCut = inCone ? innerBase + innerStep * share : infinity;
            const Lanes outerCut = inCone ? outerBase + outerStep * share : -infinity;
            Lanes innerWall, outerWall;
            std::memcpy (&innerWall, innerSlots, sizeof (Lanes));
            std::memcpy (&outerWall, outerSlots, sizeof (Lanes));
            innerWall = innerCut < innerWall ? innerCut : innerWall;
            outerWall = outerCut > outerWall ? outerCut : outerWall;
            std::memcpy (innerSlots, &innerWall, sizeof (Lanes));
            std::memcpy (outerSlots, &outerWall, sizeof (Lanes));
            ks += (double) lanes;
            innerSlots -= lanes;
            outerSlots -= lanes;
        }
    }
}

/** Each frame in turn into the lines, in place: the frame leaving them comes out; the frames
    before stopFrame carve. A pass writes its new frames into the window, carves their cones
    and then reads the frames that left: no cone reaches a frame that has left, so each wall
    sees the cuts of the one-frame form in the same order. Returns the new end. */
template <typename Lanes>
[[gnu::always_inline]] inline uint32_t carveFrames (const Lines& lines, double* inner, double* outer, double* radius, int stopFrame, int count) noexcept
{
    constexpr int lanes = (int) (sizeof (Lanes) / sizeof (double));
    auto* const inners = lines.inners;
    auto* const outers = lines.outers;
    auto* const radii = lines.radii;
    const auto length = lines.length;
    auto end = lines.end;

    for (int done = 0; done < count; done += passFrames)
    {
        const int frames = std::min (passFrames, count - done);

        if (end + (uint32_t) frames > lines.capacity)
        {
            for (auto* line : { inners, outers, radii })
                std::memmove (line + marginFrames, line + end - length, length * sizeof (double));

            end = marginFrames + length;
        }

        auto* const newInners = inners + end;
        auto* const newOuters = outers + end;
        auto* const newRadii = radii + end;

        // The new frames in, several to a vector, then the rest one at a time.
        std::memcpy (newInners, inner + done, (size_t) frames * sizeof (double));
        std::memcpy (newOuters, outer + done, (size_t) frames * sizeof (double));
        int i = 0;

        for (; i + lanes <= frames; i += lanes)
        {
            Lanes r, smallest;
            std::memcpy (&r, radius + done + i, sizeof (Lanes));
            splat (smallest, minimumRadiusMetres);
            r = r < smallest ? smallest : r;
            std::memcpy (newRadii + i, &r, sizeof (Lanes));
        }

        for (; i < frames; ++i)
            newRadii[i] = std::max (radius[done + i], minimumRadiusMetres);

        // Each cone's shape, several frames to a vector, then the rest one at a time.
        const int carving = std::clamp (stopFrame - done, 0, frames);
        double gs[passFrames], innerSteps[passFrames], outerSteps[passFrames];
        i = 0;

        for (; i + lanes <= carving; i += lanes)
        {
            Lanes newInner, newOuter, r, g, innerStep, outerStep;
            std::memcpy (&newInner, newInners + i, sizeof (Lanes));
            std::memcpy (&newOuter, newOuters + i, sizeof (Lanes));
            std::memcpy (&r, newRadii + i, sizeof (Lanes));
            shapeCone (newInner, newOuter, r, lines.samplesPerRevolution, g, innerStep, outerStep);
            std::memcpy (gs + i, &g, sizeof (Lanes));
            std::memcpy (innerSteps + i, &innerStep, sizeof (Lanes));
            std::memcpy (outerSteps + i, &outerStep, sizeof (Lanes));
        }

        for (; i < carving; ++i)
            shapeCone (newInners[i], newOuters[i], newRadii[i], lines.samplesPerRevolution, gs[i], innerSteps[i], outerSteps[i]);

        carveCones<Lanes> (inners, outers, end, carving, gs, innerSteps, outerSteps, length);

        const auto leaving = end - length;
        std::memcpy (inner + done, inners + leaving, (size_t) frames * sizeof (double));
        std::memcpy (outer + done, outers + leaving, (size_t) frames * sizeof (double));
        std::memcpy (radius + done, radii + leaving, (size_t) frames * sizeof (double));

        end += (uint32_t) frames;
    }

    return end;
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
    const auto frames = marginFrames + lengthForRate (maxRate) + roomFrames;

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
    end = marginFrames + length;
    std::fill (innerLine.data() + marginFrames, innerLine.data() + end, 0.0);
    std::fill (outerLine.data() + marginFrames, outerLine.data() + end, 0.0);
    std::fill (radiusLine.data() + marginFrames, radiusLine.data() + end, minimumRadiusMetres);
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
        end = marginFrames + length;
        std::fill (innerLine.data() + marginFrames, innerLine.data() + end, inner[0]);
        std::fill (outerLine.data() + marginFrames, outerLine.data() + end, outer[0]);
        std::fill (radiusLine.data() + marginFrames, radiusLine.data() + end, std::max (radius[0], minimumRadiusMetres));
        refillPending = false;
    }

    const Lines lines { innerLine.data(), outerLine.data(), radiusLine.data(), length, end, (uint32_t) innerLine.getCapacity(), samplesPerRevolution };

#if defined(__x86_64__)
    if (wide)
    {
        end = carveFramesWide (lines, inner, outer, radius, stopFrame, count);
        return;
    }
#endif

    end = carveFramesNarrow (lines, inner, outer, radius, stopFrame, count);
}

StylusCarver::Walls StylusCarver::process (double inner, double outer, double radius, bool carve) noexcept
{
    process (&inner, &outer, &radius, carve ? 1 : 0, 1);
    return { inner, outer, radius };
}
