/*
 * Reduces stretches of mid/side audio to records of their extremes and steepest rises, and keeps
 * one record per block of a disc side. Records live in chunks that are allocated when first
 * needed; a null chunk reads as empty records. Parallel bit vectors tell which blocks hold data,
 * are confirmed or carry a marker, and two extents bound the bits that may be set, so that
 * clearing need not walk the whole side. reduceBlock makes a record and commitBlock stores it,
 * keeping running sums from which averageRecord fills the gaps. copyBlocks, dropFrom and
 * copyTotals together bring one side in line with another piece by piece.
 */
#include "dsp/disc/SideBlockStatistics.h"

#include "dsp/core/LittleEndianFloats.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace
{
// A block is rewritten only when an extreme moved by more than this (2^-10).
constexpr double rewriteThreshold = 0.0009765625;

// Written to every field of a block without data. It cannot be mistaken for a record from
// reduceBlock, whose rises start at zero and so are not negative.
constexpr float noDataValue = -1.0f;
constexpr size_t bytesPerBlock = BlockRecord::numFields * sizeof (float);
constexpr auto chunkSize = (size_t) SideBlockStatistics::blocksPerChunk;

// getRecord returns a reference, so blocks without a chunk need a record that outlives the call.
const BlockRecord emptyRecord {};

size_t chunksFor (int blocks) noexcept
{
    // Rounds up, so a partly used last chunk counts: 0 blocks need 0 chunks, chunkSize + 1 blocks
    // need 2.
    return ((size_t) blocks + chunkSize - 1) / chunkSize;
}

void fillBits (std::vector<bool>& bits, int first, int end, bool value) noexcept
{
    // Callers pass a start beyond the extent when there is nothing to clear; the range is then
    // left alone instead of running backwards.
    if (first < end)
        std::fill (bits.begin() + first, bits.begin() + end, value);
}

/** Empties the records from a block to the end of its chunk, when the block starts none and
    its chunk exists. */
void emptyRestOfChunk (std::vector<std::unique_ptr<SideBlockStatistics::RecordChunk>>& chunks, size_t first) noexcept
{
    if (first % chunkSize != 0)
        if (auto* chunk = chunks[first / chunkSize].get())
            std::fill (chunk->begin() + (std::ptrdiff_t) (first % chunkSize), chunk->end(), BlockRecord {});
}

template <typename Vector>
void resizeExactly (Vector& v, size_t size)
{
    // Reserving first asks for just this size, where resize alone may grow the capacity by a
    // larger step.
    if (size > v.capacity())
        v.reserve (size);

    v.resize (size);
}

// Far beyond what a cut records: the host's input stops at StereoBlock::blockGuardLimit, and
// neither the pre-processors nor the side's filter gain ten million fold. A rise is a
// difference of two extremes times a lathe rate, which stays below 10 MHz.
constexpr float largestExtreme = 1.0e12f;
// This is 2e19, well within the range of a float.
constexpr float largestRise = 2.0f * largestExtreme * 1.0e7f;

/** Finite and within what a cut can record: a saved file may hold anything, and a groove
    placed from a value of 1e30 would have the pickup trace walls that no arithmetic survives. */
bool isSound (const BlockRecord& r) noexcept
{
    for (int field = 0; field < BlockRecord::numFields; ++field)
    {
        const auto limit = field == BlockRecord::midRise || field == BlockRecord::sideRise ? largestRise : largestExtreme;

        // The negated comparison also catches NaN.
        if (! (std::abs (r[field]) <= limit))
            return false;
    }

    return true;
}
} // namespace

// The largest change among the four extremes. The rises are left out, so a record that differs in
// its rises alone counts as equal when commitBlock decides whether to rewrite.
double recordDifference (const BlockRecord& a, const BlockRecord& b) noexcept
{
    double largest = 0.0;

    for (int field : { BlockRecord::minMid, BlockRecord::maxMid, BlockRecord::maxSide, BlockRecord::minSide })
        largest = std::max (largest, std::abs ((double) a[field] - (double) b[field]));

    return largest;
}

void reduceBlock (BlockRecord& out, const StereoFrame* frames, size_t frameCount, double rate) noexcept
{
    out = {};

    if (frameCount == 0)
        return;

    // Mid and side side by side. minpd (f, m) is f < m ? f : m and maxpd (f, m) is f > m ? f :
    // m: std::min (m, f) and std::max (m, f) to the bit, NaNs and signed zeros included.
    __m128d lowest = _mm_load_pd (&frames[0].left), highest = lowest, previous = lowest;
    // Starting from zero means that a signal that only falls has a rise of 0, not a negative one.
    __m128d rise = _mm_setzero_pd();

    for (size_t i = 1; i < frameCount; ++i)
    {
        const __m128d f = _mm_load_pd (&frames[i].left);
        lowest = _mm_min_pd (f, lowest);
        highest = _mm_max_pd (f, highest);
        rise = _mm_max_pd (_mm_sub_pd (f, previous), rise);
        previous = f;
    }

    const double minMid = _mm_cvtsd_f64 (lowest), minSide = _mm_cvtsd_f64 (_mm_unpackhi_pd (lowest, lowest));
    const double maxMid = _mm_cvtsd_f64 (highest), maxSide = _mm_cvtsd_f64 (_mm_unpackhi_pd (highest, highest));
    const double midRise = _mm_cvtsd_f64 (rise), sideRise = _mm_cvtsd_f64 (_mm_unpackhi_pd (rise, rise));

    out[BlockRecord::minMid] = (float) minMid;
    out[BlockRecord::maxMid] = (float) maxMid;
    out[BlockRecord::maxSide] = (float) maxSide;
    out[BlockRecord::minSide] = (float) minSide;
    out[BlockRecord::midRise] = (float) (midRise * rate);
    out[BlockRecord::sideRise] = (float) (sideRise * rate);
}

//==============================================================================
SideBlockStatistics& SideBlockStatistics::operator= (const SideBlockStatistics& other)
{
    if (this != &other)
    {
        // Each chunk has a single owner, so the copy gets chunks of its own, and null ones stay
        // null. The spares and their wanted number are not part of the copy.
        chunks.clear();
        chunks.resize (other.chunks.size());

        for (size_t i = 0; i < chunks.size(); ++i)
            if (other.chunks[i] != nullptr)
                chunks[i] = std::make_unique<RecordChunk> (*other.chunks[i]);

        dataBits = other.dataBits;
        confirmedBits = other.confirmedBits;
        markerBits = other.markerBits;
        blockCount = other.blockCount;
        // Comes after blockCount is set, because the extents are clamped to it.
        copyTotals (other);
    }

    return *this;
}

// Exchanges the contents of two sides without allocating or copying records. Spares stay with
// their own object, and both sides become dirty because both now show something else.
void SideBlockStatistics::swapRecords (SideBlockStatistics& other) noexcept
{
    chunks.swap (other.chunks);
    dataBits.swap (other.dataBits);
    confirmedBits.swap (other.confirmedBits);
    markerBits.swap (other.markerBits);
    std::swap (blockCount, other.blockCount);
    std::swap (dataExtent, other.dataExtent);
    std::swap (markerExtent, other.markerExtent);
    std::swap (sums, other.sums);
    std::swap (dataCount, other.dataCount);

    const auto flag = confirmedFlag.load();
    confirmedFlag.store (other.confirmedFlag.load());
    other.confirmedFlag.store (flag);
    dirty.store (true);
    other.dirty.store (true);
}

int SideBlockStatistics::blockCountFor (int64_t startSample, int64_t endSample, double rate) noexcept
{
    // The negated comparison also turns away a NaN rate.
    if (endSample <= startSample || ! (rate > 0.0))
        return 0;

    // A block begun at the end of the side counts as a whole one. The limit is checked while the
    // count is still a double, since a value too large for an int could not be converted.
    const double blocks = std::ceil ((double) (endSample - startSample) / rate * blocksPerSecond);
    return blocks < (double) maxBlockCount ? (int) blocks : maxBlockCount;
}

// Empties the data but keeps the chunks allocated for reuse, and leaves the markers in place.
void SideBlockStatistics::clear() noexcept
{
    // Records and bits past the data extent are empty already.
    for (size_t i = 0; i < chunksFor (dataExtent); ++i)
        if (chunks[i] != nullptr)
            chunks[i]->fill (BlockRecord {});

    fillBits (dataBits, 0, dataExtent, false);
    fillBits (confirmedBits, 0, dataExtent, false);
    dataExtent = 0;
    confirmedFlag.store (false);
    dirty.store (true);
    sums = {};
    dataCount = 0;
}

void SideBlockStatistics::resize (int newBlockCount)
{
    newBlockCount = std::clamp (newBlockCount, 0, maxBlockCount);

    if (newBlockCount == blockCount)
        return;

    // The rest of a chunk that a shorter side ends in is emptied, so that a longer side finds
    // its new blocks empty there too.
    if (newBlockCount < blockCount)
        emptyRestOfChunk (chunks, (size_t) newBlockCount);

    blockCount = newBlockCount;
    const auto n = (size_t) newBlockCount;
    // New chunks start null and new bits false, so the added blocks read as empty without further
    // work.
    resizeExactly (chunks, chunksFor (newBlockCount));
    resizeExactly (dataBits, n);
    resizeExactly (confirmedBits, n);
    resizeExactly (markerBits, n);
    // The extents serve as end positions when bits are filled, so they must not reach past the
    // shortened vectors.
    dataExtent = std::min (dataExtent, newBlockCount);
    markerExtent = std::min (markerExtent, newBlockCount);
    dirty.store (true);
}

// Sets how many chunks to hold ready. Above zero, commitBlock takes new chunks from the spares
// alone and does not allocate; at zero it allocates them itself. Reserving here lets addSpare push
// without allocating.
void SideBlockStatistics::keepSpares (int count)
{
    sparesKept = std::max (count, 0);
    spares.reserve ((size_t) sparesKept);
}

int SideBlockStatistics::getSparesWanted() const noexcept
{
    // Mostly every spare is at hand: an offline render asks before each engine block, so the
    // chunks are only counted once one has been taken.
    if ((int) spares.size() >= sparesKept)
        return 0;

    // No more spares are wanted than there are chunks still to fill: with 4 kept, 2 chunks null
    // and 1 spare at hand, the answer is min (4, 2) - 1 = 1.
    const auto missing = std::count (chunks.begin(), chunks.end(), nullptr);
    return std::max (0, (int) std::min<std::ptrdiff_t> (sparesKept, missing) - (int) spares.size());
}

// A spare goes into use as it is, so it must arrive holding empty records. One that is not wanted
// is freed along with the parameter.
void SideBlockStatistics::addSpare (std::unique_ptr<RecordChunk> spare) noexcept
{
    if (spare != nullptr && getSparesWanted() > 0)
        spares.push_back (std::move (spare));
}

// Finds the chunk of a block within the side, putting one in place if there is none: first a
// spare, then a fresh allocation if that is allowed. Returns null when neither is to be had.
SideBlockStatistics::RecordChunk* SideBlockStatistics::chunkFor (size_t block, bool mayAllocate)
{
    auto& chunk = chunks[block / chunkSize];

    if (chunk == nullptr)
    {
        if (! spares.empty())
        {
            chunk = std::move (spares.back());
            spares.pop_back();
        }
        else if (mayAllocate)
        {
            chunk = std::make_unique<RecordChunk>();
        }
    }

    return chunk.get();
}

const BlockRecord& SideBlockStatistics::getRecord (int64_t index) const noexcept
{
    // The range check comes first, so an index outside the side gives the empty record, as does a
    // block whose chunk is null.
    const auto* chunk = contains (index) ? chunks[(size_t) index / chunkSize].get() : nullptr;
    return chunk != nullptr ? (*chunk)[(size_t) index % chunkSize] : emptyRecord;
}

int SideBlockStatistics::getChunkCount() const noexcept
{
    return (int) (chunks.size() - (size_t) std::count (chunks.begin(), chunks.end(), nullptr));
}

// With a sign of -1 this takes a record out again, so it has to run while the old values are still
// stored.
void SideBlockStatistics::addToSums (const BlockRecord& record, double sign) noexcept
{
    for (size_t i = 0; i < sums.size(); ++i)
        sums[i] += sign * (double) record.values[i];
}

// Stores a block's record and marks it confirmed. Nothing changes if the index is outside the
// side, the record is unsound, or spares are in use and none is left for a missing chunk.
void SideBlockStatistics::commitBlock (int64_t index, const BlockRecord& record)
{
    if (! contains (index) || ! isSound (record))
        return;

    const auto k = (size_t) index;
    auto* chunk = chunkFor (k, sparesKept == 0);

    if (chunk == nullptr)
        return;

    auto& stored = (*chunk)[k % chunkSize];

    // Small changes keep the stored record and do not make the side dirty: a maxMid going from 0.5
    // to 0.5005 is ignored, while 0.502 replaces the whole record, rises included.
    if (! dataBits[k] || recordDifference (stored, record) > rewriteThreshold)
    {
        if (dataBits[k])
        {
            addToSums (stored, -1.0);
            --dataCount;
        }

        stored = record;
        dataBits[k] = true;
        // An extent is the end of a range, one past the last block.
        dataExtent = std::max (dataExtent, (int) index + 1);
        addToSums (record, 1.0);
        ++dataCount;
        dirty.store (true);
    }

    // A block is confirmed even when its stored values were close enough to keep, as when the same
    // audio passes again after clearConfirmed.
    if (! confirmedBits[k])
    {
        confirmedBits[k] = true;
        confirmedFlag.store (true);
        dirty.store (true);
    }
}

void SideBlockStatistics::removeBlock (int64_t index) noexcept
{
    if (! hasData (index))
        return;

    const auto k = (size_t) index;
    // The chunk is there without a check: a data bit is set only once the record's chunk is in
    // place.
    auto& stored = (*chunks[k / chunkSize])[k % chunkSize];
    addToSums (stored, -1.0);
    --dataCount;
    stored = {};
    // The data extent stays where it is, even if this was the last block. It is an upper bound,
    // not an exact end.
    dataBits[k] = false;
    confirmedBits[k] = false;
    dirty.store (true);
}

int SideBlockStatistics::getReach() const noexcept
{
    // Removed blocks do not lower the extent, so walk back from it to the last block that still
    // holds data or a marker.
    for (auto k = getExtent(); k > 0; --k)
        if (dataBits[(size_t) k - 1] || markerBits[(size_t) k - 1])
            return k;

    return 0;
}

BlockRecord SideBlockStatistics::averageRecord() const noexcept
{
    BlockRecord average;

    // Without data the default record is returned, which also avoids dividing by zero.
    if (dataCount > 0)
        for (size_t i = 0; i < sums.size(); ++i)
            average.values[i] = (float) (sums[i] / dataCount);

    return average;
}

// Data comes first, even on a marker block. A marker without data gives a default record, and the
// remaining blocks take the average of the recorded ones.
BlockRecord SideBlockStatistics::recordOrAverage (int64_t index) const noexcept
{
    if (hasData (index))
        return getRecord (index);

    if (isMarker (index))
        return {};

    return averageRecord();
}

std::vector<uint8_t> SideBlockStatistics::saveToFloats() const
{
    std::vector<uint8_t> bytes ((size_t) blockCount * bytesPerBlock);
    writeFloats (0, blockCount, bytes.data());
    return bytes;
}

// Writes a range of blocks, so that a side can be saved in pieces. The destination receives block
// first at its start and needs bytesPerBlock for each block written; blocks past the side's end
// are left out. Confirmed and marker bits are not saved.
void SideBlockStatistics::writeFloats (int first, int count, uint8_t* destination) const noexcept
{
    for (int j = first; j < first + count && j < blockCount; ++j)
    {
        const bool data = dataBits[(size_t) j];
        const auto& record = getRecord (j);

        for (size_t i = 0; i < BlockRecord::numFields; ++i)
            writeLittleEndianFloat (data ? record.values[i] : noDataValue, destination + i * sizeof (float));

        destination += bytesPerBlock;
    }
}

void SideBlockStatistics::loadFromFloats (const void* data, size_t numBytes)
{
    // Has to run before the chunks go, as it resets the bits by the old extent. Markers survive a
    // load.
    clear();

    // Only what the saved form holds keeps a chunk.
    for (auto& chunk : chunks)
        chunk.reset();

    const LittleEndianFloats floats (data, numBytes);
    const auto groups = std::min (floats.size() / BlockRecord::numFields, (size_t) blockCount);

    for (size_t j = 0; j < groups; ++j)
    {
        BlockRecord record;
        bool allNoData = true;

        for (size_t i = 0; i < BlockRecord::numFields; ++i)
        {
            record.values[i] = floats[j * BlockRecord::numFields + i];
            allNoData = allNoData && record.values[i] == noDataValue;
        }

        // A skipped group leaves its block empty, and its chunk is not allocated on its account.
        if (allNoData || ! isSound (record))
            continue;

        if (chunks[j / chunkSize] == nullptr)
            chunks[j / chunkSize] = std::make_unique<RecordChunk>();

        (*chunks[j / chunkSize])[j % chunkSize] = record;
        dataBits[j] = true;
        // The index only rises here, so the newest block is also the furthest.
        dataExtent = (int) j + 1;
        addToSums (record, 1.0);
        ++dataCount;
    }

    // Confirmed bits lie among the data bits, which clear emptied.
    std::copy (dataBits.begin(), dataBits.begin() + dataExtent, confirmedBits.begin());
    confirmedFlag.store (true);
    dirty.store (true);
}

// Copies records and all three kinds of bits one chunk at a time. Sums, count and flags are left
// alone, so that a long copy can be split over several calls and completed with copyTotals.
void SideBlockStatistics::copyBlocks (const SideBlockStatistics& source, int first, int count)
{
    // The end is worked out before first is clamped, so a negative start shortens the range: first
    // = -2 with count = 5 copies blocks 0 to 2.
    const int end = std::min ({ first + count, blockCount, source.blockCount });
    first = std::max (first, 0);

    for (int j = first; j < end;)
    {
        const auto c = (size_t) j / chunkSize;
        const auto chunkStart = (int) (c * chunkSize);
        const int chunkEnd = std::min (end, chunkStart + blocksPerChunk);
        const auto* from = source.chunks[c].get();
        auto& to = chunks[c];

        if (from != nullptr)
        {
            if (to == nullptr)
                to = std::make_unique<RecordChunk>();

            std::copy (from->begin() + (j - chunkStart), from->begin() + (chunkEnd - chunkStart), to->begin() + (j - chunkStart));
        }
        else if (to != nullptr)
        {
            // A chunk the range covers entirely is freed instead of emptied. The side's last chunk
            // may be partial: with chunks of 100 and 250 blocks, the range 200 to 249 is all of
            // chunk 2.
            if (j == chunkStart && chunkEnd == std::min (blockCount, chunkStart + blocksPerChunk))
                to.reset();
            else
                std::fill (to->begin() + (j - chunkStart), to->begin() + (chunkEnd - chunkStart), BlockRecord {});
        }

        for (; j < chunkEnd; ++j)
        {
            const auto k = (size_t) j;
            dataBits[k] = source.dataBits[k];
            confirmedBits[k] = source.confirmedBits[k];
            markerBits[k] = source.markerBits[k];
        }
    }

    // The extents can only grow here, as blocks outside the copied range may still be set;
    // copyTotals later replaces them with the source's.
    dataExtent = std::max (dataExtent, std::min (end, source.dataExtent));
    markerExtent = std::max (markerExtent, std::min (end, source.markerExtent));
}

// Empties data and markers from a block to the end while the side keeps its length. The chunk that
// first falls inside is cleared in part, and the later ones are freed. Sums, count and flags stay
// as they are.
void SideBlockStatistics::dropFrom (int first) noexcept
{
    first = std::clamp (first, 0, blockCount);
    emptyRestOfChunk (chunks, (size_t) first);

    for (auto c = chunksFor (first); c < chunks.size(); ++c)
        chunks[c].reset();

    // The bits are cleared up to the old extents, so this must precede lowering them.
    fillBits (dataBits, first, dataExtent, false);
    fillBits (confirmedBits, first, dataExtent, false);
    fillBits (markerBits, first, markerExtent, false);
    dataExtent = std::min (dataExtent, first);
    markerExtent = std::min (markerExtent, first);
}

// Takes over the sums, count, extents and flags without looking at the records, so they fit only
// once the source's blocks have been copied. The extents are clamped because the source may be the
// longer side.
void SideBlockStatistics::copyTotals (const SideBlockStatistics& source) noexcept
{
    sums = source.sums;
    dataCount = source.dataCount;
    dataExtent = std::min (source.dataExtent, blockCount);
    markerExtent = std::min (source.markerExtent, blockCount);
    dirty.store (source.dirty.load());
    confirmedFlag.store (source.confirmedFlag.load());
}

void SideBlockStatistics::clearMarkers() noexcept
{
    fillBits (markerBits, 0, markerExtent, false);
    markerExtent = 0;
}

// Both ends are included and may lie outside the side: -3 to 2 marks blocks 0, 1 and 2 and raises
// the extent to at least 3.
void SideBlockStatistics::markBlocks (int64_t first, int64_t last) noexcept
{
    // Comparing before adding 1 keeps the largest int64_t from overflowing.
    const auto end = last < blockCount ? last + 1 : (int64_t) blockCount;

    for (auto j = std::max<int64_t> (first, 0); j < end; ++j)
        markerBits[(size_t) j] = true;

    // A range that misses the side altogether must not move the extent.
    if (end > std::max<int64_t> (first, 0))
        markerExtent = std::max (markerExtent, (int) end);
}

// Records and data bits stay; commitBlock confirms blocks anew as they are recorded again.
void SideBlockStatistics::clearConfirmed() noexcept
{
    fillBits (confirmedBits, 0, dataExtent, false);
    confirmedFlag.store (false);
}
