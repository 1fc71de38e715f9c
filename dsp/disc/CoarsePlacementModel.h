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

    Past the last block with data or a marker every block takes the same record, and a few
    revolutions on the groove repeats itself a pitch further in each revolution: that steady
    tail is worked out when asked for, not stored, so a long side that holds little analysis
    costs little. The same holds for a long stretch without data or a marker between two that
    have them (a marker near the end of an unplayed side): its steady revolutions are left
    out of the blocks and worked out when asked for.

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

    /** Block index of the side as the lathe's placement runs, for a seek of the lathe: for
        0 <= index < count the placed block, whose radius goes on below the inner programme
        radius on a side longer than its band, as the lathe's own radial position does (it
        raises only the radius it carves). Before the first block the groove continues
        outwards at rest pitch (w0 + land per revolution); after the last block it stays at
        the last block's radius and half-width; without blocks it rests at the outer radius. */
    CoarseBlock blockAt (int64_t index, double restWidth, double land, double sideOuterRadius) const noexcept;

    /** The groove on the disc at block index of the side, 0 <= index < count: the placed
        block with its radius raised to the inner programme radius, where the lathe stops
        cutting inwards. */
    CoarseBlock blockInside (int64_t index) const noexcept;

    int getBlockCount() const noexcept { return blockCount; }

    /** How many blocks are stored: all of them, or those outside the side's steady stretches. */
    int getStoredCount() const noexcept { return storedCount; }

    /** The stored blocks, one revolution longer (work space); with steady stretches left out,
        they are not indexed by block. */
    const std::vector<CoarseBlock>& getBlocks() const noexcept { return blocks; }
    int getSegmentState (int segment) const noexcept { return segmentStates[(size_t) segment]; }
    double getOuterRadius() const noexcept { return outerRadius; }
    double getInnerRadius() const noexcept { return innerRadius; }
    double getRpm() const noexcept { return rpm; }
    /** The groove's radius at the last block: never inside the inner programme radius. */
    double getFinalRadius() const noexcept { return finalRadius; }
    /** Where the placement puts the last block: inside the inner programme radius when the
        side needs more than its band holds, so that the share of the band it needs can be
        told. */
    double getPlacedFinalRadius() const noexcept { return placedFinalRadius; }
    /** How many blocks, from the first, lie where the placement puts them; on a side that
        needs more than its band holds, the groove of the blocks after them is held at the
        inner programme radius, its revolutions on one another. */
    int getFittingCount() const noexcept { return fittingCount; }
    /** Indexed by block; a revolution of blocks apart; of the fitting blocks only. */
    const GrooveExtremes& getExtremes() const noexcept { return extremes; }

    /** floor (60 / rpm x 195 + 0.5), at least 1. */
    static int blocksPerRevolution (double speedRpm) noexcept;

private:
    /** A run of stored blocks, and the steady stretch after it up to the next run (or the
        side's end): each revolution there lies pitch further in than the one before. */
    struct StoredRun
    {
        int64_t first = 0; // block index of the side
        int storedAt = 0; // index into blocks
        int length = 0;
        double pitch = 0.0;
    };

    void layOutRuns (const SideBlockStatistics& snapshot, int bpr);
    int64_t sideIndexOf (int stored) const noexcept;
    CoarseBlock storedBlockAt (int stored, double restWidth, double land, double sideOuterRadius) const noexcept;
    void shiftRunsInwards (int bpr);
    void fillBlockValues (const SideLayout& side, const SideBlockStatistics& snapshot);
    void placeFixedPitch (const SideLayout& side, const SideBlockStatistics& snapshot, int bpr, int stored);
    void shapeDepth (const SideLayout& side, int lookAhead, int stored);
    void placeVariablePitch (const SideLayout& side, const SideBlockStatistics& snapshot, int bpr, int lookAhead, int stored);
    void collectStatistics (int bpr);
    static int countToStore (const SideBlockStatistics& snapshot, int bpr) noexcept;
    void classifySegments (const SideBlockStatistics& snapshot);

    /** A stored block, or beyond them a block of the steady tail, which repeats the last
        stored revolution a pitch further in for every revolution; its radius as placed. */
    CoarseBlock placedBlock (int64_t index) const noexcept;

    /** The first block of first..end - 1 placed inside the inner radius; end when none is. */
    int64_t firstInside (int64_t first, int64_t end) const noexcept;

    std::vector<CoarseBlock> blocks;
    std::vector<StoredRun> runs; // at least one once built, by block index
    int blockCount = 0;
    int fittingCount = 0;
    int storedCount = 0;
    int revolutionBlocks = 1;
    std::array<int32_t, numSegments> segmentStates {};
    double outerRadius = 0.0, innerRadius = 0.0, rpm = 100.0 / 3.0;
    double finalRadius = 0.0, placedFinalRadius = 0.0;
    bool radiiPlaced = false; // the blocks have radii: the side had blocks and its cut parameters
    GrooveExtremes extremes;
};
