#include "dsp/disc/CoarsePlacementModel.h"
#include "dsp/disc/SideBlockStatistics.h"
#include "dsp/disc/SideCutParameters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double metrePerUnit = 1.0e-5; // excursion scale used by these cases

SideLayout twelveInchLayout (double fixedPitch = 0.0)
{
    SideLayout layout;
    layout.cut.fixedPitch = fixedPitch;
    layout.cut.excursionScale = metrePerUnit;
    layout.cutParametersSet = true;
    return layout;
}

/** Statistics of n blocks, each committed with the record (silence by default). */
SideBlockStatistics playedSide (int n, BlockRecord record = {})
{
    SideBlockStatistics s;
    s.resize (n);

    for (int k = 0; k < n; ++k)
        s.commitBlock (k, record);

    return s;
}

BlockRecord loudRecord (float mid, float side)
{
    BlockRecord r;
    r.values = { -mid, mid, side, -side, 0.0f, 0.0f };
    return r;
}

struct Disc
{
    const char* name;
    double outerRadius, innerRadius, rpm;
};

// The programme bands of the discs, at a speed each.
constexpr Disc twelveInch { "12-inch at 33 1/3", 0.1463, 0.0532, 100.0 / 3.0 };
constexpr Disc tenInch { "10-inch at 78", 0.1209, 0.0532, 78.0 };
constexpr Disc sevenInch { "7-inch at 45", 0.08415, 0.0487, 45.0 };

SideLayout layoutOn (const Disc& disc)
{
    auto layout = twelveInchLayout();
    layout.cut.outerRadius = disc.outerRadius;
    layout.cut.innerRadius = disc.innerRadius;
    layout.cut.rpm = layout.rpm = disc.rpm;
    return layout;
}

/** A side of the given length whose first played seconds swing wider and narrower, block by
    block; the rest is unplayed. */
SideBlockStatistics swingingSide (int seconds, int playedSeconds)
{
    SideBlockStatistics s;
    s.resize (seconds * 195);

    for (int k = 0; k < playedSeconds * 195; ++k)
    {
        const auto level = (float) (0.5 + 0.4 * std::sin (k * 0.01));
        BlockRecord r;
        r.values = { -level, level, 0.3f * level, -0.3f * level, 2000.0f * level, 600.0f * level };
        s.commitBlock (k, r);
    }

    return s;
}
} // namespace

TEST (CoarsePlacementModel, SilenceInVariablePitchStepsInByRestWidthAndLand)
{
    const int n = 10 * 60 * 195;
    const auto layout = twelveInchLayout();
    CoarsePlacementModel model;
    model.build (layout, playedSide (n));

    ASSERT_EQ (CoarsePlacementModel::blocksPerRevolution (100.0 / 3.0), 351);
    ASSERT_EQ (model.getBlockCount(), n);
    EXPECT_EQ (model.getBlocks().size(), (size_t) n + 351);

    const auto& blocks = model.getBlocks();
    EXPECT_DOUBLE_EQ (blocks[0].radius, 0.1463);

    for (int k : { 1, 350, 351, 60000, n - 1 })
        EXPECT_NEAR (blocks[(size_t) k - 1].radius - blocks[(size_t) k].radius, 77.5e-6 / 351.0, 1.0e-15) << "block " << k;

    EXPECT_NEAR (model.getFinalRadius(), 0.120467, 5.0e-7);
    EXPECT_NEAR (model.getExtremes()[GrooveExtremes::land].getBest().value, 12.5e-6, 1.0e-12);
    EXPECT_NEAR (model.getExtremes()[GrooveExtremes::narrowestWidth].getBest().value, 65.0e-6, 1.0e-12);
    EXPECT_NEAR (model.getExtremes()[GrooveExtremes::widestWidth].getBest().value, 65.0e-6, 1.0e-12);
    EXPECT_EQ (model.getExtremes()[GrooveExtremes::excursion].getBest().value, 0.0);
    EXPECT_EQ (model.getExtremes()[GrooveExtremes::land].getBest().index, 351);
}

TEST (CoarsePlacementModel, FixedPitchStepsByThePitchAndMarkersByTheMarkerPitch)
{
    const double pitch = 0.001 / 7.0;
    auto statistics = playedSide (6000);
    statistics.markBlocks (2000, 2390);

    CoarsePlacementModel model;
    model.build (twelveInchLayout (pitch), statistics);
    const auto& blocks = model.getBlocks();

    const auto step = [&] (int k)
    { return blocks[(size_t) k - 1].radius - blocks[(size_t) k].radius; };

    EXPECT_NEAR (step (1), pitch / 351.0, 1.0e-15);
    EXPECT_NEAR (step (1999), pitch / 351.0, 1.0e-15);
    EXPECT_NEAR (step (2300), 0.0005 / 351.0, 1.0e-12);
    EXPECT_NEAR (step (5000), pitch / 351.0, 1.0e-12);
    EXPECT_EQ (blocks[3000].halfWidth, -65.0e-6 / 2.0);

    // Land beside the fixed pitch: 142.9 - 65 um.
    EXPECT_NEAR (model.getExtremes()[GrooveExtremes::land].getBest().value, 77.9e-6, 1.0e-12);
}

TEST (CoarsePlacementModel, TheDeepestSideSetsTheDepth)
{
    // A vertical maximum of 20 um: H = -(wmin / 2 + 20 um) = -47.5 um, everywhere but the ends.
    CoarsePlacementModel model;
    model.build (twelveInchLayout(), playedSide (4000, loudRecord (0.0f, 2.0f)));
    EXPECT_NEAR (model.getBlocks()[2000].halfWidth, -47.5e-6, 1.0e-15);
    EXPECT_NEAR (model.getExtremes()[GrooveExtremes::narrowestWidth].getBest().value, 55.0e-6, 1.0e-12);
    EXPECT_NEAR (model.getExtremes()[GrooveExtremes::widestWidth].getBest().value, 135.0e-6, 1.0e-12);

    // Wider swings need more pitch: the side moves in faster than silence.
    CoarsePlacementModel silent;
    silent.build (twelveInchLayout(), playedSide (4000));
    EXPECT_LT (model.getFinalRadius(), silent.getFinalRadius());
}

TEST (CoarsePlacementModel, UnplayedBlocksTakeTheAverageAndMarkersSilence)
{
    SideBlockStatistics statistics;
    statistics.resize (4000);

    for (int k = 0; k < 2000; ++k)
        statistics.commitBlock (k, loudRecord (k % 2 == 0 ? 1.0f : 3.0f, 0.5f));

    statistics.markBlocks (3000, 3100);

    CoarsePlacementModel model;
    model.build (twelveInchLayout(), statistics);
    const auto& blocks = model.getBlocks();

    EXPECT_DOUBLE_EQ (blocks[10].lateralMaximum, 1.0 * metrePerUnit);
    EXPECT_DOUBLE_EQ (blocks[2500].lateralMaximum, 2.0 * metrePerUnit);
    EXPECT_DOUBLE_EQ (blocks[2500].verticalMinimum, -0.5 * metrePerUnit);
    EXPECT_EQ (blocks[3050].lateralMaximum, 0.0);
    EXPECT_EQ (blocks[3050].verticalMaximum, 0.0);
    EXPECT_EQ (model.getSegmentState (0), CoarsePlacementModel::mostlyConfirmed);
    EXPECT_EQ (model.getSegmentState (119), CoarsePlacementModel::mostlyWithoutData);
}

TEST (CoarsePlacementModel, SegmentStatesFollowTheMajority)
{
    struct Case
    {
        int confirmed, unconfirmed, without, state;
    };

    for (const auto& c : { Case { 31, 29, 0, 2 }, Case { 30, 30, 0, 2 }, Case { 20, 20, 20, 2 }, Case { 10, 30, 20, 1 }, Case { 10, 10, 40, 0 } })
    {
        // 120 segments of 60 blocks each, all alike.
        SideBlockStatistics statistics;
        statistics.resize (120 * 60);

        // Played, then a pre-processor change, then only the first blocks played again.
        for (int q = 0; q < 120; ++q)
            for (int j = 0; j < c.confirmed + c.unconfirmed; ++j)
                statistics.commitBlock (q * 60 + j, {});

        statistics.clearConfirmed();

        for (int q = 0; q < 120; ++q)
            for (int j = 0; j < c.confirmed; ++j)
                statistics.commitBlock (q * 60 + j, {});

        CoarsePlacementModel model;
        model.build (twelveInchLayout(), statistics);

        for (int q = 0; q < 120; ++q)
            ASSERT_EQ (model.getSegmentState (q), c.state) << c.confirmed << "/" << c.unconfirmed << "/" << c.without;
    }

    // Fewer blocks than segments: a segment that spans no block counts as confirmed.
    CoarsePlacementModel small;
    SideBlockStatistics three;
    three.resize (3);
    small.build (twelveInchLayout(), three);
    EXPECT_EQ (small.getSegmentState (0), CoarsePlacementModel::mostlyConfirmed);
    EXPECT_EQ (small.getSegmentState (39), CoarsePlacementModel::mostlyWithoutData);
}

TEST (CoarsePlacementModel, BlocksOutsideTheSideAreExtrapolated)
{
    const double w0 = 65.0e-6, land = 12.5e-6, outer = 0.1463;
    CoarsePlacementModel model;

    // Without blocks: at rest on the outer radius.
    auto b = model.blockAt (5, w0, land, outer);
    EXPECT_EQ (b.radius, outer);
    EXPECT_EQ (b.halfWidth, -w0 / 2.0);

    model.build (twelveInchLayout(), playedSide (1000, loudRecord (1.0f, 0.0f)));

    // Before the start: one revolution further out per rest pitch, nothing swinging.
    b = model.blockAt (-351, w0, land, outer);
    EXPECT_NEAR (b.radius, outer + w0 + land, 1.0e-15);
    EXPECT_EQ (b.lateralMaximum, 0.0);

    // Past the end: the last block's radius and width, nothing swinging.
    b = model.blockAt (5000, w0, land, outer);
    EXPECT_EQ (b.radius, model.getBlocks()[999].radius);
    EXPECT_EQ (b.halfWidth, model.getBlocks()[999].halfWidth);
    EXPECT_EQ (b.lateralMaximum, 0.0);

    EXPECT_EQ (coarseBlockAt (model.getBlocks(), 999).lateralMaximum, metrePerUnit);
    EXPECT_EQ (coarseBlockAt (model.getBlocks(), -1).radius, 0.0);
    EXPECT_EQ (coarseBlockAt (model.getBlocks(), 1000 + 351).radius, 0.0);
}

TEST (CoarsePlacementModel, NothingIsPlacedBeforeTheParametersAreSet)
{
    auto layout = twelveInchLayout();
    layout.cutParametersSet = false;

    CoarsePlacementModel model;
    model.build (layout, playedSide (500, loudRecord (1.0f, 1.0f)));

    EXPECT_EQ (model.getBlockCount(), 500);
    EXPECT_EQ (model.getBlocks()[100].radius, 0.0);
    EXPECT_TRUE (model.getExtremes()[GrooveExtremes::land].getBest().isEmpty());
    EXPECT_EQ (model.getSegmentState (50), CoarsePlacementModel::mostlyConfirmed);
}

TEST (CoarsePlacementModel, AnUnplayedTailIsWorkedOutAsThePlayedSideWouldPlaceIt)
{
    // Twenty minutes, the first 2000 blocks played (mid swinging 1 and 3, average 2), a marker
    // among them. The reference has its tail played with the average record, so that each
    // of its blocks is placed from the same record and the reference stores every block.
    const int n = 20 * 60 * 195;
    const double w0 = 65.0e-6, land = 12.5e-6, outer = 0.1463;

    const auto sides = [n] (bool tailPlayed)
    {
        SideBlockStatistics statistics;
        statistics.resize (n);

        for (int k = 0; k < 2000; ++k)
            statistics.commitBlock (k, loudRecord (k % 2 == 0 ? 1.0f : 3.0f, 0.5f));

        for (int k = 2000; tailPlayed && k < n; ++k)
            statistics.commitBlock (k, loudRecord (2.0f, 0.5f));

        statistics.markBlocks (1500, 1600);
        return statistics;
    };

    const auto unplayed = sides (false), played = sides (true);

    for (const double fixedPitch : { 0.0, 0.001 / 7.0 })
    {
        CoarsePlacementModel model, reference;
        model.build (twelveInchLayout (fixedPitch), unplayed);
        reference.build (twelveInchLayout (fixedPitch), played);

        ASSERT_EQ (model.getBlockCount(), n);
        ASSERT_EQ (reference.getStoredCount(), n);
        EXPECT_LT (model.getBlocks().size(), (size_t) 6000) << "the tail is stored";

        for (const int64_t k : { 0, 1999, 2000, 5000, 5001, 40000, 123456, n - 1, n + 10 })
        {
            const auto a = model.blockAt (k, w0, land, outer), b = reference.blockAt (k, w0, land, outer);
            // Within a tenth of a nanometre: the reference sums a step per block, the tail
            // multiplies a pitch per revolution, and the two round apart.
            EXPECT_NEAR (a.radius, b.radius, 1.0e-10) << "block " << k << ", fixed pitch " << fixedPitch;
            EXPECT_NEAR (a.halfWidth, b.halfWidth, 1.0e-18) << "block " << k;
            EXPECT_EQ (a.lateralMaximum, b.lateralMaximum) << "block " << k;
            EXPECT_EQ (a.velocity, b.velocity) << "block " << k;
        }

        EXPECT_NEAR (model.getFinalRadius(), reference.getFinalRadius(), 1.0e-10);

        for (int kind = 0; kind < GrooveExtremes::numKinds; ++kind)
        {
            const auto& a = model.getExtremes()[(GrooveExtremes::Kind) kind];
            const auto& b = reference.getExtremes()[(GrooveExtremes::Kind) kind];

            const std::pair<ExtremaTracker::Entry, ExtremaTracker::Entry> places[] = { { a.getBest(), b.getBest() },
                                                                                       { a.getSecond(), b.getSecond() },
                                                                                       { a.getThird(), b.getThird() } };

            for (const auto& [ours, theirs] : places)
            {
                EXPECT_EQ (ours.value, theirs.value) << "kind " << kind << ", fixed pitch " << fixedPitch;
                EXPECT_EQ (ours.index, theirs.index) << "kind " << kind << ", fixed pitch " << fixedPitch;
            }
        }
    }
}

// The analysis may end anywhere in a segment: the blocks past it are without data.
TEST (CoarsePlacementModel, SegmentsPastTheAnalysisAreWithoutData)
{
    struct Case
    {
        int analysed, segment50;
    };

    // 120 segments of 100 blocks; segment 50 holds blocks 5000 to 5099.
    for (const auto& c : { Case { 5040, CoarsePlacementModel::mostlyWithoutData }, Case { 5060, CoarsePlacementModel::mostlyConfirmed }, Case { 12000, CoarsePlacementModel::mostlyConfirmed } })
    {
        auto statistics = playedSide (c.analysed);
        statistics.resize (12000);

        CoarsePlacementModel model;
        model.build (twelveInchLayout(), statistics);

        for (int q = 0; q < 120; ++q)
        {
            const auto expected = q < 50 ? CoarsePlacementModel::mostlyConfirmed : (q > 50 ? (c.analysed == 12000 ? CoarsePlacementModel::mostlyConfirmed : CoarsePlacementModel::mostlyWithoutData) : c.segment50);
            ASSERT_EQ (model.getSegmentState (q), expected) << c.analysed << ", segment " << q;
        }
    }
}

// A side played for its first seconds, with markers near its end: the long stretch between
// them holds the average record and settles into a repeating groove, which the model leaves out
// of its blocks and works out when asked. Every block, the extremes and the final radius are
// those of the same side whose stretch was played with that very record (nothing to leave out).
TEST (CoarsePlacementModel, ASteadyStretchBeforeAMarkerIsWorkedOutNotStored)
{
    const int n = 20 * 60 * 195;
    const auto record = loudRecord (0.5f, 0.25f);
    const int played = 10 * 195;
    const int firstMarker = n - 20 * 195, secondMarker = n - 5 * 195;

    for (const auto fixedPitch : { 0.0, 0.001 / 7.0 })
    {
        const auto layout = twelveInchLayout (fixedPitch);
        auto sparse = playedSide (n);
        sparse.clear();
        auto dense = playedSide (n);
        dense.clear();

        for (int k = 0; k < firstMarker; ++k)
        {
            if (k < played)
                sparse.commitBlock (k, record);

            dense.commitBlock (k, record);
        }

        for (auto* statistics : { &sparse, &dense })
        {
            statistics->markBlocks (firstMarker, firstMarker + 2 * 195);
            statistics->markBlocks (secondMarker, secondMarker + 2 * 195);
        }

        CoarsePlacementModel stored, workedOut;
        stored.build (layout, dense);
        workedOut.build (layout, sparse);

        EXPECT_GT (stored.getStoredCount(), n - 10 * 195);
        EXPECT_LT (workedOut.getStoredCount(), 40 * 351) << "the steady stretch is stored";

        for (int k = 0; k < n; ++k)
        {
            const auto a = stored.blockInside (k), b = workedOut.blockInside (k);
            ASSERT_NEAR (a.radius, b.radius, 1.0e-9) << "block " << k << ", fixed pitch " << fixedPitch;
            ASSERT_NEAR (a.halfWidth, b.halfWidth, 1.0e-12) << "block " << k;
            ASSERT_EQ (a.lateralMaximum, b.lateralMaximum) << "block " << k;
        }

        EXPECT_NEAR (stored.getFinalRadius(), workedOut.getFinalRadius(), 1.0e-9);

        for (int e = 0; e < GrooveExtremes::numKinds; ++e)
            EXPECT_NEAR (stored.getExtremes()[(GrooveExtremes::Kind) e].getBest().value, workedOut.getExtremes()[(GrooveExtremes::Kind) e].getBest().value, 1.0e-9) << "extreme " << e;
    }
}

// A two-hour side at 33 1/3 on a 12-inch disc needs far more than its programme band. Its
// groove comes in as placed until it reaches the inner programme radius and stays there, as
// the lathe cuts it; the placement itself goes on inwards, so that the share of the band the
// side needs, and a seek of the lathe, still read where it would have gone.
TEST (CoarsePlacementModel, ASideLongerThanItsBandStopsAtTheInnerRadius)
{
    const int n = 2 * 60 * 60 * 195;
    const double w0 = 65.0e-6, land = 12.5e-6;

    for (const double fixedPitch : { 0.0, 0.001 / 7.0 })
    {
        SCOPED_TRACE (fixedPitch);
        const auto layout = twelveInchLayout (fixedPitch);
        const auto outer = layout.cut.outerRadius, inner = layout.cut.innerRadius;

        auto statistics = playedSide (10 * 195, loudRecord (1.0f, 0.5f));
        statistics.resize (n);

        CoarsePlacementModel model;
        model.build (layout, statistics);
        ASSERT_EQ (model.getBlockCount(), n);

        int64_t firstAtInner = -1;

        for (int64_t k = 0; k < n; ++k)
        {
            const auto onDisc = model.blockInside (k).radius;
            const auto placed = model.blockAt (k, w0, land, outer).radius;
            ASSERT_GE (onDisc, inner) << "block " << k;
            ASSERT_EQ (onDisc, std::max (placed, inner)) << "block " << k;

            if (firstAtInner < 0 && onDisc == inner)
                firstAtInner = k;
        }

        ASSERT_GT (firstAtInner, 0);
        EXPECT_LT (firstAtInner, n / 2);
        EXPECT_EQ (model.getFinalRadius(), inner);
        EXPECT_GT ((outer - model.getPlacedFinalRadius()) / (outer - inner), 2.0) << "the side does not show as over-full";

        // The narrowest land lies where the groove is cut, not where its revolutions come to
        // lie on one another at the inner radius.
        const auto narrowest = model.getExtremes()[GrooveExtremes::land].getBest();
        EXPECT_GT (narrowest.value, 0.0);
        EXPECT_LT (narrowest.index, firstAtInner);
    }
}

// A narrow band that a few minutes fill: a side whose steady tail runs into the inner radius is
// worked out as the same side played to its end places it, statistics and radii alike.
TEST (CoarsePlacementModel, ATailThatReachesTheInnerRadiusIsWorkedOutAsPlayed)
{
    const int n = 5 * 60 * 195;
    const int played = 2000;
    const auto record = loudRecord (1.0f, 0.5f);

    for (const double fixedPitch : { 0.0, 0.001 / 7.0 })
    {
        SCOPED_TRACE (fixedPitch);
        auto layout = twelveInchLayout (fixedPitch);
        layout.cut.innerRadius = layout.cut.outerRadius - 0.005;

        auto sparse = playedSide (played, record);
        sparse.resize (n);
        const auto dense = playedSide (n, record);

        CoarsePlacementModel workedOut, stored;
        workedOut.build (layout, sparse);
        stored.build (layout, dense);
        ASSERT_LT (workedOut.getStoredCount(), n / 2) << "the tail is stored";
        ASSERT_EQ (stored.getStoredCount(), n);
        ASSERT_EQ (stored.getFinalRadius(), layout.cut.innerRadius) << "the side is not over-full";

        for (int k = 0; k < n; k += 7)
            ASSERT_NEAR (workedOut.blockInside (k).radius, stored.blockInside (k).radius, 1.0e-9) << "block " << k;

        EXPECT_EQ (workedOut.getFinalRadius(), stored.getFinalRadius());
        EXPECT_NEAR (workedOut.getPlacedFinalRadius(), stored.getPlacedFinalRadius(), 1.0e-9);

        for (int kind = 0; kind < GrooveExtremes::numKinds; ++kind)
        {
            const auto& a = workedOut.getExtremes()[(GrooveExtremes::Kind) kind];
            const auto& b = stored.getExtremes()[(GrooveExtremes::Kind) kind];

            for (const auto& [ours, theirs] : { std::pair { a.getBest(), b.getBest() }, std::pair { a.getSecond(), b.getSecond() }, std::pair { a.getThird(), b.getThird() } })
            {
                EXPECT_NEAR (ours.value, theirs.value, 1.0e-9) << "kind " << kind;
                EXPECT_EQ (ours.index, theirs.index) << "kind " << kind;
            }
        }
    }
}

// Sides just within their band and beyond it, on three discs. An over-full side's statistics
// come from the revolutions that fit: its land never drops below what the spacing keeps, and no
// extreme lies where the groove is held at the inner radius, however far past its band the side
// goes; it still shows as needing more than its band. A side that fits shows what it showed
// before its groove was held at the inner radius, as it would with no inner radius at all.
TEST (CoarsePlacementModel, AnOverFullSideTakesItsStatisticsFromTheRevolutionsThatFit)
{
    // The statistics' units: 0.1 um, 1 mm/s.
    const auto tenths = [] (int n)
    { return n * 1.0e-7; };

    struct Case
    {
        Disc disc;
        int seconds, playedSeconds;
        bool overFull;
        ExtremaTracker::Entry narrowestLand; // a side that fits: as before
    } cases[] = {
        { twelveInch, 2 * 60 * 60, 10 * 60, true, {} },
        { twelveInch, 30 * 60, 10 * 60, false, { tenths (125), 624 } },
        { sevenInch, 30 * 60, 15 * 60, true, {} },
        { sevenInch, 8 * 60 + 30, 8 * 60 + 30, false, { tenths (125), 268 } },
        { tenInch, 20 * 60, 20 * 60, true, {} },
        { tenInch, 9 * 60 + 30, 5 * 60, true, {} },
        { tenInch, 9 * 60 + 20, 5 * 60, false, { tenths (125), 221 } },
    };

    // The swing is at its widest in the first revolutions, on every disc.
    const std::pair<GrooveExtremes::Kind, ExtremaTracker::Entry> swingExtremes[] = {
        { GrooveExtremes::excursion, { tenths (90), 142 } },
        { GrooveExtremes::narrowestWidth, { tenths (596), 137 } },
        { GrooveExtremes::widestWidth, { tenths (704), 137 } },
        { GrooveExtremes::velocity, { 23 * 0.001, 116 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.disc.name << ", " << c.seconds << " s");
        const auto layout = layoutOn (c.disc);
        const auto statistics = swingingSide (c.seconds, c.playedSeconds);
        const auto n = statistics.getBlockCount();

        CoarsePlacementModel model;
        model.build (layout, statistics);

        int64_t firstHeld = n;

        for (int64_t k = 0; k < n && firstHeld == n; ++k)
            if (model.blockAt (k, layout.cut.restWidth, layout.cut.land, layout.cut.outerRadius).radius < layout.cut.innerRadius)
                firstHeld = k;

        ASSERT_EQ (firstHeld < n, c.overFull);
        EXPECT_EQ (model.getFittingCount(), firstHeld);
        EXPECT_EQ (model.getPlacedFinalRadius() < layout.cut.innerRadius, c.overFull) << "usage over 100 %";
        EXPECT_GE (model.getFinalRadius(), layout.cut.innerRadius);

        const auto& extremes = model.getExtremes();
        EXPECT_GE (extremes[GrooveExtremes::land].getBest().value, layout.cut.land - tenths (1) / 2.0);

        for (int kind = 0; kind < GrooveExtremes::numKinds; ++kind)
            for (const auto& e : { extremes[(GrooveExtremes::Kind) kind].getBest(), extremes[(GrooveExtremes::Kind) kind].getSecond(), extremes[(GrooveExtremes::Kind) kind].getThird() })
                EXPECT_LT (e.index, firstHeld) << "kind " << kind;

        for (const auto& [kind, expected] : swingExtremes)
        {
            EXPECT_EQ (extremes[kind].getBest().value, expected.value) << "kind " << kind;
            EXPECT_EQ (extremes[kind].getBest().index, expected.index) << "kind " << kind;
        }

        if (c.overFull)
            continue;

        EXPECT_EQ (extremes[GrooveExtremes::land].getBest().value, c.narrowestLand.value);
        EXPECT_EQ (extremes[GrooveExtremes::land].getBest().index, c.narrowestLand.index);

        auto unbounded = layout;
        unbounded.cut.innerRadius = 0.0;
        CoarsePlacementModel reference;
        reference.build (unbounded, statistics);
        EXPECT_EQ (model.getFinalRadius(), reference.getFinalRadius());
        EXPECT_EQ (model.getPlacedFinalRadius(), reference.getPlacedFinalRadius());

        for (int kind = 0; kind < GrooveExtremes::numKinds; ++kind)
        {
            const auto& a = extremes[(GrooveExtremes::Kind) kind];
            const auto& b = reference.getExtremes()[(GrooveExtremes::Kind) kind];

            for (const auto& [ours, theirs] : { std::pair { a.getBest(), b.getBest() }, std::pair { a.getSecond(), b.getSecond() }, std::pair { a.getThird(), b.getThird() } })
            {
                EXPECT_EQ (ours.value, theirs.value) << "kind " << kind;
                EXPECT_EQ (ours.index, theirs.index) << "kind " << kind;
            }
        }
    }
}
