#include "dsp/disc/SideBlockStatistics.h"

#include "dsp/core/LittleEndianFloats.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace
{
// A block is rewritten only when an extreme moved by more than this (2^-10).
constexpr double rewriteThreshold = 0.0009765625;

constexpr float noDataValue = -1.0f;
constexpr size_t bytesPerBlock = BlockRecord::numFields * sizeof (float);

template <typename Vector>
void resizeExactly (Vector& v, size_t size)
{
    if (size > v.capacity())
        v.reserve (size);

    v.resize (size);
}

bool isFinite (const BlockRecord& r) noexcept
{
    return std::all_of (r.values.begin(), r.values.end(), [] (float v)
                        { return std::isfinite (v); });
}
} // namespace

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
        records = other.records;
        dataBits = other.dataBits;
        confirmedBits = other.confirmedBits;
        markerBits = other.markerBits;
        blockCount = other.blockCount;
        copyTotals (other);
    }

    return *this;
}

int SideBlockStatistics::blockCountFor (int64_t startSample, int64_t endSample, double rate) noexcept
{
    if (endSample <= startSample || ! (rate > 0.0))
        return 0;

    const double blocks = std::ceil ((double) (endSample - startSample) / rate * blocksPerSecond);
    return blocks < (double) maxBlockCount ? (int) blocks : maxBlockCount;
}

void SideBlockStatistics::clear() noexcept
{
    std::fill (records.begin(), records.end(), BlockRecord {});
    std::fill (dataBits.begin(), dataBits.end(), false);
    std::fill (confirmedBits.begin(), confirmedBits.end(), false);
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

    blockCount = newBlockCount;
    const auto n = (size_t) newBlockCount;
    resizeExactly (records, n);
    resizeExactly (dataBits, n);
    resizeExactly (confirmedBits, n);
    resizeExactly (markerBits, n);
    dirty.store (true);
}

void SideBlockStatistics::addToSums (const BlockRecord& record, double sign) noexcept
{
    for (size_t i = 0; i < sums.size(); ++i)
        sums[i] += sign * (double) record.values[i];
}

void SideBlockStatistics::commitBlock (int64_t index, const BlockRecord& record) noexcept
{
    if (! contains (index) || ! isFinite (record))
        return;

    const auto k = (size_t) index;

    if (! dataBits[k] || recordDifference (records[k], record) > rewriteThreshold)
    {
        if (dataBits[k])
        {
            addToSums (records[k], -1.0);
            --dataCount;
        }

        records[k] = record;
        dataBits[k] = true;
        addToSums (record, 1.0);
        ++dataCount;
        dirty.store (true);
    }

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
    addToSums (records[k], -1.0);
    --dataCount;
    records[k] = {};
    dataBits[k] = false;
    confirmedBits[k] = false;
    dirty.store (true);
}

int SideBlockStatistics::getReach() const noexcept
{
    for (auto k = blockCount; k > 0; --k)
        if (dataBits[(size_t) k - 1] || markerBits[(size_t) k - 1])
            return k;

    return 0;
}

BlockRecord SideBlockStatistics::averageRecord() const noexcept
{
    BlockRecord average;

    if (dataCount > 0)
        for (size_t i = 0; i < sums.size(); ++i)
            average.values[i] = (float) (sums[i] / dataCount);

    return average;
}

BlockRecord SideBlockStatistics::recordOrAverage (int64_t index) const noexcept
{
    if (hasData (index))
        return records[(size_t) index];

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

void SideBlockStatistics::writeFloats (int first, int count, uint8_t* destination) const noexcept
{
    for (int j = first; j < first + count && j < blockCount; ++j)
    {
        const bool data = dataBits[(size_t) j];

        for (size_t i = 0; i < BlockRecord::numFields; ++i)
            writeLittleEndianFloat (data ? records[(size_t) j].values[i] : noDataValue, destination + i * sizeof (float));

        destination += bytesPerBlock;
    }
}

void SideBlockStatistics::loadFromFloats (const void* data, size_t numBytes) noexcept
{
    clear();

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

        if (allNoData || ! isFinite (record))
            continue;

        records[j] = record;
        dataBits[j] = true;
        addToSums (record, 1.0);
        ++dataCount;
    }

    confirmedBits = dataBits;
    confirmedFlag.store (true);
    dirty.store (true);
}

void SideBlockStatistics::copyBlocks (const SideBlockStatistics& source, int first, int count) noexcept
{
    const int end = std::min ({ first + count, blockCount, source.blockCount });

    for (int j = std::max (first, 0); j < end; ++j)
    {
        const auto k = (size_t) j;
        records[k] = source.records[k];
        dataBits[k] = source.dataBits[k];
        confirmedBits[k] = source.confirmedBits[k];
        markerBits[k] = source.markerBits[k];
    }
}

void SideBlockStatistics::copyTotals (const SideBlockStatistics& source) noexcept
{
    sums = source.sums;
    dataCount = source.dataCount;
    dirty.store (source.dirty.load());
    confirmedFlag.store (source.confirmedFlag.load());
}

void SideBlockStatistics::clearMarkers() noexcept
{
    std::fill (markerBits.begin(), markerBits.end(), false);
}

void SideBlockStatistics::markBlocks (int64_t first, int64_t last) noexcept
{
    for (auto j = std::max<int64_t> (first, 0); j <= last && j < blockCount; ++j)
        markerBits[(size_t) j] = true;
}

void SideBlockStatistics::clearConfirmed() noexcept
{
    std::fill (confirmedBits.begin(), confirmedBits.end(), false);
    confirmedFlag.store (false);
}
