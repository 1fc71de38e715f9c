#pragma once

#include <cstddef>
#include <cstdint>

struct StereoBlock;

/** The coarse level history of the engine's output for one disc side: one record per
    recordLength host frames of the side.

    A recorder holds the span and record length the engine sizes it with; it keeps no level
    values, so append takes nothing in and reset has nothing to empty.
*/
class LevelRecorder
{
public:
    /** Host frames per record (host rate x 3); follows every engine prepare. */
    void setRecordLength (uint32_t frames) noexcept { recordLength = frames; }
    uint32_t getRecordLength() const noexcept { return recordLength; }

    /** The side's start at the host rate and the number of whole records its span holds. */
    void setSpan (int64_t newStartSample, size_t newRecordCount)
    {
        startSample = newStartSample;
        recordCount = newRecordCount;
    }

    int64_t getStartSample() const noexcept { return startSample; }
    size_t getRecordCount() const noexcept { return recordCount; }

    /** Empties every record and restarts the one in progress. Engine lock. */
    void reset() noexcept {}

    /** Restarts the record in progress; finished records stay. Audio thread or engine lock. */
    void resetRunningState() noexcept {}

    /** Audio thread: the engine's output block whose first frame is at the host position. */
    void append (const StereoBlock&, int64_t) noexcept {}

private:
    uint32_t recordLength = 132300;
    int64_t startSample = 0;
    size_t recordCount = 0;
};
