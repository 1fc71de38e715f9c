#pragma once

#include "dsp/core/StereoFrame.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

/** What the cutter saw of the programme during one coarse block (1/195 s) of a disc side:
    the extremes and the steepest rises of the filtered mid and side signals. */
struct BlockRecord
{
    enum Field
    {
        minMid,
        maxMid,
        maxSide,
        minSide,
        midRise, // largest rise between two frames, times the rate
        sideRise,
        numFields
    };

    std::array<float, numFields> values {};

    float operator[] (int field) const noexcept { return values[(size_t) field]; }
    float& operator[] (int field) noexcept { return values[(size_t) field]; }
};

/** The largest absolute difference among the two mid and the two side extremes. */
double recordDifference (const BlockRecord& a, const BlockRecord& b) noexcept;

/** Reduces the collected (mid, side) frames of a block: extremes per channel and the largest
    rise max (0, x[i] - x[i-1]) per channel times the rate. No frames give all zeros. */
void reduceBlock (BlockRecord& out, const StereoFrame* frames, size_t frameCount, double rate) noexcept;

/** The block statistics of one disc side: a record and three bits (has data, confirmed,
    inside a marker range) per coarse block, and the running sums behind the average record.

    A side may claim hours that are never played: records are stored in chunks of
    blocksPerChunk blocks, and only chunks that have held a record exist. A block outside them
    reads as one without data. The extent (one past the last block that may hold data or a
    marker) bounds what copies and saves need to look at.

    A statistics object that the audio thread writes keeps spare chunks (keepSpares): a commit
    then never allocates, it takes a spare when its block has no chunk yet, and leaves the
    block without data when none is at hand. The owner refills the spares elsewhere
    (getSparesWanted, addSpare). Otherwise a commit allocates the chunk it needs.

    The owning side guards it with its side lock; the dirty and confirmed flags are atomic so
    that the refresh thread can test-and-clear them without that lock.
*/
class SideBlockStatistics
{
public:
    /** Beyond this a span counts as this many blocks (more than 23 hours). */
    static constexpr int maxBlockCount = 1 << 24;

    /** Records are stored this many blocks (21 s) at a time. */
    static constexpr int blocksPerChunk = 4096;
    using RecordChunk = std::array<BlockRecord, (size_t) blocksPerChunk>;

    SideBlockStatistics() = default;
    SideBlockStatistics (const SideBlockStatistics& other) { *this = other; }
    SideBlockStatistics& operator= (const SideBlockStatistics& other);
    ~SideBlockStatistics() = default;

    /** Empties every record and the has-data and confirmed bits; marker bits stay. Keeps the
        chunks: it may run on the audio thread. */
    void clear() noexcept;

    /** Changes the number of blocks; new blocks are empty, chunks past the end go. Allocates. */
    void resize (int newBlockCount);

    /** Stores a finished block unless its extremes moved by 2^-10 or less, and marks it
        confirmed. An index outside the blocks is ignored: the span may have shrunk while the
        block was being collected. A block without a chunk takes a spare, or allocates one
        unless spares are kept; without either it stays as it was. A record loadFromFloats would skip
        is ignored too. */
    void commitBlock (int64_t index, const BlockRecord& record);

    /** From now on commits take chunks from up to count spares only. Allocates their room. */
    void keepSpares (int count);

    /** How many spares addSpare would take: no more than the missing chunks need. */
    int getSparesWanted() const noexcept;

    /** Takes a zeroed spare chunk, when one is wanted. */
    void addSpare (std::unique_ptr<RecordChunk> spare) noexcept;

    /** Takes a block's data out of the sums and empties it. */
    void removeBlock (int64_t index) noexcept;

    /** The mean of every block with data; zeros when there is none. */
    BlockRecord averageRecord() const noexcept;

    /** The block's record; zeros inside a marker range; otherwise the average record. */
    BlockRecord recordOrAverage (int64_t index) const noexcept;

    /** The saved form: six little-endian 32-bit floats per block, block after block; a block
        without data is six times -1. */
    std::vector<uint8_t> saveToFloats() const;

    /** Writes blocks [first, first + count) of the saved form to destination (24 bytes each). */
    void writeFloats (int first, int count, uint8_t* destination) const noexcept;

    /** Clears, then reads the saved form: a short block is padded with zero bytes to whole
        floats, only whole groups of six count, groups past the block count are ignored. A
        group holding a NaN, an infinity or a value far beyond what a cut records counts as no
        data. Every block read is confirmed. Keeps chunks only for what it reads: allocates. */
    void loadFromFloats (const void* data, size_t numBytes);

    /** Copies count blocks from first on (records and bits) from a source of the same size.
        Allocates a chunk the source has and this one lacks, and lets one go the other way
        when the range covers it whole. */
    void copyBlocks (const SideBlockStatistics& source, int first, int count);

    /** Empties the blocks from first on up to the extent, markers too, and lets their whole
        chunks go: what a copy does past the source's extent. */
    void dropFrom (int first) noexcept;

    /** Trades records, bits, counts and sums with another object; each keeps its spares.
        Allocates nothing: what this held can be let go where that costs no one. */
    void swapRecords (SideBlockStatistics& other) noexcept;

    /** Copies the sums, the count of blocks with data, the extent and the two flags. */
    void copyTotals (const SideBlockStatistics& source) noexcept;

    void clearMarkers() noexcept;
    /** Marks blocks first..last, both included, as far as they exist. */
    void markBlocks (int64_t first, int64_t last) noexcept;

    /** Clears every confirmed bit and the confirmed flag. */
    void clearConfirmed() noexcept;

    int getBlockCount() const noexcept { return blockCount; }
    int getDataBlockCount() const noexcept { return dataCount; }

    /** One past the last block that has data or lies in a marker range; 0 when none does. */
    int getReach() const noexcept;

    /** At least the reach: no block from here on has data or a marker. */
    int getExtent() const noexcept { return std::max (dataExtent, markerExtent); }

    /** At least one past the last block with data. */
    int getDataExtent() const noexcept { return dataExtent; }

    bool hasData (int64_t index) const noexcept { return contains (index) && dataBits[(size_t) index]; }
    bool isConfirmed (int64_t index) const noexcept { return contains (index) && confirmedBits[(size_t) index]; }
    bool isMarker (int64_t index) const noexcept { return contains (index) && markerBits[(size_t) index]; }

    /** The stored record; zeros for a block without data. */
    const BlockRecord& getRecord (int64_t index) const noexcept;

    /** How many chunks hold records. */
    int getChunkCount() const noexcept;

    void setDirty() noexcept { dirty.store (true); }
    bool isDirty() const noexcept { return dirty.load(); }
    /** Clears the dirty flag and returns what it was. */
    bool exchangeDirty() noexcept { return dirty.exchange (false); }
    bool isConfirmedFlagSet() const noexcept { return confirmedFlag.load(); }

    /** Blocks of a span of samples at a rate: ceil ((end - start) / rate x 195), 0 when the
        span is empty or the rate unknown. */
    static int blockCountFor (int64_t startSample, int64_t endSample, double rate) noexcept;

    static constexpr double blocksPerSecond = 195.0;

private:
    bool contains (int64_t index) const noexcept { return index >= 0 && index < blockCount; }
    void addToSums (const BlockRecord& record, double sign) noexcept;
    /** The block's chunk: its own, else a spare, else a new one when allowed, else null. */
    RecordChunk* chunkFor (size_t block, bool mayAllocate);

    std::vector<std::unique_ptr<RecordChunk>> chunks, spares;
    int sparesKept = 0;
    std::vector<bool> dataBits, confirmedBits, markerBits;
    int blockCount = 0;
    int dataExtent = 0, markerExtent = 0;
    std::atomic<bool> dirty { true };
    std::atomic<bool> confirmedFlag { false };
    std::array<double, BlockRecord::numFields> sums {};
    int dataCount = 0;
};
