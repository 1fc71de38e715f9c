#include "EngineHarness.h"
#include "common/AllocationCounter.h"
#include "common/Watchdog.h"
#include "disc/WorkDuringPause.h"
#include "dsp/LatheEngine.h"
#include "dsp/core/LittleEndianFloats.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
void collectSeconds (DiscSide& side, double seconds)
{
    const auto frames = (int64_t) (seconds * side.getSampleRate());

    for (int64_t p = 0; p < frames; ++p)
        side.collectFrame ({ 0.1, 0.0 }, p);
}

constexpr long long megabyte = 1000000;
} // namespace

TEST (LatheEngineSides, CutParametersReachTheirSideAndTheActiveOneTheLathe)
{
    LatheEngine engine;
    engine.prepare (44100.0, 1);
    engine.setNumSides (2);
    engine.setSideRange (0, 44100 * 60, 100.0 / 3.0, 0.5, 44100.0, 0);
    engine.setSideRange (0, 44100 * 60, 100.0 / 3.0, 0.5, 44100.0, 1);

    SideCutParameters p;
    p.rpm = 45.0;
    p.fixedPitch = 0.001 / 7.0;

    engine.setSideCutParameters (p, 1);
    const auto& other = engine.getLathe().getSide (1);
    EXPECT_TRUE (other.areCutParametersSet());
    EXPECT_EQ (other.getRpm(), 45.0);
    EXPECT_EQ (other.getCutParameters().fixedPitch, p.fixedPitch);
    EXPECT_EQ (engine.getLathe().getFixedPitch(), 0.0) << "only the active side's pitch reaches the lathe";
    EXPECT_FALSE (engine.getLathe().getSide (0).areCutParametersSet());

    engine.setSideCutParameters (p, -1);
    EXPECT_TRUE (engine.getLathe().getSide (0).areCutParametersSet());
    EXPECT_EQ (engine.getLathe().getFixedPitch(), p.fixedPitch);

    engine.setSideCutParameters (p, 2); // no such side: nothing happens

    // An end before the start is an empty side with no records.
    engine.setSideRange (44100, 100, 100.0 / 3.0, 0.5, 44100.0, 1);
    EXPECT_EQ (engine.getLathe().getSide (1).getBlockCount(), 0);
    EXPECT_EQ (engine.getLevelRecorder (1).getRecordCount(), 0u);
}

TEST (LatheEngineSides, ConfirmedMarksClearOnTheActiveSideOnly)
{
    LatheEngine engine;
    engine.setQuality (Quality::eco);
    engine.prepare (44100.0, 1);
    engine.setNumSides (2);

    for (int i = 0; i < 2; ++i)
    {
        engine.setSideRange (0, 44100 * 2, 100.0 / 3.0, 0.5, 44100.0, i);
        engine.setSideCutParameters ({}, i);
        collectSeconds (engine.getLathe().getSide (i), 1.0);
        engine.getLathe().getSide (i).refreshModel();
    }

    engine.getLathe().setActiveSideIndex (1);
    engine.clearConfirmedMarks();

    EXPECT_FALSE (engine.getLathe().getSide (0).isDirty());
    EXPECT_TRUE (engine.getLathe().getSide (1).isDirty());

    engine.refreshSideModels (-1);
    const auto model = engine.getLathe().getSide (1).acquireModel();
    EXPECT_EQ (model->getSegmentState (10), CoarsePlacementModel::mostlyUnconfirmed);
    EXPECT_EQ (engine.getLathe().getSide (0).acquireModel()->getSegmentState (10), CoarsePlacementModel::mostlyConfirmed);
}

TEST (LatheEngineSides, GrooveRoomCoversTheRealtimeQualitiesAndGivesBackTheHighest)
{
    LatheEngine engine;
    const auto& groove = engine.getLathe().getGrooveBuffer();

    struct Case
    {
        Quality quality;
        size_t reserved; // records of 18 s
    };

    // At 48 kHz Eco runs the lathe at 96 kHz, Precise at 192 kHz, the highest at 384 kHz.
    for (const auto& c : { Case { Quality::eco, 192000 * 18 }, Case { Quality::precise, 192000 * 18 }, Case { Quality::highest, 384000 * 18 }, Case { Quality::eco, 192000 * 18 } })
    {
        engine.setQuality (c.quality);
        engine.prepare (48000.0, 1);
        EXPECT_EQ (groove.getReservedCapacity(), c.reserved) << "quality " << (int) c.quality;
        EXPECT_EQ (groove.getCapacity(), (size_t) (engine.getOversamplingFactor() * 48000 * 18));
    }
}

// The engine's choice of room for the groove record, and what a 20-minute side keeps: its
// statistics, the snapshot the refresh builds from and three models.
TEST (LatheEngineSides, GrooveRecordAndATwentyMinuteSideStayWithinTheirMemory)
{
    LatheEngine engine;
    engine.prepare (48000.0, 1);
    const double reservedRate = (double) engine.getLathe().getGrooveBuffer().getReservedCapacity() / GrooveBuffer::secondsOfHistory;

    {
        const AllocationCounter counted;
        GrooveBuffer groove;
        groove.reserve (reservedRate);

        for (const double latheRate : { 96000.0, 192000.0 }) // Eco, Precise
            groove.setSampleRate (latheRate);

        const auto beforeRead = counted.getBytes();
        EXPECT_LE (beforeRead, 139 * megabyte);

        groove.read();
        EXPECT_GT (counted.getBytes(), beforeRead + 130 * megabyte) << "the first read allocates the snapshot";
    }

    const int blocks = 20 * 60 * 195;
    SideBlockStatistics played;
    played.resize (blocks);

    for (int k = 0; k < blocks; ++k)
        played.commitBlock (k, { { -0.5f, 0.5f, 0.2f, -0.2f, 900.0f, 300.0f } });

    const auto saved = played.saveToFloats();

    {
        const AllocationCounter counted;
        DiscSide side;
        const double latheRate = 192000.0;
        side.configure (0, (int64_t) (20 * 60 * latheRate), 100.0 / 3.0, 0.5, latheRate);
        side.setCutParameters ({});
        side.loadStatistics (saved.data(), saved.size());

        side.refreshModel();
        side.acquireModel(); // slot 0 is read, the next builds fill slots 1 and 2

        for (int i = 0; i < 2; ++i)
        {
            side.setDirty();
            side.refreshModel();
        }

        ASSERT_EQ (side.getPublishedModelIndex(), 2);
        EXPECT_LE (counted.getBytes(), 52 * megabyte);
    }
}

// The audio thread switches between Eco and Precise by preparing the engine again: the sides
// keep their statistics (they count in blocks of the side, whatever the rate) and nothing
// touches the heap.
TEST (LatheEngineSides, QualityChangeKeepsTheSidesAndAllocatesNothing)
{
    const double rate = 48000.0;
    LatheEngine engine;
    engine.setQuality (Quality::eco);
    engine.prepare (rate, 1);
    engine.setSideRange (0, (int64_t) (20 * 60 * rate), 100.0 / 3.0, 0.5, rate, -1);
    engine.setSideCutParameters ({}, -1);

    auto& side = engine.getLathe().getSide (0);
    collectSeconds (side, 10.0);
    side.refreshModel();
    side.acquireModel();
    engine.getLathe().getGrooveBuffer().read();

    const auto before = side.saveStatistics();
    int allocations = 0;

    {
        const AllocationCounter counted;

        for (const auto quality : { Quality::precise, Quality::eco, Quality::precise })
        {
            engine.setQuality (quality);
            engine.prepare (rate, 1);
            engine.reset();
        }

        allocations = counted.get();
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (side.getSampleRate(), 4 * rate);
    EXPECT_EQ (side.getRange().second, (int64_t) (20 * 60 * 4 * rate));
    EXPECT_EQ (side.saveStatistics(), before);
}

// A restore gives a side its span under the host's callback lock, with what the side is to hold
// made ahead for that span: statistics with their spares, and level records sized and loaded.
// Taking them and the span allocates (and touches) nothing, and the side holds what was made.
TEST (LatheEngineSides, ASpanGivenWhatWasMadeForItAllocatesNothing)
{
    const double rate = 48000.0;
    LatheEngine engine;
    engine.prepare (rate, 1);
    engine.setNumSides (2); // a side a restore has just added: no span, no records
    const auto end = (int64_t) (7200.0 * rate);

    SideBlockStatistics statistics;
    statistics.resize (SideBlockStatistics::blockCountFor (0, end, rate));
    auto spares = DiscSide::makeSpares();

    std::vector<uint8_t> saved (4 * sizeof (float));

    for (size_t i = 0; i < 4; ++i)
        writeLittleEndianFloat (0.5f, saved.data() + i * sizeof (float));

    LevelRecorder levels;
    levels.setSpan (0, LatheEngine::levelRecordCountFor (0, end, rate));
    levels.loadFromFloats (saved.data(), saved.size());
    int allocations = -1;

    {
        const AllocationCounter counted;
        engine.getLathe().getSide (1).adoptStatistics (statistics, &spares);
        engine.getLevelRecorder (1).swapRecords (levels);
        engine.setSideRange (0, end, 100.0 / 3.0, 0.5, rate, 1);
        allocations = counted.get();
    }

    EXPECT_EQ (allocations, 0);
    const auto& recorder = engine.getLevelRecorder (1);
    ASSERT_EQ (recorder.getRecordCount(), 2400u);
    EXPECT_EQ (recorder.getRecord (0).peakLeft, 0.5);
    EXPECT_TRUE (recorder.getRecord (1).isEmpty());
    EXPECT_EQ (engine.getLathe().getSide (1).getBlockCount(), SideBlockStatistics::blockCountFor (0, end, rate));
}

// The model refresh and the state writer copy a side chunk by chunk under its side lock. The
// audio thread's blocks cut on meanwhile, committing block statistics and reading marker blocks,
// and wait for none of it: a copy of the side being cut is held mid-side, the lock in hand,
// while the engine cuts a second into the side. What was cut reaches the side.
TEST (LatheEngineSides, CuttingWhileACopyHoldsTheSideLockWaitsForNothing)
{
    const double rate = 48000.0;
    auto engine = makeNullEngine (rate, Quality::eco);
    engine->setLatheActive (true);
    engine->setSideRange (0, (int64_t) (20 * 60 * rate), 100.0 / 3.0, 0.5, rate, -1);
    auto& side = engine->getLathe().getSide (0);

    // Analysed all along, so that a copy runs through every chunk; a track mark where it cuts.
    SideBlockStatistics analysed;
    analysed.resize (side.getBlockCount());

    for (int k = 0; k < analysed.getBlockCount(); ++k)
        analysed.commitBlock (k, { { -0.5f, 0.5f, 0.25f, -0.25f, 10.0f, 10.0f } });

    const auto saved = analysed.saveToFloats();
    side.loadStatistics (saved.data(), saved.size());
    side.setMarkers ({ 0.5 }, true);

    const Watchdog watchdog;
    WorkDuringPause audio ([&]
                           { runEngine (*engine, std::vector<StereoFrame> ((size_t) rate)); });
    bool cutDuringCopy = false;
    int chunks = 0;
    SideBlockStatistics copy;

    side.copyStatisticsInto (copy, [&] (int)
                             {
                                 if (++chunks == 2)
                                     cutDuringCopy = audio.pause(); });

    audio.join();
    EXPECT_TRUE (cutDuringCopy) << "an audio block waited for the copy";
    EXPECT_EQ (chunks, (234000 + SideBlockStatistics::blocksPerChunk - 1) / SideBlockStatistics::blocksPerChunk);

    side.copyStatisticsInto (copy);
    EXPECT_EQ (copy.getRecord (150)[BlockRecord::maxMid], 0.0f) << "the silence cut 0.8 s into the side";
}
