/*
 * Sums squares and tracks peaks of the output frame by frame, and writes a record once a full,
 * aligned stretch has gone in. Positions count from the side's start. The running state carries
 * over from one append to the next, so a record may span many blocks. Saving and loading turn the
 * finished records into floats and back, leaving out the one in progress.
 */
#include "dsp/disc/LevelRecorder.h"

#include "dsp/core/LittleEndianFloats.h"
#include "dsp/core/StereoBlock.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr size_t floatsPerRecord = 4;
} // namespace

void LevelRecorder::setSpan (int64_t newStartSample, size_t newRecordCount)
{
    startSample = newStartSample;

    if (newRecordCount > records.capacity())
        records.reserve (newRecordCount);

    records.resize (newRecordCount);
}

void LevelRecorder::swapRecords (LevelRecorder& other) noexcept
{
    records.swap (other.records);
    resetRunningState();
}

void LevelRecorder::reset() noexcept
{
    std::fill (records.begin(), records.end(), Record {});
    resetRunningState();
}

void LevelRecorder::resetRunningState() noexcept
{
    // With -1 as the last position, frame 0 of the side is the next one expected, so recording can
    // start there at once.
    lastPosition = -1;
    sumLeft = sumRight = 0.0;
    peakLeft = peakRight = 0.0;
    framesTaken = 0;
}

void LevelRecorder::append (const StereoBlock& block, int64_t hostPosition) noexcept
{
    if (recordLength == 0)
        return;

    const auto length = (int64_t) recordLength;

    // Frames before the side's start count for nothing. From the first one on, the record
    // index k and the offset into it step along with the position, without a division each.
    const auto first = (int) std::clamp<int64_t> (startSample - hostPosition, 0, std::max (block.count, 0));
    // A block that ends before the side starts gives first = block.count, and the loop below does
    // not run.
    int64_t d = hostPosition + first - startSample;
    int64_t k = d / length;
    int64_t offset = d - k * length;

    for (int i = first; i < block.count; ++i, ++d)
    {
        // With a length of 4, a jump to d = 6 gives k = 1 and a last position of 3. Frame 6 is not
        // 4, so it is passed over, and 7 likewise. At d = 8, k is 2, the last position becomes 7
        // and the frame is taken.
        if (d != lastPosition + 1)
        {
            // A jump: wait for the next record boundary.
            sumLeft = sumRight = peakLeft = peakRight = 0.0;
            framesTaken = 0;
            lastPosition = k * length - 1;
        }

        if (d == lastPosition + 1)
        {
            const auto& frame = block.frames[i];
            sumLeft += frame.left * frame.left;
            sumRight += frame.right * frame.right;
            peakLeft = std::max (peakLeft, std::abs (frame.left));
            peakRight = std::max (peakRight, std::abs (frame.right));

            if (++framesTaken == recordLength)
            {
                // Frames past the span are still summed, but there is no record to put them in.
                if ((uint64_t) k < records.size())
                    records[(size_t) k] = { peakLeft, peakRight, sumLeft / (double) length, sumRight / (double) length };

                sumLeft = sumRight = peakLeft = peakRight = 0.0;
                framesTaken = 0;
            }

            lastPosition = d;
        }

        if (++offset == length)
        {
            offset = 0;
            ++k;
        }
    }
}

std::vector<uint8_t> LevelRecorder::saveToFloats() const
{
    std::vector<uint8_t> bytes (records.size() * floatsPerRecord * sizeof (float));
    auto* out = bytes.data();

    for (const auto& r : records)
        for (const double v : { r.peakLeft, r.peakRight, r.meanSquareLeft, r.meanSquareRight })
        {
            writeLittleEndianFloat ((float) v, out);
            out += sizeof (float);
        }

    return bytes;
}

void LevelRecorder::loadFromFloats (const void* data, size_t numBytes) noexcept
{
    reset();

    const LittleEndianFloats floats (data, numBytes);
    const auto groups = std::min (floats.size() / floatsPerRecord, records.size());

    for (size_t j = 0; j < groups; ++j)
    {
        const Record r { floats[j * 4], floats[j * 4 + 1], floats[j * 4 + 2], floats[j * 4 + 3] };

        if (std::isfinite (r.peakLeft) && std::isfinite (r.peakRight) && std::isfinite (r.meanSquareLeft) && std::isfinite (r.meanSquareRight))
            records[j] = r;
    }
}
