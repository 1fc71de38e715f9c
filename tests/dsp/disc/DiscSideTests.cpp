#include "WorkDuringPause.h"
#include "common/AllocationCounter.h"
#include "common/StateTimeLimit.h"
#include "common/Watchdog.h"
#include "dsp/disc/DiscSide.h"

#include <gtest/gtest.h>

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr double sideRate = 44100.0;

SideCutParameters metricTwelveInch()
{
    SideCutParameters p;
    p.markerLengthSeconds = 2.0;
    p.excursionScale = 1.1140846016432676e-05 / 0.50118723362727224;
    return p;
}

/** Whether a thread of this process waits in the system for a lock or a condition (a futex
    wait); nothing where the system does not show it. */
std::optional<bool> waitsForALock (pid_t thread)
{
    std::ifstream file ("/proc/self/task/" + std::to_string (thread) + "/syscall");
    std::string call, address, operation;

    if (! (file >> call))
        return std::nullopt;

    // "running", or the call's number and its arguments: the futex's address, then its command.
    if (call != std::to_string (SYS_futex) || ! (file >> address >> operation))
        return false;

    // The futex commands a waiter sleeps in: a plain wait, a bitset wait, a priority-inheriting
    // lock and its newer form (13, which older headers lack).
    const auto command = (int) std::stoul (operation, nullptr, 16) & FUTEX_CMD_MASK;
    return command == FUTEX_WAIT || command == FUTEX_WAIT_BITSET || command == FUTEX_LOCK_PI || command == 13;
}

/** A side of the given seconds at 44.1 kHz with parameters set and nothing dirty. */
std::unique_ptr<DiscSide> makeSide (double seconds)
{
    auto side = std::make_unique<DiscSide>();
    side->configure (0, (int64_t) (seconds * sideRate), 100.0 / 3.0, 0.5, sideRate);
    side->setCutParameters (metricTwelveInch());
    return side;
}

/** Feeds frames [from, to) whose mid is the side-relative position and whose side is 1. */
void collectRamp (DiscSide& side, int64_t from, int64_t to)
{
    for (auto p = from; p < to; ++p)
        side.collectFrame ({ (double) p, 1.0 }, p);
}

/** Loads analysis for every block of the side but blocks 0 and 1. */
void loadAnalysisButForTheFirstTwoBlocks (DiscSide& side)
{
    SideBlockStatistics analysed;
    analysed.resize (side.getBlockCount());

    for (int k = 2; k < analysed.getBlockCount(); ++k)
        analysed.commitBlock (k, { { -0.5f, 0.5f, 0.25f, -0.25f, 10.0f, 10.0f } });

    const auto saved = analysed.saveToFloats();
    side.loadStatistics (saved.data(), saved.size());
}

SideBlockStatistics statisticsOf (const DiscSide& side)
{
    SideBlockStatistics s;
    side.copyStatisticsInto (s);
    return s;
}
} // namespace

TEST (DiscSide, ConfigureKeepsWhatStillAppliesAndDropsOnlyWhatLeftTheSide)
{
    auto side = makeSide (10.0);
    ASSERT_EQ (side->getBlockCount(), 1950);
    collectRamp (*side, 0, (int64_t) (sideRate * 10));
    ASSERT_EQ (statisticsOf (*side).getDataBlockCount(), 1950);

    // Moving the side keeps its length and its statistics, which count from its start.
    side->configure (44100, 44100 * 11, 100.0 / 3.0, 0.5, sideRate);
    EXPECT_EQ (statisticsOf (*side).getDataBlockCount(), 1950);

    // One block shorter drops the last block only.
    side->configure (44100, 44100 * 11 - 227, 100.0 / 3.0, 0.5, sideRate);
    auto s = statisticsOf (*side);
    EXPECT_EQ (s.getBlockCount(), 1949);
    EXPECT_EQ (s.getDataBlockCount(), 1949);
    EXPECT_TRUE (s.hasData (1948));

    // A new length clears, an end at or before the start is an empty side.
    side->configure (0, 44100 * 5, 100.0 / 3.0, 0.5, sideRate);
    EXPECT_EQ (statisticsOf (*side).getDataBlockCount(), 0);
    side->configure (0, -10, 100.0 / 3.0, 0.5, sideRate);
    EXPECT_EQ (side->getBlockCount(), 0);

    EXPECT_EQ (side->configure (0, 10, 45.0, 0.25, sideRate), 0.5);
    EXPECT_EQ (side->getRatio(), 0.25);
    EXPECT_DOUBLE_EQ (side->getSamplesPerRevolution(), 60.0 / 45.0 * sideRate);

    // A side without a rate keeps its span at 0 when it gets one.
    DiscSide unrated;
    unrated.setSampleRate (96000.0);
    EXPECT_EQ (unrated.getRange(), (std::pair<int64_t, int64_t> { 0, 0 }));
    side->setSampleRate (88200.0);
    EXPECT_EQ (side->getRange(), (std::pair<int64_t, int64_t> { 0, 20 }));
}

TEST (DiscSide, CollectsWholeBlocksWithoutGaps)
{
    auto side = makeSide (1.0);
    const double c = sideRate / 195.0;

    // From a jump into the middle of block 3 the collector waits for block 4.
    collectRamp (*side, 700, 2000);
    auto s = statisticsOf (*side);

    for (int k = 0; k < 9; ++k)
        EXPECT_EQ (s.hasData (k), k >= 4 && k <= 7) << "block " << k;

    // Each block holds the frames from ceil (k c) on, up to the next block's first frame.
    for (int k = 5; k <= 7; ++k)
    {
        EXPECT_EQ (s.getRecord (k)[BlockRecord::minMid], (float) std::ceil (k * c)) << "block " << k;
        EXPECT_EQ (s.getRecord (k)[BlockRecord::maxMid], (float) (std::ceil ((k + 1) * c) - 1.0)) << "block " << k;
    }

    EXPECT_EQ (s.getRecord (5)[BlockRecord::midRise], (float) sideRate);

    // A gap loses the blocks until a block starts at a frame that arrives; frames past the
    // end are ignored.
    side->clearStatistics();
    collectRamp (*side, 0, 1000);
    collectRamp (*side, 1001, 2000);
    collectRamp (*side, 43000, 44200);
    s = statisticsOf (*side);
    EXPECT_TRUE (s.hasData (3));
    EXPECT_FALSE (s.hasData (4));
    EXPECT_FALSE (s.hasData (5));
    EXPECT_TRUE (s.hasData (6));
    EXPECT_TRUE (s.hasData (194));
}

// The lathe filters a block of frames at once and collects them a run at a time; the
// statistics must be those of filtering and collecting frame by frame, to the bit, from before
// the side's start to past its end and across seeks.
TEST (DiscSide, BlockFilteringCollectsWhatFrameFilteringCollects)
{
    auto byFrame = std::make_unique<DiscSide>(), byBlock = std::make_unique<DiscSide>();

    for (auto* side : { byFrame.get(), byBlock.get() })
    {
        side->configure (3000, (int64_t) (2.0 * sideRate), 100.0 / 3.0, 0.5, sideRate);
        side->setCutParameters (metricTwelveInch());
    }

    const int counts[] { 32, 7, 1, 33, 32, 19 };
    int64_t position = 0;

    for (int step = 0; position < (int64_t) (2.05 * sideRate); ++step)
    {
        const int count = counts[step % 6];
        StereoFrame frames[33], filtered[33];

        for (int i = 0; i < count; ++i)
        {
            const double t = (double) (position + i) / sideRate;
            frames[i] = { 0.3 * std::sin (2.0 * M_PI * 440.0 * t), 0.2 * std::sin (2.0 * M_PI * 97.0 * t) };
            byFrame->filterAndCollect (frames[i].left, frames[i].right, position + i);
        }

        byBlock->filterFrames (frames, filtered, count);
        byBlock->collectFrames (filtered, position, count);
        position += count;

        // Seeks forward and back: a jump collects from the next block that starts.
        if (step == 300 || step == 700)
            position += step == 300 ? 12345 : -20000;
    }

    ASSERT_GT (byFrame->getBlockCount(), 0);
    EXPECT_TRUE (statisticsOf (*byFrame).hasData (20));
    EXPECT_EQ (byBlock->saveStatistics(), byFrame->saveStatistics());
}

TEST (DiscSide, MarkersCoverTheirLengthInBlocks)
{
    auto side = makeSide (60.0);
    side->setMarkers ({ 10.0, -1.0, 59.5 }, false);

    EXPECT_FALSE (side->isMarkerBlock (1949));
    EXPECT_TRUE (side->isMarkerBlock (1950));
    EXPECT_TRUE (side->isMarkerBlock (2340));
    EXPECT_FALSE (side->isMarkerBlock (2341));
    EXPECT_FALSE (side->isMarkerBlock (0)); // a marker before the start covers nothing
    EXPECT_TRUE (side->isMarkerBlock (11699));
    EXPECT_FALSE (side->isMarkerBlock (11700));

    // A new marker length marks again; a longer side marks the markers that now fit.
    auto p = metricTwelveInch();
    p.markerLengthSeconds = 1.0;
    side->setCutParameters (p);
    EXPECT_FALSE (side->isMarkerBlock (2146));
    EXPECT_TRUE (side->isMarkerBlock (2145));

    side->setMarkers ({ 70.0 }, false);
    EXPECT_FALSE (side->isMarkerBlock (13650));
    side->configure (0, (int64_t) (80 * sideRate), 100.0 / 3.0, 0.5, sideRate);
    EXPECT_TRUE (side->isMarkerBlock (13650));
}

TEST (DiscSide, ConfirmedMarksClearAfterAPreprocessorChange)
{
    auto side = makeSide (1.0);
    collectRamp (*side, 0, 1000);
    side->refreshModel();
    EXPECT_FALSE (side->isDirty());

    side->clearConfirmedMarks();
    EXPECT_TRUE (side->isDirty());
    EXPECT_FALSE (statisticsOf (*side).isConfirmed (0));
    EXPECT_TRUE (statisticsOf (*side).hasData (0));

    side->refreshModel();
    side->clearConfirmedMarks(); // nothing confirmed: nothing changes
    EXPECT_FALSE (side->isDirty());
}

TEST (DiscSide, BuildSlotIsNeverReadNorPublished)
{
    for (int reader = -1; reader < 3; ++reader)
        for (int published = -1; published < 3; ++published)
        {
            const int slot = DiscSide::chooseBuildSlot (reader, published);
            EXPECT_NE (slot, reader);
            EXPECT_NE (slot, published);
        }

    auto side = makeSide (5.0);
    collectRamp (*side, 0, 20000);
    side->refreshModel();
    EXPECT_EQ (side->getPublishedModelIndex(), 0);

    EXPECT_NE (side->acquireModel(), nullptr);
    side->setDirty();
    side->refreshModel();
    EXPECT_EQ (side->getPublishedModelIndex(), 1);
    side->setDirty();
    side->refreshModel();
    EXPECT_EQ (side->getPublishedModelIndex(), 2);
    EXPECT_EQ (side->getReaderModelIndex(), 0);
}

TEST (DiscSide, AHeldModelIsNeverRebuilt)
{
    auto side = makeSide (5.0);
    collectRamp (*side, 0, 20000);
    side->refreshModel();
    const auto first = side->acquireModel(); // slot 0

    side->setDirty();
    side->refreshModel();
    const auto second = side->acquireModel(); // slot 1, the reader moves on
    ASSERT_NE (second, first);

    // Slot 0 is free by index but still held: the next build makes a new model for it.
    collectRamp (*side, 20000, 220500);
    side->refreshModel();
    const auto third = side->acquireModel();

    EXPECT_NE (third, first);
    EXPECT_EQ (first->getSegmentState (60), CoarsePlacementModel::mostlyWithoutData);
    EXPECT_EQ (third->getSegmentState (60), CoarsePlacementModel::mostlyConfirmed);
}

TEST (DiscSide, SeekBlocksComeFromTheReadModelElseThePublishedOneElseSynthetic)
{
    auto side = makeSide (5.0);
    const auto& p = side->getCutParameters();

    // Nothing published: radii step in by 1/1000 of the band per revolution (351 blocks).
    CoarseBlock blocks[3];
    side->copyModelBlocks (350, blocks, 3);
    EXPECT_DOUBLE_EQ (blocks[1].radius, p.outerRadius - 0.001 * (p.outerRadius - p.innerRadius));
    EXPECT_EQ (blocks[1].halfWidth, -p.restWidth / 2.0);
    EXPECT_EQ (blocks[1].verticalMaximum, 0.0);

    // Published but never read: the published model.
    side->refreshModel();
    EXPECT_EQ (side->getReaderModelIndex(), -1);
    EXPECT_DOUBLE_EQ (side->modelBlockAt (0).radius, p.outerRadius);
    EXPECT_DOUBLE_EQ (side->modelBlockAt (1).radius, p.outerRadius - 77.5e-6 / 351.0);

    // The reader's model wins over a newer one.
    const auto read = side->acquireModel();
    side->setMarkers ({ 0.0 }, false);
    side->refreshModel();
    EXPECT_NE (side->getPublishedModelIndex(), side->getReaderModelIndex());
    EXPECT_DOUBLE_EQ (side->modelBlockAt (1).radius, read->getBlocks()[1].radius);
}

TEST (DiscSide, RefreshWaitsWhileHeldAndForChanges)
{
    auto side = makeSide (2.0);
    side->setRefreshHold (true);
    side->refreshModel();
    EXPECT_EQ (side->getPublishedModelIndex(), -1);
    EXPECT_TRUE (side->isDirty());

    side->setRefreshHold (false);
    side->refreshModel();
    EXPECT_EQ (side->getPublishedModelIndex(), 0);

    side->refreshModel();
    EXPECT_EQ (side->getPublishedModelIndex(), 0) << "nothing changed, nothing built";

    // A side without blocks publishes nothing.
    DiscSide empty;
    empty.refreshModel();
    EXPECT_EQ (empty.acquireModel(), nullptr);
}

TEST (DiscSide, SavesAndLoadsItsStatistics)
{
    auto side = makeSide (60.0);
    collectRamp (*side, 0, 44100 * 30);
    const auto saved = side->saveStatistics();
    ASSERT_EQ (saved.size(), 11700u * 24u);

    auto restored = makeSide (60.0);
    restored->loadStatistics (saved.data(), saved.size());
    const auto s = statisticsOf (*restored);
    EXPECT_EQ (s.getDataBlockCount(), 5850);
    EXPECT_TRUE (s.isConfirmed (5849));
    EXPECT_EQ (restored->saveStatistics(), saved);
}

// The audio thread collects while the refresh thread builds: every collected block reaches a
// model, and nothing races (the sanitizer builds check the second part). The refresh thread
// also refills the spare chunks the collector takes, one per 21 s of play; this collector runs
// far faster than play, so after each piece of the side it waits (by count) for a refresh round
// that began after it, as a whole chunk of play would. Without that wait a loaded machine could
// starve the refresh thread and leave the side's last chunks unanalysed by design.
TEST (DiscSide, CollectingWhileTheModelRefreshes)
{
    auto side = makeSide (120.0);
    std::atomic<bool> collecting { true };
    std::mutex roundLock;
    std::condition_variable roundDone;
    int64_t rounds = 0;

    std::thread refresh ([&]
                         {
                             while (collecting.load())
                             {
                                 side->setDirty();
                                 side->refreshModel();
                                 side->acquireModel();

                                 const std::lock_guard<std::mutex> lock (roundLock);
                                 ++rounds;
                                 roundDone.notify_all();
                             } });

    // Pieces shorter than a chunk take at most two spares between two refills.
    const auto piece = (int64_t) (10 * sideRate);
    const auto end = (int64_t) (120 * sideRate);
    bool refreshKeptUp = true;

    for (int64_t from = 0; from < end && refreshKeptUp; from += piece)
    {
        collectRamp (*side, from, std::min (from + piece, end));

        // The round under way may have refilled before this piece: wait for the one after it.
        std::unique_lock<std::mutex> lock (roundLock);
        const auto target = rounds + 2;
        refreshKeptUp = roundDone.wait_for (lock, stateTimeLimit, [&]
                                            { return rounds >= target; });
    }

    collecting = false;
    refresh.join();
    ASSERT_TRUE (refreshKeptUp) << "watchdog: the refresh thread stopped";

    side->setDirty();
    side->refreshModel();
    const auto model = side->acquireModel();

    EXPECT_EQ (statisticsOf (*side).getDataBlockCount(), side->getBlockCount());

    for (int q = 0; q < CoarsePlacementModel::numSegments; ++q)
        EXPECT_EQ (model->getSegmentState (q), CoarsePlacementModel::mostlyConfirmed);
}

// The refresh and the state writer copy a whole side chunk by chunk under the side lock. The
// audio thread's commits and marker reads made while a copy holds the lock wait for none of it:
// the commits are handed over, reach the copy's later chunks, and are not lost.
TEST (DiscSide, ACommitNeverWaitsForACopyHoldingTheSideLock)
{
    auto side = makeSide (20 * 60.0); // 234000 blocks, many chunks
    const double samplesPerBlock = sideRate / 195.0;
    const int late = 40 * SideBlockStatistics::blocksPerChunk + 100; // where the copy has yet to go
    const int marked = 600 * 195 + 10;

    // Analysed all along but for blocks 0 and 1: a copy reaches only as far as the analysis.
    loadAnalysisButForTheFirstTwoBlocks (*side);
    side->setMarkers ({ 600.0 }, true);
    side->refreshModel();
    ASSERT_FALSE (side->isDirty());

    const Watchdog watchdog;
    bool markersRead = false;

    WorkDuringPause audio ([&]
                           {
                               collectRamp (*side, 0, 500); // commits blocks 0 and 1

                               // A jump into block late collects from the next block on.
                               const auto p = (int64_t) std::ceil (late * samplesPerBlock);
                               collectRamp (*side, p, p + (int64_t) (4 * samplesPerBlock));
                               markersRead = side->isMarkerBlock (marked) && ! side->isMarkerBlock (2); });

    bool cutDuringCopy = false;
    int chunks = 0;
    SideBlockStatistics copy;

    // Held at the end of its first chunk, the copy keeps the side lock while the audio thread runs.
    side->copyStatisticsInto (copy, [&] (int)
                              {
                                  if (++chunks == 1)
                                      cutDuringCopy = audio.pause(); });

    audio.join();
    EXPECT_TRUE (cutDuringCopy) << "the audio thread waited for the copy";
    EXPECT_TRUE (markersRead);
    EXPECT_GT (chunks, 50);
    EXPECT_EQ (copy.getBlockCount(), 234000);

    // The copy had passed blocks 0 and 1; it met the late blocks after the hand-over.
    EXPECT_FALSE (copy.hasData (0));
    EXPECT_EQ (copy.getRecord (late + 2)[BlockRecord::minMid], (float) std::ceil ((late + 2) * samplesPerBlock));

    // Blocks the copy had passed reach the next one: the side is dirty again.
    EXPECT_TRUE (side->isDirty());
    const auto s = statisticsOf (*side);
    EXPECT_TRUE (s.hasData (0));
    EXPECT_TRUE (s.hasData (1));
    EXPECT_EQ (s.getRecord (late + 2)[BlockRecord::minMid], (float) std::ceil ((late + 2) * samplesPerBlock));
}

// A cut parameter that changes while a block is processed (the lathe's gain automated) still
// takes the side lock on the audio thread. A plain mutex let go is most often taken again by the
// thread that let it go: a change waiting for the side lock while a copy takes it chunk after
// chunk gets it at the copy's next chunk, never after the whole side. The copy holds its first
// chunk until the change is seen waiting in the system for the lock.
TEST (DiscSide, ACutParameterChangeWaitingForTheSideLockGetsItAtTheCopysNextChunk)
{
    // On one CPU the waiter woken by the copy's unlock runs before the copy goes on, and takes
    // a plain mutex too: there the test cannot tell the hand-over from none.
    cpu_set_t cpus;

    if (sched_getaffinity (0, sizeof (cpus), &cpus) == 0 && CPU_COUNT (&cpus) < 2)
        GTEST_SKIP() << "the process may run on one CPU only: a plain mutex would pass as well";

    if (! waitsForALock ((pid_t) syscall (SYS_gettid)).has_value())
        GTEST_SKIP() << "the system does not show where a thread waits: the test cannot tell when the change waits";

    auto side = makeSide (3600.0);

    loadAnalysisButForTheFirstTwoBlocks (*side);

    const Watchdog watchdog;
    SideBlockStatistics copy;

    for (int round = 0; round < 3; ++round)
    {
        const double wanted = 50.0e-6 + (round + 1) * 1.0e-8;
        int chunks = 0, changedAt = -1;
        std::atomic<pid_t> audioThread { 0 };
        std::atomic<bool> go { false };

        std::thread audio ([&]
                           {
                               audioThread = (pid_t) syscall (SYS_gettid);

                               while (! go.load())
                                   std::this_thread::yield();

                               auto cut = metricTwelveInch();
                               cut.restWidth = wanted;
                               side->setCutParameters (cut); });

        // The callback runs with the side lock held: it sees the change from the chunk after
        // the one the change waited at.
        side->copyStatisticsInto (copy, [&] (int)
                                  {
                                      if (++chunks == 1)
                                      {
                                          go = true;

                                          while (audioThread.load() == 0 || ! waitsForALock (audioThread.load()).value_or (false))
                                              std::this_thread::yield();
                                      }
                                      else if (changedAt < 0 && side->getCutParameters().restWidth == wanted)
                                      {
                                          changedAt = chunks;
                                      } });

        audio.join();
        ASSERT_GT (chunks, 100);
        EXPECT_EQ (changedAt, 2) << "round " << round << " of a copy of " << chunks << " chunks";
        EXPECT_EQ (side->getCutParameters().restWidth, wanted);
    }
}

// A restore swaps loaded statistics into a side under the host's callback lock: the spare
// chunks those records want were made ahead, and the swap allocates (and touches) nothing.
TEST (DiscSide, AdoptingWithSparesMadeAheadAllocatesNothing)
{
    DiscSide side; // a side a restore has just added: no span, no records, no spares
    SideBlockStatistics loaded;
    loaded.resize (SideBlockStatistics::blockCountFor (0, (int64_t) (1200.0 * sideRate), sideRate));
    loaded.commitBlock (5, { { -0.5f, 0.5f, 0.25f, -0.25f, 10.0f, 10.0f } });

    auto spares = DiscSide::makeSpares();
    ASSERT_FALSE (spares.empty());
    int allocations = -1;

    {
        const AllocationCounter counted;
        side.adoptStatistics (loaded, &spares);
        allocations = counted.get();
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (spares.empty());
    EXPECT_EQ (side.getBlockCount(), 234000);
    EXPECT_TRUE (statisticsOf (side).hasData (5));
}

// The refresh copies a side into the same snapshot time after time. The copy reaches only as
// far as the side holds data or markers, yet holds exactly what the side holds, block for
// block, whatever an earlier copy left in the snapshot.
TEST (DiscSide, CopiesOfALongSideHoldExactlyWhatItHolds)
{
    auto side = makeSide (1800.0);
    const int n = side->getBlockCount();

    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> played;
        MarkerSet markers;
        int chunks;
    };

    const Case cases[] = {
        { "start, middle and end, a late marker", { { 0, 5000 }, { 200000, 200010 }, { n - 3, n } }, { 1700.0 }, 4 },
        { "the first minute", { { 0, 11700 } }, {}, 3 },
        { "a marker alone", {}, { 900.0 }, 0 },
        { "nothing", {}, {}, 0 },
    };

    SideBlockStatistics snapshot;

    for (const auto& c : cases)
    {
        SideBlockStatistics reference;
        reference.resize (n);

        for (const auto& [first, end] : c.played)
            for (int k = first; k < end; ++k)
                reference.commitBlock (k, { { -0.5f, 0.25f + (float) k * 1.0e-6f, 0.125f, -0.0625f, 10.0f, (float) (k % 7) } });

        const auto saved = reference.saveToFloats();
        side->loadStatistics (saved.data(), saved.size());
        side->setMarkers (c.markers, true);
        side->copyStatisticsInto (snapshot);

        ASSERT_EQ (snapshot.getBlockCount(), n) << c.name;
        EXPECT_EQ (snapshot.getDataBlockCount(), reference.getDataBlockCount()) << c.name;
        EXPECT_EQ (snapshot.averageRecord().values, reference.averageRecord().values) << c.name;
        EXPECT_EQ (snapshot.getChunkCount(), c.chunks) << c.name;

        int wrong = 0, lastMarked = -1;

        for (int k = 0; k < n; ++k)
        {
            bool marked = false;

            for (const double t : c.markers)
                marked = marked || (k >= (int) std::floor (t * 195.0) && k <= (int) std::floor ((t + 2.0) * 195.0));

            lastMarked = marked ? k : lastMarked;
            const auto& a = snapshot.getRecord (k);
            const auto& b = reference.getRecord (k);

            if (snapshot.hasData (k) != reference.hasData (k) || snapshot.isConfirmed (k) != reference.hasData (k)
                || snapshot.isMarker (k) != marked || std::memcmp (a.values.data(), b.values.data(), sizeof (a.values)) != 0)
                ++wrong;
        }

        EXPECT_EQ (wrong, 0) << c.name;
        EXPECT_EQ (snapshot.getReach(), std::max (reference.getReach(), lastMarked + 1)) << c.name;
    }
}

// Playing on from anywhere in a long side reaches blocks without records: the audio thread
// takes a spare chunk for them and allocates nothing. Past the spares a block is left
// unanalysed until the refresh has made new ones.
TEST (DiscSide, PlayingAnywhereInALongSideAllocatesNothing)
{
    auto side = makeSide (2 * 3600.0);
    const double samplesPerBlock = sideRate / 195.0;
    const auto playAt = [&] (int block)
    {
        const auto p = (int64_t) std::ceil (block * samplesPerBlock);
        collectRamp (*side, p, p + (int64_t) (4 * samplesPerBlock));
    };

    std::vector<int> jumps;

    for (int j = 0; j < 5; ++j)
        jumps.push_back ((60 * j + 10) * SideBlockStatistics::blocksPerChunk + 100);

    int allocations = -1;

    {
        const AllocationCounter counted;

        for (const int block : jumps)
            playAt (block);

        allocations = counted.get();
    }

    EXPECT_EQ (allocations, 0);

    const auto analysedNear = [&] (int block)
    {
        const auto s = statisticsOf (*side);
        return s.hasData (block + 1) && s.hasData (block + 2);
    };

    for (size_t j = 0; j < jumps.size(); ++j)
        EXPECT_EQ (analysedNear (jumps[j]), j < 4) << "jump " << j;

    side->refreshModel();
    playAt (jumps.back());
    EXPECT_TRUE (analysedNear (jumps.back()));
}
