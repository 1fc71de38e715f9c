/*
 * Checks the ring of recent groove frames through its writer and reader: what a snapshot holds
 * after wraps, jumps, mode and speed changes, and while another thread writes or clears. The
 * helper that writes test frames puts the frame index into the base radius and both traces, so a
 * snapshot's records tell which frames survived. A read hands out a shared snapshot, on which
 * statistics and edge fades are then computed without the buffer. The last tests cover the tracker
 * that keeps the three best extremes and the periodic lacquer curve.
 */
#include "WorkDuringPause.h"
#include "dsp/disc/GrooveBuffer.h"
#include "dsp/disc/LacquerCurve.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using Mode = GrooveBuffer::Mode;

// At 1000 frames per second 18 s of history is 18000 records and one revolution 1800.
constexpr double bufferRate = 1000.0;

/** Writes frames [from, to): the base radius is 1 m minus a micrometre per frame, the walls
    32.5 um either side, the traces the frame index. */
void cut (GrooveBuffer& buffer, int64_t from, int64_t to, Mode mode = Mode::hostSynchronised)
{
    for (auto i = from; i < to; ++i)
    {
        const double base = 1.0 - 1.0e-6 * (double) i;
        // The vertical trace gets the negated index, so traces swapped with one another would fail
        // the comparisons.
        buffer.write (base - 32.5e-6, base + 32.5e-6, base, (double) i, -(double) i, i, mode);
    }
}

// Inverts the base radius that cut() writes: 0.993 m gives frame 7000. Rounding absorbs the
// floating-point error of the subtraction. It does not suit free-running snapshots, whose radii
// start at the manual position: 0.12 m would read as frame 880000.
int64_t frameOf (const GrooveRecord& r)
{
    return (int64_t) std::llround ((1.0 - r.baseRadius) * 1.0e6);
}

// The capacity follows from the rate set here, 18 s of frames. No speed is set, so tests that
// don't call setRpm() count on 33 1/3 rpm, which is 1800 frames per revolution at 1000 frames per
// second.
std::unique_ptr<GrooveBuffer> makeBuffer (double sampleRate = bufferRate)
{
    auto buffer = std::make_unique<GrooveBuffer>();
    buffer->setSampleRate (sampleRate);
    return buffer;
}
} // namespace

TEST (GrooveBuffer, SnapshotHoldsTheLastEighteenSecondsOldestFirst)
{
    auto buffer = makeBuffer();
    ASSERT_EQ (buffer->getCapacity(), 18000u);

    EXPECT_EQ (buffer->read()->validCount, 0u);

    // 25000 frames into 18000 places: the first 7000 are overwritten, which leaves frames 7000 to
    // 24999.
    cut (*buffer, 0, 25000);
    const auto snapshot = buffer->read();
    ASSERT_EQ (snapshot->validCount, 18000u);
    ASSERT_EQ (snapshot->records.size(), 18000u);
    EXPECT_EQ (frameOf (snapshot->records.front()), 7000);
    EXPECT_EQ (frameOf (snapshot->records.back()), 24999);
    EXPECT_EQ (snapshot->lastSampleIndex, 24999);
    EXPECT_EQ (snapshot->lateralTrace.front(), 7000.0f);
    EXPECT_EQ (snapshot->verticalTrace.back(), -24999.0f);
    EXPECT_EQ (snapshot->sampleRate, bufferRate);

    // Phases step by one revolution's share per frame.
    const double spr = 60.0 / (100.0 / 3.0) * bufferRate;

    for (size_t j = 1; j < snapshot->records.size(); ++j)
    {
        const double step = snapshot->records[j].phase - snapshot->records[j - 1].phase;
        // At a revolution's end the phase falls from 1799/1800 to 0, as from frame 7199 to 7200.
        // Adding 1 to the negative difference gives the usual step of 1/1800 again.
        ASSERT_NEAR (step < 0.0 ? step + 1.0 : step, 1.0 / spr, 1.0e-9) << "record " << j;
        ASSERT_LT (snapshot->records[j].phase, 1.0);
    }
}

TEST (GrooveBuffer, AnythingButTheNextFrameStartsTheHistoryAgain)
{
    auto buffer = makeBuffer();

    cut (*buffer, 0, 500);
    // Frame 400 arrives where 500 was due, so the first 500 records go and only 400 to 599 remain.
    cut (*buffer, 400, 600); // a jump back
    auto snapshot = buffer->read();
    EXPECT_EQ (snapshot->validCount, 200u);
    EXPECT_EQ (frameOf (snapshot->records.front()), 400);

    // Frame 600 is the next one due, so it is the change of mode alone that drops the 200 records
    // before it.
    cut (*buffer, 600, 700, Mode::freeRunning);
    EXPECT_EQ (buffer->getValidCount(), 100u);

    buffer->setRpm (45.0);
    EXPECT_EQ (buffer->getValidCount(), 0u);
    cut (*buffer, 0, 10);
    buffer->clear();
    EXPECT_EQ (buffer->getValidCount(), 0u);
    buffer->setSampleRate (2000.0);
    EXPECT_EQ (buffer->getCapacity(), 36000u);
    EXPECT_EQ (buffer->read()->validCount, 0u);
}

// The lathe writes a block at a time: the same records as frame by frame, across a jump, a
// mode change and the wrap of the ring.
TEST (GrooveBuffer, BlockWritesLeaveWhatSingleWritesLeave)
{
    struct Run
    {
        int64_t from, to;
        Mode mode;
    };

    // The second run jumps back, the third changes mode at the very frame that was due, and the
    // fourth carries on from it. From frame 700 on, 19300 frames go into 18000 places, so the ring
    // wraps and frames 2000 to 19999 are left to compare.
    const Run runs[] { { 0, 500, Mode::hostSynchronised }, { 400, 700, Mode::hostSynchronised }, { 700, 760, Mode::freeRunning }, { 760, 20000, Mode::freeRunning } };

    auto single = makeBuffer();
    auto blocks = makeBuffer();

    for (const auto& run : runs)
    {
        cut (*single, run.from, run.to, run.mode);

        for (auto start = run.from; start < run.to; start += 33)
        {
            GrooveBuffer::Frame frames[33];
            // The runs are no multiples of 33, so the last block is cut short: 500 frames make 15
            // full blocks and one of 5.
            const auto n = (int) std::min<int64_t> (33, run.to - start);

            for (int k = 0; k < n; ++k)
            {
                const auto i = start + k;
                const double base = 1.0 - 1.0e-6 * (double) i;
                // These are the same expressions as in cut(), so both buffers get identical
                // doubles and the records can be compared with exact equality.
                frames[k] = { base - 32.5e-6, base + 32.5e-6, base, (double) i, -(double) i };
            }

            blocks->write (frames, n, start, run.mode);
        }
    }

    const auto a = single->read();
    const auto b = blocks->read();
    ASSERT_EQ (a->validCount, 18000u);
    ASSERT_EQ (b->validCount, a->validCount);
    EXPECT_EQ (b->lastSampleIndex, a->lastSampleIndex);

    for (size_t k = 0; k < a->records.size(); ++k)
    {
        ASSERT_EQ (b->records[k].innerWall, a->records[k].innerWall) << k;
        ASSERT_EQ (b->records[k].outerWall, a->records[k].outerWall) << k;
        ASSERT_EQ (b->records[k].phase, a->records[k].phase) << k;
        ASSERT_EQ (b->records[k].baseRadius, a->records[k].baseRadius) << k;
        ASSERT_EQ (b->lateralTrace[k], a->lateralTrace[k]) << k;
        ASSERT_EQ (b->verticalTrace[k], a->verticalTrace[k]) << k;
    }
}

TEST (GrooveBuffer, FreeRunningSnapshotsStartAtTheManualPosition)
{
    auto buffer = makeBuffer();
    buffer->setOffset (0.12);
    cut (*buffer, 0, 300, Mode::freeRunning);

    const auto snapshot = buffer->read();
    ASSERT_EQ (snapshot->validCount, 300u);
    EXPECT_EQ (snapshot->lastSampleIndex, 299);
    EXPECT_DOUBLE_EQ (snapshot->records[0].baseRadius, 0.12);
    // The whole run is shifted, not only its first record: 299 frames later the groove is 299 um
    // further in, and the walls move along, which keeps the width at 65 um.
    EXPECT_NEAR (snapshot->records[299].baseRadius, 0.12 - 299.0e-6, 1.0e-12);
    EXPECT_NEAR (snapshot->records[299].outerWall - snapshot->records[299].innerWall, 65.0e-6, 1.0e-12);
}

TEST (GrooveBuffer, AReadPausedMidCopyNeverHoldsUpTheWriter)
{
    auto buffer = makeBuffer (10000.0); // 180000 records, three chunks of the copy
    const auto capacity = (int64_t) buffer->getCapacity();
    cut (*buffer, 0, capacity);

    WorkDuringPause writer ([&]
                            { cut (*buffer, capacity, capacity + 100000); });
    bool writerFinishedWhilePaused = false;

    const auto snapshot = buffer->read ([&] (uint64_t copied)
                                        {
                                            // The callback gets the number of records copied so
                                            // far. Comparing with 65536, the end of the first
                                            // chunk, pauses the copy once, with most of the 180000
                                            // records still to come.
                                            if (copied == 65536)
                                                writerFinishedWhilePaused = writer.pause(); });

    writer.join();
    EXPECT_TRUE (writerFinishedWhilePaused);

    // What the writer replaced during the copy is dropped from the oldest end.
    ASSERT_EQ (snapshot->validCount, 80000u);
    // The writer put 100000 new frames over the oldest ones, so 180000 - 100000 = 80000 records
    // stay, frames 100000 to 179999. The snapshot still ends at the frame that was newest before
    // the pause, not at the writer's last one.
    EXPECT_EQ (snapshot->records.size(), 80000u);
    EXPECT_EQ (snapshot->lastSampleIndex, capacity - 1);

    for (size_t j = 0; j < snapshot->records.size(); ++j)
        ASSERT_EQ (frameOf (snapshot->records[j]), 100000 + (int64_t) j);

    EXPECT_EQ (snapshot->lateralTrace.front(), 100000.0f);
}

TEST (GrooveBuffer, AHeldSnapshotIsNeverOverwritten)
{
    auto buffer = makeBuffer();
    cut (*buffer, 0, 100);

    auto first = buffer->read();
    // A raw pointer, because a second shared owner would keep the snapshot held and the next read
    // could not fill it again.
    const auto* address = first.get();
    first.reset();
    EXPECT_EQ (buffer->read().get(), address) << "a released snapshot is filled again";

    const auto held = buffer->read();
    cut (*buffer, 100, 200);
    const auto next = buffer->read();

    EXPECT_NE (next, held);
    EXPECT_EQ (held->validCount, 100u);
    EXPECT_EQ (next->validCount, 200u);
}

// The editor empties the groove while the lathe writes: the counters change under the lock,
// so every snapshot is one unbroken run of frames that ends at the newest one.
TEST (GrooveBuffer, ClearingWhileTheLatheWritesKeepsSnapshotsWhole)
{
    auto buffer = makeBuffer();
    std::atomic<bool> writing { true };

    std::thread lathe ([&]
                       {
                           cut (*buffer, 0, 200000);
                           writing = false; });

    const auto isWhole = [] (const GrooveBuffer::Buffer& snapshot)
    {
        const auto& records = snapshot.records;

        if (records.size() != snapshot.validCount)
            return false;

        // A clear or a wrap caught halfway would show as a step other than one frame between
        // neighbours.
        for (size_t j = 1; j < records.size(); ++j)
            if (frameOf (records[j]) != frameOf (records.front()) + (int64_t) j)
                return false;

        // An empty snapshot counts as whole, since a read may come right after the clear, before
        // the lathe's next frame.
        return records.empty() || snapshot.lastSampleIndex == frameOf (records.back());
    };

    int reads = 0, broken = 0;

    // The lathe may finish before the loop begins; the test on reads makes sure that at least one
    // snapshot is checked even then.
    for (; writing.load() || reads == 0; ++reads)
    {
        buffer->clear();

        if (! isWhole (*buffer->read()))
            ++broken;
    }

    // The thread uses buffer and writing by reference, so it must end before they go out of scope.
    lathe.join();
    EXPECT_EQ (broken, 0) << "of " << reads << " reads";
}

TEST (GrooveBuffer, StatisticsLeaveTheEdgesOut)
{
    auto buffer = makeBuffer();

    // Fewer than 2 x 10 ms of records: nothing to measure.
    cut (*buffer, 0, 19);
    auto snapshot = buffer->read();
    snapshot->computeStatistics();
    EXPECT_TRUE (snapshot->extremes[GrooveExtremes::narrowestWidth].getBest().isEmpty());

    // Two revolutions of a groove moving in by 1 um per frame: land = 1800 um - 65 um.
    cut (*buffer, 19, 3600);
    // The earlier snapshot keeps its 19 records, so the longer groove needs a new read.
    snapshot = buffer->read();
    snapshot->computeStatistics();

    const auto& t = snapshot->extremes;
    EXPECT_NEAR (t[GrooveExtremes::narrowestWidth].getBest().value, 65.0e-6, 1.0e-12);
    EXPECT_NEAR (t[GrooveExtremes::land].getBest().value, 1735.0e-6, 1.0e-12);
    // One micrometre per frame at 1000 frames per second is 0.001 m/s.
    EXPECT_NEAR (t[GrooveExtremes::velocity].getBest().value, 0.001, 1.0e-12);
    EXPECT_EQ (t[GrooveExtremes::excursion].getBest().value, 0.0);
    // Land needs the groove one revolution earlier. The first 10 records (10 ms) are left out as
    // an edge, so the first land is found 1800 records after record 10.
    EXPECT_EQ (t[GrooveExtremes::land].getBest().index, 10 + 1800);

    snapshot->fadeEdges();
    EXPECT_DOUBLE_EQ (snapshot->records[0].innerWall, snapshot->records[0].outerWall);
    EXPECT_DOUBLE_EQ (snapshot->records[3599].innerWall, snapshot->records[3599].outerWall);
    // The fade closes the walls at the outermost records and is over by record 10, where the full
    // 65 um stand again.
    EXPECT_NEAR (snapshot->records[10].outerWall - snapshot->records[10].innerWall, 65.0e-6, 1.0e-15);
}

TEST (ExtremaTracker, KeepsThreeExtremesASeparationApart)
{
    ExtremaTracker maximum (true);

    struct Offer
    {
        double value;
        int64_t index;
    };

    for (const auto& o : { Offer { 5.0, 0 }, Offer { 9.0, 1 }, Offer { 9.0, 2 }, Offer { 1.0, 3 } })
        maximum.update (o.value, o.index, 0);

    // The 9.0 at index 2 only equals the best, so it neither replaces index 1 nor takes the second
    // place; 5.0 stays second.
    EXPECT_EQ (maximum.getBest().value, 9.0);
    EXPECT_EQ (maximum.getBest().index, 1);
    EXPECT_EQ (maximum.getSecond().value, 5.0);
    EXPECT_EQ (maximum.getSecond().index, 0);
    EXPECT_EQ (maximum.getThird().value, 1.0);
    EXPECT_EQ (maximum.getThird().index, 3);

    // Within the separation a better value replaces its neighbour instead of pushing it down.
    ExtremaTracker minimum (false);

    // 1.0 at 105 lies 5 from 2.0 at 100, less than the separation of 10, and takes its place. 0.5
    // at 300 then pushes 105 to second and 0 to third, and 4.0 is worse than all three.
    for (const auto& o : { Offer { 3.0, 0 }, Offer { 2.0, 100 }, Offer { 1.0, 105 }, Offer { 0.5, 300 }, Offer { 4.0, 500 } })
        minimum.update (o.value, o.index, 10);

    EXPECT_EQ (minimum.getBest().index, 300);
    EXPECT_EQ (minimum.getSecond().index, 105);
    EXPECT_EQ (minimum.getThird().index, 0);
}

TEST (LacquerCurve, SeededValuesAndAPeriodicCurveThroughThem)
{
    LacquerCurve curve;
    const auto state = curve.seed (1);
    EXPECT_NEAR (curve.values[0], -4.999104e-6, 1.0e-12);
    EXPECT_LT (state, uint64_t { 1 } << 48);
    EXPECT_DOUBLE_EQ (curve.mean, (curve.values[0] + curve.values[1] + curve.values[2] + curve.values[3]) / 4.0);

    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR (evaluatePeriodicCurve (curve, 0.15, k * 0.25), curve.values[(size_t) k], 1.0e-18);
        // Three whole revolutions further on the curve must return to the same values.
        EXPECT_NEAR (evaluatePeriodicCurve (curve, 0.15, k * 0.25 + 3.0), curve.values[(size_t) k], 1.0e-18);
    }

    // Continuous across the segment joins, and scaled about the mean with the radius.
    EXPECT_NEAR (evaluatePeriodicCurve (curve, 0.15, 0.25 - 1.0e-9), evaluatePeriodicCurve (curve, 0.15, 0.25 + 1.0e-9), 1.0e-13);
    // Half the radius halves the deviation from the mean, while the mean itself stays.
    EXPECT_NEAR (evaluatePeriodicCurve (curve, 0.075, 0.5) - curve.mean, (curve.values[2] - curve.mean) / 2.0, 1.0e-18);

    double inner = 0.1, outer = 0.1001;
    curve.apply (0.0, inner, outer, 1.0);
    // The expected value uses the literal 0.1 because apply() has already changed inner.
    EXPECT_NEAR (inner, 0.1 - evaluatePeriodicCurve (curve, 0.1, 0.0), 1.0e-18);
}

// The reader derives each record's phase from its sample index: it must be the fraction of the
// revolutions at that index, to the bit, in either mode, after a change of speed and once the
// ring has wrapped.
TEST (GrooveBuffer, EachPhaseIsTheFractionOfItsRecordsRevolutions)
{
    const struct
    {
        int64_t from, to;
        Mode mode;
        double rpm;
    } cases[] = { { 0, 900, Mode::hostSynchronised, 100.0 / 3.0 },
                  { 123456789, 123456789 + 25000, Mode::hostSynchronised, 45.0 },
                  { 0, 20000, Mode::freeRunning, 78.0 },
                  { 5, 4000, Mode::freeRunning, 16.666666666666668 } };

    for (const auto& c : cases)
    {
        auto buffer = makeBuffer();
        // Set before the frames are written, since a change of speed empties the history.
        buffer->setRpm (c.rpm);
        cut (*buffer, c.from, c.to, c.mode);

        const auto snapshot = buffer->read();
        const double spr = 60.0 / c.rpm * bufferRate;
        // Index of the oldest record kept. In the second case 18000 of 25000 frames remain, so it
        // is 123456789 + 7000 = 123463789.
        const auto first = c.to - (int64_t) snapshot->validCount;
        ASSERT_EQ (snapshot->validCount, (uint64_t) std::min<int64_t> (c.to - c.from, 18000));

        for (size_t j = 0; j < snapshot->records.size(); ++j)
        {
            const double revolutions = (double) (first + (int64_t) j) / spr;
            // Computed afresh from each index: adding up steps would gather rounding errors and
            // miss exact equality, above all at 78 rpm, where a revolution is no whole number of
            // frames.
            ASSERT_EQ (snapshot->records[j].phase, revolutions - std::floor (revolutions)) << c.from << " record " << j;
        }
    }
}
