#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct StereoBlock;

/** The coarse level history of the engine's output for one disc side: one record per
    recordLength host frames (3 s) of the side, with the peak and mean square per channel.

    Only whole records aligned to multiples of the record length are written: after a jump,
    nothing is taken in until the next record boundary. append runs on the audio thread without
    a lock; sizing, reset, saving and loading run where the processor changes sides.
*/
class LevelRecorder
{
public:
    struct Record
    {
        double peakLeft = emptyValue, peakRight = emptyValue;
        double meanSquareLeft = emptyValue, meanSquareRight = emptyValue;

        bool isEmpty() const noexcept { return peakLeft == emptyValue && peakRight == emptyValue && meanSquareLeft == emptyValue && meanSquareRight == emptyValue; }
    };

    static constexpr double emptyValue = -1.0;

    /** Host frames per record (host rate x 3); follows every engine prepare. */
    void setRecordLength (uint32_t frames) noexcept { recordLength = frames; }
    uint32_t getRecordLength() const noexcept { return recordLength; }

    /** The side's start at the host rate and the number of whole records its span holds.
        Records below the new count are kept. Allocates. */
    void setSpan (int64_t newStartSample, size_t newRecordCount);

    /** Swaps records with another recorder, such as one sized and loaded ahead where
        allocating is fine, and restarts the record in progress. Allocates nothing. */
    void swapRecords (LevelRecorder& other) noexcept;

    int64_t getStartSample() const noexcept { return startSample; }
    size_t getRecordCount() const noexcept { return records.size(); }
    const Record& getRecord (size_t index) const noexcept { return records[index]; }

    /** Empties every record and restarts the one in progress. */
    void reset() noexcept;

    /** Restarts the record in progress; finished records stay. */
    void resetRunningState() noexcept;

    /** Audio thread: the engine's output block whose first frame is at the host position. */
    void append (const StereoBlock& block, int64_t hostPosition) noexcept;

    /** Four little-endian 32-bit floats per record, in record and field order. */
    std::vector<uint8_t> saveToFloats() const;

    /** Resets, then fills records in order from whole groups of four floats (a short block
        is padded with zero bytes); surplus groups are ignored. A group holding a NaN or an
        infinity leaves its record empty. */
    void loadFromFloats (const void* data, size_t numBytes) noexcept;

private:
    std::vector<Record> records;
    int64_t lastPosition = -1;
    double sumLeft = 0.0, sumRight = 0.0;
    uint32_t framesTaken = 0;
    uint32_t recordLength = 132300;
    double peakLeft = 0.0, peakRight = 0.0;
    int64_t startSample = 0;
};
