/*
 * Checks the statistics kept per block of a disc side, from reducing frames to a BlockRecord,
 * through committing, removing and averaging records, to saving them as bytes and loading them
 * again. The tests share two pieces of state: the sums behind averageRecord(), which must follow
 * each commit, removal and resize, and the dirty flag, which exchangeDirty() reads and clears.
 * Later tests use sides far longer than what is played on them, whose storage comes in chunks, and
 * commits that must take those chunks from spares instead of the heap.
 */
#include "common/AllocationCounter.h"
#include "dsp/core/LittleEndianFloats.h"
#include "dsp/disc/SideBlockStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// The arguments follow the order of the stored and saved fields, in which the side's maximum comes
// before its minimum, the reverse of the mid pair. Swapping the two still compiles, as they are
// all floats.
BlockRecord recordOf (float minMid, float maxMid, float maxSide, float minSide, float midRise = 0.0f, float sideRise = 0.0f)
{
    BlockRecord r;
    r.values = { minMid, maxMid, maxSide, minSide, midRise, sideRise };
    return r;
}

// The exchange comes last so that whatever flag the setting up has raised is gone: a dirty flag
// seen later in a test comes from that test's own calls.
SideBlockStatistics statisticsOf (int blocks)
{
    SideBlockStatistics s;
    s.resize (blocks);
    s.clear();
    s.exchangeDirty();
    return s;
}

float floatAt (const std::vector<uint8_t>& bytes, size_t index)
{
    return LittleEndianFloats (bytes.data(), bytes.size())[index];
}
} // namespace

TEST (SideBlockStatistics, BlockCountsOfASpan)
{
    struct Case
    {
        int64_t start, end;
        double rate;
        int blocks;
    };

    // One second holds 195 blocks, so 600 s give 600 * 195 = 117000. A single frame still needs a
    // block of its own, a start before zero counts like any other, and an empty or reversed span
    // or a rate of zero gives no blocks.
    for (const auto& c : { Case { 0, 44100, 44100.0, 195 },
                           Case { 1000, 1001, 44100.0, 1 },
                           Case { 0, 44100 * 600, 44100.0, 117000 },
                           Case { 500, 500, 44100.0, 0 },
                           Case { 900, 100, 44100.0, 0 },
                           Case { -44100, 0, 44100.0, 195 },
                           Case { 0, 44100, 0.0, 0 } })
        EXPECT_EQ (SideBlockStatistics::blockCountFor (c.start, c.end, c.rate), c.blocks) << c.start << ".." << c.end;
}

TEST (SideBlockStatistics, CommitRewritesOnlyWhatMovedBeyondTheThreshold)
{
    auto s = statisticsOf (4);
    s.commitBlock (1, recordOf (-0.5f, 0.5f, 0.25f, -0.25f));
    EXPECT_TRUE (s.hasData (1));
    EXPECT_TRUE (s.isConfirmed (1));
    EXPECT_TRUE (s.isConfirmedFlagSet());
    EXPECT_TRUE (s.exchangeDirty());

    // 2^-10 exactly: kept, and the block is already confirmed, so nothing is dirty.
    s.commitBlock (1, recordOf (-0.5f, 0.5f + 0.0009765625f, 0.25f, -0.25f));
    // The whole record stays as it was, so the stored 0.5 remains the value that later commits are
    // compared with.
    EXPECT_EQ (s.getRecord (1)[BlockRecord::maxMid], 0.5f);
    EXPECT_FALSE (s.isDirty());

    // The distance counts from the stored 0.5, not from the value just turned down. Against that
    // one the step would be a mere 1e-6 and would be kept back too, so a slow drift could never be
    // recorded.
    const float beyond = 0.5f + 0.0009765625f + 1.0e-6f;
    s.commitBlock (1, recordOf (-0.5f, beyond, 0.25f, -0.25f));
    EXPECT_EQ (s.getRecord (1)[BlockRecord::maxMid], beyond);
    EXPECT_TRUE (s.exchangeDirty());
    // A rewrite replaces the old record in the sums: still one block, and an average equal to the
    // new value. If the old 0.5 stayed in the sum, the average would be about 1.0.
    EXPECT_EQ (s.getDataBlockCount(), 1);
    EXPECT_FLOAT_EQ (s.averageRecord()[BlockRecord::maxMid], beyond);

    // A replay after the confirmed marks were cleared confirms without rewriting.
    s.clearConfirmed();
    s.commitBlock (1, recordOf (-0.5f, beyond, 0.25f, -0.25f));
    EXPECT_TRUE (s.isConfirmed (1));
    EXPECT_TRUE (s.isDirty());
}

TEST (SideBlockStatistics, RefusesBlocksOutsideTheSideAndNonFiniteRecords)
{
    auto s = statisticsOf (3);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // Valid indices are 0 to 2, so 3 and -1 are the nearest ones outside. The next two records
    // have a valid index but a single field that is not finite, once an extreme and once a rise,
    // and that is enough to refuse the whole record.
    s.commitBlock (3, recordOf (-1.0f, 1.0f, 1.0f, -1.0f));
    s.commitBlock (-1, recordOf (-1.0f, 1.0f, 1.0f, -1.0f));
    s.commitBlock (0, recordOf (nan, 1.0f, 1.0f, -1.0f));
    s.commitBlock (2, recordOf (0.0f, 0.0f, 0.0f, 0.0f, std::numeric_limits<float>::infinity()));

    EXPECT_EQ (s.getDataBlockCount(), 0);
    EXPECT_FALSE (s.hasData (0));
    EXPECT_FALSE (s.isDirty());
}

TEST (SideBlockStatistics, ReduceKeepsExtremesAndOnlyRises)
{
    // Left is taken as mid and right as side. Both channels fall from frame to frame, so no
    // difference is positive and the rises stay at 0 instead of turning negative.
    const StereoFrame falling[] = { { 1.0, 0.0 }, { 0.5, -0.1 }, { -0.5, -0.2 } };
    BlockRecord r;
    reduceBlock (r, falling, 3, 1000.0);
    EXPECT_EQ (r[BlockRecord::minMid], -0.5f);
    EXPECT_EQ (r[BlockRecord::maxMid], 1.0f);
    EXPECT_EQ (r[BlockRecord::minSide], -0.2f);
    EXPECT_EQ (r[BlockRecord::maxSide], 0.0f);
    EXPECT_EQ (r[BlockRecord::midRise], 0.0f);
    EXPECT_EQ (r[BlockRecord::sideRise], 0.0f);

    // Rises are the largest step up between neighbouring frames times the rate: 0.25 * 1000 = 250
    // for mid and 0.125 * 1000 = 125 for side.
    const StereoFrame rising[] = { { 0.0, 0.0 }, { 0.25, 0.0 }, { 0.0, 0.125 } };
    reduceBlock (r, rising, 3, 1000.0);
    EXPECT_EQ (r[BlockRecord::midRise], 250.0f);
    EXPECT_EQ (r[BlockRecord::sideRise], 125.0f);

    // The record still holds the rising values here, so a reduction of no frames has to overwrite
    // it with zeros, not leave it alone.
    reduceBlock (r, rising, 0, 1000.0);
    EXPECT_EQ (r.values, BlockRecord {}.values);
}

// The reduction side by side gives the plain one's record to the bit: signed zeros and NaNs
// wherever they fall pick what std::min and std::max pick.
TEST (SideBlockStatistics, ReduceMatchesThePlainForm)
{
    const auto plain = [] (const std::vector<StereoFrame>& frames, double rate)
    {
        double lo[2] { frames[0].left, frames[0].right }, hi[2] { lo[0], lo[1] }, rise[2] {};

        for (size_t i = 1; i < frames.size(); ++i)
        {
            const double f[] { frames[i].left, frames[i].right }, p[] { frames[i - 1].left, frames[i - 1].right };

            for (int c = 0; c < 2; ++c)
            {
                // Argument order matters: std::min and std::max return their first argument when
                // the comparison is false. A NaN in the first frame therefore stays as both
                // extremes, a later NaN is passed over, and of two zeros with different signs the
                // earlier one stays.
                lo[c] = std::min (lo[c], f[c]);
                hi[c] = std::max (hi[c], f[c]);
                // A difference with a NaN on either side compares false and leaves the rise as it
                // was, so the step from 0.5 over a NaN to 1.0 in the fourth case counts for
                // nothing.
                rise[c] = std::max (rise[c], f[c] - p[c]);
            }
        }

        BlockRecord r;
        r[BlockRecord::minMid] = (float) lo[0];
        r[BlockRecord::maxMid] = (float) hi[0];
        r[BlockRecord::maxSide] = (float) hi[1];
        r[BlockRecord::minSide] = (float) lo[1];
        r[BlockRecord::midRise] = (float) (rise[0] * rate);
        r[BlockRecord::sideRise] = (float) (rise[1] * rate);
        return r;
    };

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<StereoFrame> cases[] {
        { { 0.0, -0.0 }, { -0.0, 0.0 }, { 0.0, -0.0 } },
        { { -0.0, 0.0 }, { 0.0, -0.0 } },
        { { nan, 0.5 }, { 0.25, nan }, { -0.25, 0.125 } },
        { { 0.5, 0.25 }, { nan, -0.5 }, { 1.0, nan }, { -1.0, 0.75 } },
        { { 0.3, -0.7 } },
        { { 0.1, 0.2 }, { 0.4, -0.3 }, { -0.2, 0.9 }, { 0.7, 0.1 }, { -0.6, -0.8 }, { 0.2, 0.5 } },
    };

    for (const auto& frames : cases)
    {
        BlockRecord r;
        reduceBlock (r, frames.data(), frames.size(), 48000.0);
        const auto expected = plain (frames, 48000.0);
        // Compares bytes because == would take 0.0 and -0.0 for equal and would call two identical
        // NaNs different.
        EXPECT_EQ (std::memcmp (r.values.data(), expected.values.data(), sizeof (float) * r.values.size()), 0) << frames.size() << " frames";
    }
}

TEST (SideBlockStatistics, RemovingAndResizingKeepTheSumsRight)
{
    auto s = statisticsOf (5);

    for (int k = 0; k < 5; ++k)
        s.commitBlock (k, recordOf (-(float) k, (float) k, 0.0f, 0.0f));

    // The blocks left hold 0, 1 and 2, whose average is 1. Had the removed 3 and 4 stayed in the
    // sum, it would be 10 / 3.
    s.removeBlock (4);
    s.removeBlock (3);
    s.resize (3);
    EXPECT_EQ (s.getDataBlockCount(), 3);
    EXPECT_FLOAT_EQ (s.averageRecord()[BlockRecord::maxMid], 1.0f);

    // A marker block without data reads zeros, any other block the average.
    s.removeBlock (1);
    s.markBlocks (1, 1);
    EXPECT_EQ (s.recordOrAverage (1).values, BlockRecord {}.values);
    s.clearMarkers();
    // Block 1 has no data, so it reads the average of blocks 0 and 2, (0 + 2) / 2 = 1, while block
    // 2 reads its own record.
    EXPECT_FLOAT_EQ (s.recordOrAverage (1)[BlockRecord::maxMid], 1.0f);
    EXPECT_FLOAT_EQ (s.recordOrAverage (2)[BlockRecord::maxMid], 2.0f);

    s.clear();
    // With no block left the average is a zero record, not the result of a division by zero.
    EXPECT_EQ (s.averageRecord().values, BlockRecord {}.values);
    EXPECT_FALSE (s.isConfirmedFlagSet());
}

TEST (SideBlockStatistics, SavesAndLoadsSixLittleEndianFloatsPerBlock)
{
    auto s = statisticsOf (3);
    s.commitBlock (0, recordOf (-0.25f, 0.5f, 0.125f, -0.75f, 10.0f, 20.0f));
    s.commitBlock (2, recordOf (-1.0f, 1.0f, 0.5f, -0.5f, 30.0f, 40.0f));

    const auto bytes = s.saveToFloats();
    // Three blocks of six floats of four bytes make 72 bytes. Block 1 was never committed but
    // still takes its place, floats 6 to 11, so that a block's offset follows from its index; a
    // rise of -1 cannot come from a reduction, where rises start at 0.
    ASSERT_EQ (bytes.size(), 72u);

    for (size_t i = 6; i < 12; ++i)
        EXPECT_EQ (floatAt (bytes, i), -1.0f);

    // Little-endian whatever the machine: -0.25f is 0xbe800000.
    EXPECT_EQ (bytes[0], 0x00);
    EXPECT_EQ (bytes[2], 0x80);
    EXPECT_EQ (bytes[3], 0xbe);

    auto loaded = statisticsOf (3);
    loaded.loadFromFloats (bytes.data(), bytes.size());

    EXPECT_TRUE (loaded.hasData (0));
    EXPECT_FALSE (loaded.hasData (1));
    EXPECT_TRUE (loaded.hasData (2));
    // Loaded blocks count as confirmed and raise the dirty flag just as commits do.
    EXPECT_TRUE (loaded.isConfirmed (0));
    EXPECT_TRUE (loaded.isConfirmed (2));
    EXPECT_FALSE (loaded.isConfirmed (1));
    EXPECT_TRUE (loaded.isConfirmedFlagSet());
    EXPECT_TRUE (loaded.isDirty());
    EXPECT_EQ (loaded.getRecord (2).values, s.getRecord (2).values);
    EXPECT_EQ (loaded.getDataBlockCount(), 2);
    EXPECT_EQ (loaded.saveToFloats(), bytes);
}

TEST (SideBlockStatistics, LoadingTakesWholeGroupsAndSkipsWhatCannotBeData)
{
    auto source = statisticsOf (4);

    for (int k = 0; k < 4; ++k)
        source.commitBlock (k, recordOf (-0.5f, 0.5f, 0.5f, -0.5f));

    auto bytes = source.saveToFloats();

    // Block 1 holds a NaN, block 2 an infinity: neither may reach the sums or the groove.
    const float nan = std::numeric_limits<float>::quiet_NaN(), infinity = std::numeric_limits<float>::infinity();
    // A block takes 24 bytes, so this hits the second float of block 1, its maxMid, and the next
    // line the first float of block 2, its minMid.
    writeLittleEndianFloat (nan, bytes.data() + 24 + 4);
    writeLittleEndianFloat (infinity, bytes.data() + 48);

    struct Case
    {
        size_t bytes;
        int blocks;
        std::vector<bool> data;
    };

    // 95 bytes still reach into the 24th float and so complete block 3. 70 bytes reach into the
    // 18th float, which ends block 2 and leaves nothing for block 3.
    for (const auto& c : { Case { bytes.size(), 4, { true, false, false, true } },
                           Case { 95, 4, { true, false, false, true } }, // the last float padded
                           Case { 70, 4, { true, false, false, false } }, // three groups, one partial
                           Case { bytes.size(), 2, { true, false } } }) // surplus groups ignored
    {
        auto loaded = statisticsOf (c.blocks);
        loaded.loadFromFloats (bytes.data(), c.bytes);

        for (int k = 0; k < c.blocks; ++k)
            EXPECT_EQ (loaded.hasData (k), c.data[(size_t) k]) << c.bytes << " bytes, block " << k;

        // One NaN or infinity added to a running sum would stay there for good, so a finite
        // average shows that the skipped groups were never added.
        EXPECT_TRUE (std::isfinite (loaded.averageRecord()[BlockRecord::maxMid]));
    }

    auto empty = statisticsOf (2);
    empty.loadFromFloats (nullptr, 0);
    EXPECT_EQ (empty.getDataBlockCount(), 0);
}

// A side may claim hours of which little is played: records are kept only in the chunks that
// have held one, and every other block reads as unplayed.
TEST (SideBlockStatistics, ALongSideKeepsRecordsOnlyWhereItHoldsThem)
{
    const int blocks = 2 * 3600 * 195;
    const int chunk = SideBlockStatistics::blocksPerChunk;
    const int played[] = { 0, chunk - 1, chunk, 900000, blocks - 1 };
    // maxMid differs from block to block, so a record read from the wrong chunk or slot does not
    // pass for the right one.
    const auto recordAt = [&] (int k)
    { return recordOf (-0.25f, 0.5f + (float) k / (float) blocks, 0.125f, -0.0625f, 30.0f, 20.0f); };

    auto s = statisticsOf (blocks);

    for (const int k : played)
        s.commitBlock (k, recordAt (k));

    // Five blocks but four chunks, as 0 and chunk - 1 share the first. The reach is one past the
    // highest block with data, here the last block of the side.
    EXPECT_EQ (s.getChunkCount(), 4);
    EXPECT_EQ (s.getReach(), blocks);
    EXPECT_EQ (s.getDataBlockCount(), 5);

    const SideBlockStatistics copy (s);
    EXPECT_EQ (copy.getChunkCount(), 4);

    for (const int k : played)
    {
        EXPECT_TRUE (s.isConfirmed (k)) << k;
        EXPECT_EQ (s.getRecord (k).values, recordAt (k).values) << k;
        EXPECT_EQ (copy.getRecord (k).values, recordAt (k).values) << k;
    }

    // Beside a record in its chunk, in a chunk without records, just before the last block.
    for (const int k : { 1, chunk + 1, 2 * chunk, 899999, blocks - 2 })
    {
        EXPECT_FALSE (s.hasData (k)) << k;
        EXPECT_FALSE (s.isConfirmed (k)) << k;
        EXPECT_EQ (s.getRecord (k).values, BlockRecord {}.values) << k;
        EXPECT_EQ (s.recordOrAverage (k).values, s.averageRecord().values) << k;
    }

    s.removeBlock (blocks - 1);
    s.removeBlock (900000);
    EXPECT_EQ (s.getReach(), chunk + 1);

    // A shorter side lets the chunks past its end go; grown again, it finds those blocks empty.
    s.resize (chunk - 1);
    // The first chunk survives although its last block, chunk - 1, is now past the end. That
    // block's record has to be wiped in the shrinking, or it would come back when the side grows
    // again.
    EXPECT_EQ (s.getChunkCount(), 1);
    s.resize (blocks);
    EXPECT_FALSE (s.hasData (chunk - 1));
    EXPECT_EQ (s.getRecord (chunk - 1).values, BlockRecord {}.values);
    EXPECT_EQ (s.getRecord (chunk).values, BlockRecord {}.values);
}

// The audio thread's statistics take their storage from spares that another thread provides:
// a commit into a new part of the side allocates nothing, and without a spare it is left out.
TEST (SideBlockStatistics, CommitsWithSparesKeptNeverAllocate)
{
    const int chunk = SideBlockStatistics::blocksPerChunk;
    const auto record = recordOf (-0.5f, 0.5f, 0.25f, -0.25f);
    auto s = statisticsOf (4 * chunk);
    s.keepSpares (2);
    EXPECT_EQ (s.getSparesWanted(), 2);

    for (int i = 0; i < 3; ++i) // the third is not wanted
        s.addSpare (std::make_unique<SideBlockStatistics::RecordChunk>());

    EXPECT_EQ (s.getSparesWanted(), 0);
    // Starts at -1 so that the 0 expected below can only have come from the counter. The counter
    // lives in a scope of its own, which keeps the test's own allocations out of the count.
    int allocations = -1;

    {
        const AllocationCounter counted;
        // The first two commits use up both spares, for the fourth and the first chunk. Block 6
        // lies in the first chunk, which exists by then, so it is stored without a spare although
        // the commit before it was dropped.
        s.commitBlock (3 * chunk + 5, record);
        s.commitBlock (5, record);
        s.commitBlock (chunk, record); // no spare left
        s.commitBlock (6, record);
        allocations = counted.get();
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (s.getDataBlockCount(), 3);
    EXPECT_FALSE (s.hasData (chunk));
    EXPECT_EQ (s.getSparesWanted(), 2);

    s.addSpare (std::make_unique<SideBlockStatistics::RecordChunk>());
    s.commitBlock (chunk, record);
    EXPECT_TRUE (s.hasData (chunk));
    // Two spares are to be kept, but chunks 0, 1 and 3 of the four now exist, so no more than one
    // could still be used.
    EXPECT_EQ (s.getSparesWanted(), 1) << "one chunk is still missing";
}

// A saved record is trusted only as far as a cut can have made it: extremes of 1e18 or 5e32
// once placed a groove whose walls sent the pickup's arithmetic to NaN.
TEST (SideBlockStatistics, LoadingSkipsValuesNoCutRecords)
{
    struct Case
    {
        BlockRecord record;
        bool kept;
    };

    // The refused values are all finite floats, so a test for NaN and infinity would let them
    // through. The last four cases put one field each out of range, with either sign, which shows
    // that extremes and rises are both limited by magnitude.
    const Case cases[] {
        { recordOf (-2.0e6f, 2.0e6f, 5.0e6f, -5.0e6f, 4.0e11f, 3.0e11f), true }, // a very hot programme
        { recordOf (1.1e18f, -2.4e14f, 5.5e32f, 1.1e18f, -2.4e14f, 5.5e32f), false },
        { recordOf (-0.5f, 0.5f, 0.5f, -0.5f, 1.0e20f, 0.0f), false },
        { recordOf (-0.5f, 0.5f, 0.5f, -0.5f, 0.0f, -1.0e20f), false },
        { recordOf (-3.0e12f, 0.5f, 0.5f, -0.5f), false },
        { recordOf (-0.5f, 0.5f, 2.0e12f, -0.5f), false },
    };

    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes (BlockRecord::numFields * sizeof (float));

        for (size_t i = 0; i < BlockRecord::numFields; ++i)
            writeLittleEndianFloat (c.record.values[i], bytes.data() + i * sizeof (float));

        auto loaded = statisticsOf (1);
        loaded.loadFromFloats (bytes.data(), bytes.size());
        EXPECT_EQ (loaded.hasData (0), c.kept) << c.record[BlockRecord::minMid] << " " << c.record[BlockRecord::maxSide] << " " << c.record[BlockRecord::midRise];

        // The same limits hold for a commit, so a record that could not be loaded again is never
        // taken in the first place.
        auto committed = statisticsOf (1);
        committed.commitBlock (0, c.record);
        EXPECT_EQ (committed.hasData (0), c.kept);
    }
}
