#pragma once

#include "dsp/disc/CoarseBlock.h"
#include "dsp/disc/ExtremaTracker.h"

#include <array>
#include <cstdint>
#include <vector>

class SideBlockStatistics;
struct SideLayout;

/** A whole disc side laid out at once: every coarse block placed on the disc from the side's
    block statistics, with the depth and pitch rules the lathe applies per frame, and the
    statistics the editor shows (used radius, narrowest land, widest groove, largest excursion
    and velocity, how much of the side has been analysed).

    A side publishes its models as shared, immutable objects: a reader keeps a model as long as
    it holds it, and the side never rebuilds a model that someone else still holds.
*/
class CoarsePlacementModel
{
public:
    enum SegmentState
    {
        mostlyWithoutData = 0,
        mostlyUnconfirmed = 1,
        mostlyConfirmed = 2
    };

    static constexpr int numSegments = 120;

    CoarsePlacementModel() noexcept;

    /** Lays out the side from a copy of its statistics. Refresh thread or the caller's own
        model; allocates the blocks. */
    void build (const SideLayout& side, const SideBlockStatistics& snapshot);

    /** The stored block for 0 <= index < count. Before the first block the groove continues
        outwards at rest pitch (w0 + land per revolution); after the last block it stays at
        the last block's radius and half-width; without blocks it rests at the outer radius. */
    CoarseBlock blockAt (int64_t index, double restWidth, double land, double sideOuterRadius) const noexcept;

    int getBlockCount() const noexcept { return blockCount; }
    /** The blocks, block count plus one revolution long (the tail is work space). */
    const std::vector<CoarseBlock>& getBlocks() const noexcept { return blocks; }
    int getSegmentState (int segment) const noexcept { return segmentStates[(size_t) segment]; }
    double getOuterRadius() const noexcept { return outerRadius; }
    double getInnerRadius() const noexcept { return innerRadius; }
    double getRpm() const noexcept { return rpm; }
    double getFinalRadius() const noexcept { return finalRadius; }
    /** Indexed by block; a revolution of blocks apart. */
    const GrooveExtremes& getExtremes() const noexcept { return extremes; }

    /** floor (60 / rpm x 195 + 0.5), at least 1. */
    static int blocksPerRevolution (double speedRpm) noexcept;

private:
    void fillBlockValues (const SideLayout& side, const SideBlockStatistics& snapshot);
    void placeFixedPitch (const SideLayout& side, const SideBlockStatistics& snapshot, int bpr);
    void shapeDepth (const SideLayout& side, int lookAhead);
    void placeVariablePitch (const SideLayout& side, const SideBlockStatistics& snapshot, int bpr, int lookAhead);
    void collectStatistics (int bpr);
    void classifySegments (const SideBlockStatistics& snapshot);

    std::vector<CoarseBlock> blocks;
    int blockCount = 0;
    std::array<int32_t, numSegments> segmentStates {};
    double outerRadius = 0.0, innerRadius = 0.0, rpm = 100.0 / 3.0;
    double finalRadius = 0.0;
    GrooveExtremes extremes;
};
