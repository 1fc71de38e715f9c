#include "dsp/core/LittleEndianFloats.h"
#include "dsp/core/StereoBlock.h"
#include "dsp/disc/LevelRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
// 100 frames per second keeps the sides short: a record is 300 frames.
constexpr uint32_t recordFrames = 300;

LevelRecorder makeRecorder (int64_t start, size_t records)
{
    LevelRecorder recorder;
    recorder.setRecordLength (recordFrames);
    recorder.setSpan (start, records);
    return recorder;
}

/** Appends frames [from, to) of a constant (left, right) in blocks of 32. */
void play (LevelRecorder& recorder, int64_t from, int64_t to, double left = 0.5, double right = -0.25)
{
    for (auto p = from; p < to; p += 32)
    {
        StereoBlock block;
        block.count = (int) std::min<int64_t> (32, to - p);

        for (int i = 0; i < block.count; ++i)
            block.frames[i] = { left, right };

        recorder.append (block, p);
    }
}

/** The records appended frame by frame as plainly as it can be written: each frame's record by
    a division of its position. */
struct PlainRecorder
{
    std::vector<LevelRecorder::Record> records;
    int64_t start = 0, lastPosition = -1;
    uint32_t length = recordFrames, taken = 0;
    double sums[2] {}, peaks[2] {};

    void append (const StereoBlock& block, int64_t hostPosition)
    {
        for (int i = 0; i < block.count; ++i)
        {
            const int64_t d = hostPosition + i - start;

            if (d < 0)
                continue;

            const int64_t k = d / length;

            if (d != lastPosition + 1)
            {
                sums[0] = sums[1] = peaks[0] = peaks[1] = 0.0;
                taken = 0;
                lastPosition = k * length - 1;
            }

            if (d != lastPosition + 1)
                continue;

            const double frame[] { block.frames[i].left, block.frames[i].right };

            for (int c = 0; c < 2; ++c)
            {
                sums[c] += frame[c] * frame[c];
                peaks[c] = std::max (peaks[c], std::abs (frame[c]));
            }

            if (++taken == length)
            {
                if ((uint64_t) k < records.size())
                    records[(size_t) k] = { peaks[0], peaks[1], sums[0] / (double) length, sums[1] / (double) length };

                sums[0] = sums[1] = peaks[0] = peaks[1] = 0.0;
                taken = 0;
            }

            lastPosition = d;
        }
    }
};
} // namespace

TEST (LevelRecorder, RecordsWholeStretchesFromRecordBoundaries)
{
    auto recorder = makeRecorder (1000, 3);

    // A whole record is written, the 80 frames played of the next one are not.
    play (recorder, 900, 1000 + 300 + 80); // frames before the start count for nothing
    EXPECT_FALSE (recorder.getRecord (0).isEmpty());
    EXPECT_TRUE (recorder.getRecord (1).isEmpty());

    const auto& r = recorder.getRecord (0);
    EXPECT_EQ (r.peakLeft, 0.5);
    EXPECT_EQ (r.peakRight, 0.25);
    EXPECT_DOUBLE_EQ (r.meanSquareLeft, 0.25);
    EXPECT_DOUBLE_EQ (r.meanSquareRight, 0.0625);

    // 2.9 s of record 1, then a jump back: record 1 stays empty.
    play (recorder, 1380, 1000 + 590);
    play (recorder, 1000, 1100);
    EXPECT_TRUE (recorder.getRecord (1).isEmpty());

    // A jump into the middle of a record waits for the next boundary.
    play (recorder, 1000 + 350, 1000 + 900, 1.0, 1.0);
    EXPECT_TRUE (recorder.getRecord (1).isEmpty());
    EXPECT_EQ (recorder.getRecord (2).peakLeft, 1.0);
    EXPECT_EQ (recorder.getRecord (0).peakLeft, 0.5);
}

TEST (LevelRecorder, TheTailShorterThanARecordHasNone)
{
    auto recorder = makeRecorder (0, 2); // a 7-second side holds two records
    play (recorder, 0, 700);
    EXPECT_FALSE (recorder.getRecord (0).isEmpty());
    EXPECT_FALSE (recorder.getRecord (1).isEmpty());
    EXPECT_EQ (recorder.getRecordCount(), 2u);

    recorder.resetRunningState();
    EXPECT_FALSE (recorder.getRecord (1).isEmpty());
    recorder.reset();
    EXPECT_TRUE (recorder.getRecord (1).isEmpty());

    // A shorter span keeps the records below its count.
    play (recorder, 0, 700);
    recorder.setSpan (0, 1);
    recorder.setSpan (0, 3);
    EXPECT_FALSE (recorder.getRecord (0).isEmpty());
    EXPECT_TRUE (recorder.getRecord (1).isEmpty());
}

TEST (LevelRecorder, SavesAndLoadsFourFloatsPerRecord)
{
    auto recorder = makeRecorder (0, 3);
    play (recorder, 0, 600);
    auto bytes = recorder.saveToFloats();
    ASSERT_EQ (bytes.size(), 48u);

    const LittleEndianFloats floats (bytes.data(), bytes.size());
    EXPECT_EQ (floats[0], 0.5f);
    EXPECT_EQ (floats[3], 0.0625f);
    EXPECT_EQ (floats[8], -1.0f);

    auto restored = makeRecorder (0, 3);
    restored.loadFromFloats (bytes.data(), bytes.size());
    EXPECT_EQ (restored.saveToFloats(), bytes);

    // Fewer groups than records leave the rest empty; a NaN leaves its record empty.
    auto fewer = makeRecorder (0, 3);
    play (fewer, 0, 900);
    fewer.loadFromFloats (bytes.data(), 20);
    EXPECT_FALSE (fewer.getRecord (0).isEmpty());
    EXPECT_TRUE (fewer.getRecord (1).isEmpty());
    EXPECT_TRUE (fewer.getRecord (2).isEmpty());

    writeLittleEndianFloat (std::numeric_limits<float>::quiet_NaN(), bytes.data() + 4);
    restored.loadFromFloats (bytes.data(), bytes.size());
    EXPECT_TRUE (restored.getRecord (0).isEmpty());
    EXPECT_FALSE (restored.getRecord (1).isEmpty());
}

// Blocks of every size, played on, jumping back and forth, from before the start and with a
// record length that changes: the same records, to the bit, as the plain form.
TEST (LevelRecorder, RecordsWhatThePlainFormRecords)
{
    auto recorder = makeRecorder (1000, 12);
    PlainRecorder plain;
    plain.start = 1000;
    plain.records.resize (12);

    std::mt19937 random (7);
    std::uniform_real_distribution<double> level (-1.0, 1.0);
    int64_t position = 0;

    for (int b = 0; b < 3000; ++b)
    {
        if (b == 1500)
        {
            recorder.setRecordLength (recordFrames + 17);
            plain.length = recordFrames + 17;
        }

        if (random() % 40 == 0)
            position = (int64_t) (random() % 4500);

        StereoBlock block;
        block.count = 1 + (int) (random() % StereoBlock::maxFrames);

        for (int i = 0; i < block.count; ++i)
            block.frames[i] = { level (random), level (random) };

        recorder.append (block, position);
        plain.append (block, position);
        position += block.count;

        for (size_t r = 0; r < plain.records.size(); ++r)
        {
            const auto& a = recorder.getRecord (r);
            const auto& e = plain.records[r];
            ASSERT_EQ (a.peakLeft, e.peakLeft) << "block " << b << ", record " << r;
            ASSERT_EQ (a.peakRight, e.peakRight) << "block " << b << ", record " << r;
            ASSERT_EQ (a.meanSquareLeft, e.meanSquareLeft) << "block " << b << ", record " << r;
            ASSERT_EQ (a.meanSquareRight, e.meanSquareRight) << "block " << b << ", record " << r;
        }
    }
}
