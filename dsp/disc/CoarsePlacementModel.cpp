#include "dsp/disc/CoarsePlacementModel.h"

#include "dsp/core/MathConstants.h"
#include "dsp/disc/SideBlockStatistics.h"
#include "dsp/disc/SideCutParameters.h"
#include "dsp/filters/FilterDesign.h"
#include "dsp/lathe/MovingSum.h"
#include "dsp/lathe/SlidingExtremum.h"

#include <algorithm>
#include <cmath>

namespace
{
// Statistics are rounded to these units: lengths to 0.1 um, velocities to 1 mm/s.
constexpr double statisticsLengthUnit = 1.0e-7;
constexpr double statisticsVelocityUnit = 0.001;

// The fixed-pitch smoother, at a normalised frequency of the block rate.
constexpr double fixedPitchSmoothing = 0.0625;
constexpr double fixedPitchQ = 0.5;

// Bounds the revolution length that a hostile speed could ask for.
constexpr int maxBlocksPerRevolution = 1 << 20;

// Revolutions after the last block with data or a marker until the groove repeats itself: the
// depth and pitch windows (half a revolution each at most) and the previous revolution settle
// within five, and one more gives the revolution that the tail repeats.
constexpr int64_t revolutionsToSteadyTail = 6;

// Revolutions of the tail the statistics look at: the extreme trackers keep values at least a
// revolution apart, so a few revolutions of a repeating groove show them all it holds.
constexpr int64_t tailRevolutionsOffered = 3;

double roundToUnit (double x, double unit) noexcept
{
    return std::round (x / unit) * unit;
}

double blocksPerRevolutionExactly (double speedRpm) noexcept
{
    return secondsPerMinute / speedRpm * SideBlockStatistics::blocksPerSecond;
}
} // namespace

CoarsePlacementModel::CoarsePlacementModel() noexcept
{
    segmentStates.fill (mostlyConfirmed);
}

int CoarsePlacementModel::blocksPerRevolution (double speedRpm) noexcept
{
    const double blocks = std::floor (blocksPerRevolutionExactly (speedRpm) + 0.5);
    return blocks >= 1.0 ? (int) std::min (blocks, (double) maxBlocksPerRevolution) : 1;
}

int CoarsePlacementModel::countToStore (const SideBlockStatistics& snapshot, int bpr) noexcept
{
    const auto n = (int64_t) snapshot.getBlockCount();
    const auto steadyFrom = (int64_t) snapshot.getReach() + revolutionsToSteadyTail * bpr;

    // A tail shorter than a revolution is stored with the rest.
    return steadyFrom + bpr < n ? (int) steadyFrom : (int) n;
}

void CoarsePlacementModel::build (const SideLayout& side, const SideBlockStatistics& snapshot)
{
    const int n = snapshot.getBlockCount();
    const int bpr = blocksPerRevolution (side.rpm);
    const int stored = countToStore (snapshot, bpr);
    const auto size = (size_t) stored + (size_t) bpr;

    if (size > blocks.capacity())
        blocks.reserve (size);

    blocks.assign (size, CoarseBlock {});
    blockCount = n;
    outerRadius = side.cut.outerRadius;
    innerRadius = side.cut.innerRadius;
    rpm = side.rpm;
    finalRadius = 0.0;
    tailPitch = 0.0;

    // While the blocks are placed every index inside the side reads the stored blocks: those
    // that the placement looks at past the stored count lie in the work space.
    storedCount = n;

    extremes.clear();

    if (n > 0 && side.cutParametersSet)
    {
        // Half a revolution of blocks: how far depth and pitch look ahead.
        const int lookAhead = std::clamp ((int) std::floor (bpr * side.ratio + 0.5), 1, bpr);

        // Blocks from the count on stay zero: the look-ahead runs into silence past the end.
        fillBlockValues (side, snapshot);

        if (side.cut.isFixedPitch())
        {
            placeFixedPitch (side, snapshot, bpr, stored);
        }
        else
        {
            shapeDepth (side, lookAhead, stored);
            placeVariablePitch (side, snapshot, bpr, lookAhead, stored);
        }

        if (stored < n)
            tailPitch = blocks[(size_t) (stored - 1 - bpr)].radius - blocks[(size_t) (stored - 1)].radius;
    }

    storedCount = stored;

    if (n > 0 && side.cutParametersSet)
        collectStatistics (bpr);

    classifySegments (snapshot);
}

void CoarsePlacementModel::fillBlockValues (const SideLayout& side, const SideBlockStatistics& snapshot)
{
    const auto& cut = side.cut;
    const double lateral = cut.excursionScale * cut.latheGain;
    const double vertical = lateral * cut.latheWidth;
    const auto average = snapshot.averageRecord();

    // Inside the side, the work space past the stored blocks takes the tail's record, as the
    // look-ahead of the last stored blocks sees it.
    const auto end = std::min ((size_t) blockCount, blocks.size());

    for (size_t j = 0; j < end; ++j)
    {
        const auto k = (int64_t) j;
        const auto& r = snapshot.hasData (k) ? snapshot.getRecord (k) : (snapshot.isMarker (k) ? BlockRecord {} : average);
        auto& b = blocks[j];
        b.lateralMinimum = r[BlockRecord::minMid] * lateral;
        b.lateralMaximum = r[BlockRecord::maxMid] * lateral;
        b.verticalMinimum = r[BlockRecord::minSide] * vertical;
        b.verticalMaximum = r[BlockRecord::maxSide] * vertical;
        b.velocity = r[BlockRecord::sideRise] * vertical + r[BlockRecord::midRise] * lateral;
    }
}

void CoarsePlacementModel::placeFixedPitch (const SideLayout& side, const SideBlockStatistics& snapshot, int bpr, int stored)
{
    const auto& cut = side.cut;
    auto smoother = lowPass2 (fixedPitchSmoothing, fixedPitchQ);
    smoother.x1 = smoother.x2 = smoother.y1 = smoother.y2 = cut.fixedPitch;

    double x = cut.outerRadius;

    for (int j = 0; j < stored; ++j)
    {
        auto& b = blocks[(size_t) j];
        b.halfWidth = -cut.restWidth / 2.0;
        b.radius = x;
        x -= smoother.tick (snapshot.isMarker (j) ? cut.markerPitch : cut.fixedPitch) / bpr;
    }
}

void CoarsePlacementModel::shapeDepth (const SideLayout& side, int lookAhead, int stored)
{
    const auto& cut = side.cut;
    const double restHalfWidth = -cut.restWidth / 2.0;
    const int end = stored + lookAhead;

    // The deepest cut over the surrounding half revolution sets each block's depth ...
    SlidingMaximum deepest;
    deepest.setLength ((uint32_t) lookAhead + 1);
    deepest.reset (0.0);

    for (int j = 0; j < end; ++j)
    {
        auto& b = blocks[(size_t) j];
        deepest.push (b.verticalMaximum);
        b.halfWidth = std::min (restHalfWidth, -cut.minimumWidth / 2.0 - deepest.getExtreme() * cut.sideFactor);
    }

    // ... averaged over the next half revolution, as the lathe's depth control does.
    MovingAverage average;
    average.setLength ((uint32_t) lookAhead);
    average.reset (restHalfWidth);

    for (int l = 0; l < end; ++l)
    {
        average.push (blocks[(size_t) l].halfWidth);

        if (l >= lookAhead)
            blocks[(size_t) (l - lookAhead)].halfWidth = average.getAverage();
    }
}

void CoarsePlacementModel::placeVariablePitch (const SideLayout& side, const SideBlockStatistics& snapshot, int bpr, int lookAhead, int stored)
{
    const auto& cut = side.cut;
    const double w0 = cut.restWidth;
    const double m = cut.midFactor, s = cut.sideFactor;
    const double restSpacing = cut.land + w0 / 2.0;

    SlidingMaximum widest;
    widest.setLength ((uint32_t) lookAhead + 1);
    widest.reset (restSpacing);
    MovingAverage average;
    average.setLength ((uint32_t) lookAhead);
    average.reset (restSpacing);
    double x = cut.outerRadius;

    for (int k = lookAhead; k - lookAhead < stored; ++k)
    {
        const auto b = blockAt (k, w0, cut.land, cut.outerRadius);
        const auto p = blockAt (k - bpr, w0, cut.land, cut.outerRadius);

        // Room this block needs beside the previous revolution's groove.
        const double spacing = k < blockCount && snapshot.isMarker (k)
                                   ? cut.markerPitch - w0 / 2.0
                                   : (m * b.lateralMaximum - s * b.verticalMinimum) - (s * p.verticalMinimum + p.halfWidth + m * p.lateralMinimum) + cut.land;

        widest.push (spacing);
        average.push (widest.getExtreme());

        auto& placed = blocks[(size_t) (k - lookAhead)];
        const double pitch = average.getAverage() - placed.halfWidth;
        const auto previous = blockAt (k - lookAhead - bpr, w0, cut.land, cut.outerRadius);
        x = std::min (x, previous.radius - pitch);
        placed.radius = x;
    }
}

void CoarsePlacementModel::collectStatistics (int bpr)
{
    const auto offer = [this, bpr] (int64_t t, const CoarseBlock& b)
    {
        if (t >= bpr)
        {
            // From the previous revolution's innermost inner wall to this outermost outer wall.
            const auto p = blockInside (t - bpr);
            const double land = (p.radius + p.halfWidth + p.lateralMinimum + p.verticalMinimum)
                                - (b.radius + b.lateralMaximum - b.verticalMinimum - b.halfWidth);
            extremes[GrooveExtremes::land].update (roundToUnit (land, statisticsLengthUnit), t, bpr);
        }

        extremes[GrooveExtremes::narrowestWidth].update (roundToUnit (-2.0 * (b.halfWidth + b.verticalMaximum), statisticsLengthUnit), t, bpr);
        extremes[GrooveExtremes::widestWidth].update (roundToUnit (-2.0 * (b.halfWidth + b.verticalMinimum), statisticsLengthUnit), t, bpr);
        extremes[GrooveExtremes::excursion].update (roundToUnit (std::max (std::abs (b.lateralMaximum), std::abs (b.lateralMinimum)), statisticsLengthUnit), t, bpr);
        extremes[GrooveExtremes::velocity].update (roundToUnit (b.velocity, statisticsVelocityUnit), t, bpr);
    };

    for (int t = 0; t < storedCount; ++t)
        offer (t, blocks[(size_t) t]);

    const auto tailEnd = std::min ((int64_t) blockCount, (int64_t) storedCount + tailRevolutionsOffered * bpr);

    for (auto t = (int64_t) storedCount; t < tailEnd; ++t)
        offer (t, blockInside (t));

    finalRadius = blockInside (blockCount - 1).radius;
}

void CoarsePlacementModel::classifySegments (const SideBlockStatistics& snapshot)
{
    const auto n = (int64_t) blockCount;

    for (int q = 0; q < numSegments; ++q)
    {
        const auto first = q * n / numSegments;
        const auto end = (q + 1) * n / numSegments;
        int confirmed = 0, unconfirmed = 0, empty = 0;

        // No block past the data extent has data: a long unplayed side is not read block by block.
        const auto withData = std::min (end, std::max (first, (int64_t) snapshot.getDataExtent()));
        empty += (int) (end - withData);

        for (auto j = first; j < withData; ++j)
        {
            if (! snapshot.hasData (j))
                ++empty;
            else if (snapshot.isConfirmed (j))
                ++confirmed;
            else
                ++unconfirmed;
        }

        if (confirmed >= empty && confirmed >= unconfirmed)
            segmentStates[(size_t) q] = mostlyConfirmed;
        else if (unconfirmed >= empty && unconfirmed >= confirmed)
            segmentStates[(size_t) q] = mostlyUnconfirmed;
        else
            segmentStates[(size_t) q] = mostlyWithoutData;
    }
}

CoarseBlock CoarsePlacementModel::blockInside (int64_t index) const noexcept
{
    if (index < storedCount)
        return blocks[(size_t) index];

    const auto revolution = (int64_t) blocks.size() - storedCount;
    const auto past = index - storedCount;
    auto b = blocks[(size_t) (storedCount - revolution + past % revolution)];
    b.radius -= (double) (past / revolution + 1) * tailPitch;
    return b;
}

CoarseBlock CoarsePlacementModel::blockAt (int64_t index, double restWidth, double land, double sideOuterRadius) const noexcept
{
    CoarseBlock b;

    if (blockCount == 0)
    {
        b.radius = sideOuterRadius;
        b.halfWidth = -restWidth / 2.0;
    }
    else if (index < 0)
    {
        b.radius = sideOuterRadius + (double) -index / blocksPerRevolutionExactly (rpm) * (restWidth + land);
        b.halfWidth = -restWidth / 2.0;
    }
    else if (index >= blockCount)
    {
        const auto last = blockInside (blockCount - 1);
        b.radius = last.radius;
        b.halfWidth = last.halfWidth;
    }
    else
    {
        b = blockInside (index);
    }

    return b;
}
