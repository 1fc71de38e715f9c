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

// Revolutions kept before a block with data or a marker that follows a steady stretch: the depth
// and pitch windows look half a revolution ahead each, and the spacing a revolution back.
constexpr int64_t revolutionsBeforeNextRun = 3;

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

void CoarsePlacementModel::layOutRuns (const SideBlockStatistics& snapshot, int bpr)
{
    runs.clear();
    const auto end = (int64_t) countToStore (snapshot, bpr);
    const auto reach = (int64_t) snapshot.getReach();
    const auto settled = revolutionsToSteadyTail * bpr;
    const auto leadIn = revolutionsBeforeNextRun * (int64_t) bpr;
    const auto active = [&snapshot] (int64_t k)
    { return snapshot.hasData (k) || snapshot.isMarker (k); };

    StoredRun run;
    int64_t k = 0;

    // A stretch without data or a marker settles, as the tail does: its whole revolutions
    // between the settling and the lead-in to the next block that has either are left out.
    while (k < reach)
    {
        if (active (k))
        {
            ++k;
            continue;
        }

        const auto quiet = k;

        while (k < reach && ! active (k))
            ++k;

        const auto leaveOutFrom = quiet + settled;
        const auto revolutions = (k - leadIn - leaveOutFrom) / bpr;

        if (revolutions < 1)
            continue;

        run.length = (int) (leaveOutFrom - run.first);
        runs.push_back (run);
        run.first = leaveOutFrom + revolutions * bpr;
        run.storedAt += runs.back().length;
    }

    run.length = (int) (end - run.first);
    runs.push_back (run);
}

int64_t CoarsePlacementModel::sideIndexOf (int stored) const noexcept
{
    // Past the last run the work space continues the side.
    auto run = std::upper_bound (runs.begin(), runs.end(), stored, [] (int s, const StoredRun& r)
                                 { return s < r.storedAt; });

    if (run == runs.begin())
        return stored;

    --run;
    return run->first + (stored - run->storedAt);
}

CoarseBlock CoarsePlacementModel::storedBlockAt (int stored, double restWidth, double land, double sideOuterRadius) const noexcept
{
    // As blockAt reads the blocks while they are placed: before the first one the groove comes
    // in at rest pitch, past the side's last one it stays where that one is.
    if (stored < 0)
        return blockAt (stored, restWidth, land, sideOuterRadius);

    if (sideIndexOf (stored) >= blockCount || (size_t) stored >= blocks.size())
    {
        CoarseBlock b;
        const auto& last = blocks[(size_t) std::min (storedCount, (int) blocks.size()) - 1];
        b.radius = last.radius;
        b.halfWidth = last.halfWidth;
        return b;
    }

    return blocks[(size_t) stored];
}

void CoarsePlacementModel::shiftRunsInwards (int bpr)
{
    // Each run was placed as if the revolutions left out before it were not there: it lies as
    // many steady pitches further in.
    double shift = 0.0;

    for (size_t r = 0; r < runs.size(); ++r)
    {
        auto& run = runs[r];
        const auto last = run.storedAt + run.length - 1;

        if (run.length > bpr)
            run.pitch = blocks[(size_t) (last - bpr)].radius - blocks[(size_t) last].radius;

        for (int j = run.storedAt; j <= last; ++j)
            blocks[(size_t) j].radius -= shift;

        if (r + 1 < runs.size())
            shift += (double) ((runs[r + 1].first - run.first - run.length) / bpr) * run.pitch;
    }
}

void CoarsePlacementModel::build (const SideLayout& side, const SideBlockStatistics& snapshot)
{
    const int n = snapshot.getBlockCount();
    const int bpr = blocksPerRevolution (side.rpm);
    layOutRuns (snapshot, bpr);
    const int stored = runs.back().storedAt + runs.back().length;
    const auto size = (size_t) stored + (size_t) bpr;

    if (size > blocks.capacity())
        blocks.reserve (size);

    blocks.assign (size, CoarseBlock {});
    blockCount = n;
    revolutionBlocks = bpr;
    outerRadius = side.cut.outerRadius;
    innerRadius = side.cut.innerRadius;
    rpm = side.rpm;
    finalRadius = placedFinalRadius = 0.0;
    radiiPlaced = n > 0 && side.cutParametersSet;
    fittingCount = n;
    storedCount = stored;

    extremes.clear();

    if (radiiPlaced)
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

        shiftRunsInwards (bpr);
        collectStatistics (bpr);
    }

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
    for (size_t j = 0; j < blocks.size(); ++j)
    {
        const auto k = sideIndexOf ((int) j);

        if (k >= blockCount)
            break;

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
        x -= smoother.tick (snapshot.isMarker (sideIndexOf (j)) ? cut.markerPitch : cut.fixedPitch) / bpr;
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
        const auto b = storedBlockAt (k, w0, cut.land, cut.outerRadius);
        const auto p = storedBlockAt (k - bpr, w0, cut.land, cut.outerRadius);
        const auto sideIndex = sideIndexOf (k);

        // Room this block needs beside the previous revolution's groove.
        const double spacing = sideIndex < blockCount && snapshot.isMarker (sideIndex)
                                   ? cut.markerPitch - w0 / 2.0
                                   : (m * b.lateralMaximum - s * b.verticalMinimum) - (s * p.verticalMinimum + p.halfWidth + m * p.lateralMinimum) + cut.land;

        widest.push (spacing);
        average.push (widest.getExtreme());

        auto& placed = blocks[(size_t) (k - lookAhead)];
        const double pitch = average.getAverage() - placed.halfWidth;
        const auto previous = storedBlockAt (k - lookAhead - bpr, w0, cut.land, cut.outerRadius);
        x = std::min (x, previous.radius - pitch);
        placed.radius = x;
    }
}

void CoarsePlacementModel::collectStatistics (int bpr)
{
    // Past the first block placed inside the inner radius the groove is held there, each
    // revolution lying on the one before: that is no groove to take statistics of.
    fittingCount = (int) firstInside (0, blockCount);

    const auto offer = [this, bpr] (int64_t t, const CoarseBlock& b)
    {
        if (t >= bpr)
        {
            // From the previous revolution's innermost inner wall to this outermost outer wall.
            const auto p = placedBlock (t - bpr);
            const double land = (p.radius + p.halfWidth + p.lateralMinimum + p.verticalMinimum)
                                - (b.radius + b.lateralMaximum - b.verticalMinimum - b.halfWidth);
            extremes[GrooveExtremes::land].update (roundToUnit (land, statisticsLengthUnit), t, bpr);
        }

        extremes[GrooveExtremes::narrowestWidth].update (roundToUnit (-2.0 * (b.halfWidth + b.verticalMaximum), statisticsLengthUnit), t, bpr);
        extremes[GrooveExtremes::widestWidth].update (roundToUnit (-2.0 * (b.halfWidth + b.verticalMinimum), statisticsLengthUnit), t, bpr);
        extremes[GrooveExtremes::excursion].update (roundToUnit (std::max (std::abs (b.lateralMaximum), std::abs (b.lateralMinimum)), statisticsLengthUnit), t, bpr);
        extremes[GrooveExtremes::velocity].update (roundToUnit (b.velocity, statisticsVelocityUnit), t, bpr);
    };

    // The stored blocks, and a few revolutions of each steady stretch after them: a repeating
    // groove shows the trackers all it holds in those.
    for (size_t r = 0; r < runs.size(); ++r)
    {
        const auto& run = runs[r];
        const auto storedEnd = std::min (run.first + run.length, (int64_t) fittingCount);

        for (auto t = run.first; t < storedEnd; ++t)
            offer (t, blocks[(size_t) (run.storedAt + (t - run.first))]);

        const auto stretchEnd = std::min (r + 1 < runs.size() ? runs[r + 1].first : (int64_t) blockCount, (int64_t) fittingCount);
        const auto offeredEnd = std::min (stretchEnd, run.first + run.length + tailRevolutionsOffered * bpr);

        for (auto t = run.first + run.length; t < offeredEnd; ++t)
            offer (t, placedBlock (t));
    }

    placedFinalRadius = placedBlock (blockCount - 1).radius;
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

int64_t CoarsePlacementModel::firstInside (int64_t first, int64_t end) const noexcept
{
    // The placement only ever moves the groove inwards.
    while (first < end)
    {
        const auto middle = first + (end - first) / 2;

        if (placedBlock (middle).radius < innerRadius)
            end = middle;
        else
            first = middle + 1;
    }

    return first;
}

CoarseBlock CoarsePlacementModel::blockInside (int64_t index) const noexcept
{
    auto b = placedBlock (index);

    if (radiiPlaced)
        b.radius = std::max (b.radius, innerRadius);

    return b;
}

CoarseBlock CoarsePlacementModel::placedBlock (int64_t index) const noexcept
{
    if (runs.empty())
        return coarseBlockAt (blocks, index);

    auto run = std::upper_bound (runs.begin(), runs.end(), index, [] (int64_t k, const StoredRun& r)
                                 { return k < r.first; });

    if (run != runs.begin())
        --run;

    const auto past = index - run->first - run->length;

    if (past < 0)
        return blocks[(size_t) (run->storedAt + (index - run->first))];

    // A steady stretch repeats the run's last revolution, a pitch further in each time.
    const auto revolution = (int64_t) std::min (revolutionBlocks, run->length);
    auto b = blocks[(size_t) (run->storedAt + run->length - revolution + past % revolution)];
    b.radius -= (double) (past / revolution + 1) * run->pitch;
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
        const auto last = placedBlock (blockCount - 1);
        b.radius = last.radius;
        b.halfWidth = last.halfWidth;
    }
    else
    {
        b = placedBlock (index);
    }

    return b;
}
