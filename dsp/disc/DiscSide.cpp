#include "dsp/disc/DiscSide.h"

#include "dsp/core/MathConstants.h"
#include "dsp/core/MemoryCommit.h"
#include "dsp/filters/BiquadLanes.h"
#include "dsp/filters/RiaaDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
// Whole-side copies take the side lock for one chunk of records at a time: the commits the
// audio thread hands over meanwhile are made at the next chunk.
constexpr int copyChunkBlocks = SideBlockStatistics::blocksPerChunk;

// The audio thread takes a spare chunk each time it reaches a part of the side that has none:
// every 21 s of play, and after a jump. The refresh thread refills them five times a second.
constexpr int spareChunks = 4;

// A side whose block count keeps changing under a chunked copy is copied whole after this.
constexpr int chunkedCopyAttempts = 3;

// A seek into a side without a model steps in by this fraction of the band per revolution.
constexpr double syntheticPitchFraction = 0.001;

constexpr size_t blockRecordBytes = BlockRecord::numFields * sizeof (float);

size_t collectorFramesFor (double rate) noexcept
{
    return (size_t) std::ceil (rate / SideBlockStatistics::blocksPerSecond) + 1;
}
} // namespace

DiscSide::DiscSide()
{
    for (auto& model : models)
        model = std::make_shared<CoarsePlacementModel>();

    statistics.keepSpares (spareChunks);
}

DiscSide::~DiscSide() = default;

//==============================================================================
double DiscSide::configure (int64_t newStart, int64_t newEnd, double newRpm, double newRatio, double newRate)
{
    const double previousRatio = ratio;

    if (newStart == startSample && newRpm == rpm && newRate == sampleRate)
    {
        if (newEnd != endSample)
        {
            const int n = SideBlockStatistics::blockCountFor (newStart, newEnd, newRate);

            {
                const auto lock = lockSide();

                for (int k = n; k < statistics.getBlockCount(); ++k)
                    statistics.removeBlock (k);

                statistics.resize (n);
                applyMarkerBits();
                statistics.setDirty();
                endSample = newEnd;
            }

            replenishSpares();
        }
    }
    else
    {
        if (newRate != sampleRate)
        {
            if (newRate > 0.0)
                designRiaaSection (sideFilter, RiaaKind::recordingInAmplitude, newRate, 0.0);
            else
                sideFilter.setCoefficients (BiquadCoefficients::identity());
        }

        bool resized = false;

        {
            const auto lock = lockSide();
            startSample = newStart;
            endSample = newEnd;
            rpm = newRpm;
            sampleRate = newRate;
            samplesPerRevolution = secondsPerMinute / newRpm * newRate;
            samplesPerBlock = newRate / SideBlockStatistics::blocksPerSecond;

            const int n = SideBlockStatistics::blockCountFor (newStart, newEnd, newRate);

            // Statistics count from the side's start: a move that keeps the length keeps them.
            if (n != statistics.getBlockCount())
            {
                statistics.resize (n);
                statistics.clear();
                applyMarkerBits();
                resized = true;
            }

            statistics.setDirty();
        }

        // A speed change may come on the audio thread: only a new length allocates.
        if (resized)
            replenishSpares();

        // Grows only, within the room reserve made for the rates the audio thread may reach.
        const auto collectorFrames = collectorFramesFor (newRate);

        if (collected.size() < collectorFrames)
        {
            collected.reserve (collectorFrames);
            collected.resize (collectorFrames);
        }

        restartBlockRange();
    }

    if (newRatio != ratio)
    {
        const auto lock = lockSide();
        ratio = newRatio;
        statistics.setDirty();
    }

    return previousRatio;
}

void DiscSide::reserve (double maxRate)
{
    collected.reserve (collectorFramesFor (maxRate));
    commitCapacity (collected);
    replenishSpares();
}

void DiscSide::replenishSpares() noexcept
{
    int wanted = 0;

    {
        const auto lock = lockSide();
        wanted = statistics.getSparesWanted();
    }

    try
    {
        // Allocated and zeroed (its pages touched) outside the lock.
        for (; wanted > 0; --wanted)
        {
            auto spare = std::make_unique<SideBlockStatistics::RecordChunk>();
            const auto lock = lockSide();
            statistics.addSpare (std::move (spare));
        }
    }
    catch (const std::bad_alloc&)
    {
        // Without spares the audio thread leaves new parts of the side unanalysed.
    }
}

void DiscSide::setSampleRate (double newRate)
{
    auto start = startSample, end = endSample;

    if (sampleRate > 0.0)
    {
        const auto rerate = [this, newRate] (int64_t sample)
        { return (int64_t) std::floor ((double) sample / sampleRate * newRate); };

        start = rerate (start);
        end = rerate (end);
    }

    configure (start, end, rpm, ratio, newRate);
}

//==============================================================================
void DiscSide::setCutParameters (const SideCutParameters& newParameters)
{
    if (newParameters.rpm != rpm)
        configure (startSample, endSample, newParameters.rpm, newParameters.ratio, sampleRate);

    if (cutParametersSet && newParameters == cut)
        return;

    const bool markerLengthChanged = newParameters.markerLengthSeconds != cut.markerLengthSeconds;

    {
        const auto lock = lockSide();
        cut = newParameters;
        cutParametersSet = true;
    }

    if (markerLengthChanged)
        setMarkers (markers, true);

    statistics.setDirty();
}

void DiscSide::setMarkers (const MarkerSet& newMarkers, bool force)
{
    if (! force && newMarkers == markers)
        return;

    if (&newMarkers != &markers)
        markers = newMarkers;

    const auto lock = lockSide();
    applyMarkerBits();
    statistics.setDirty();
}

void DiscSide::applyMarkerBits()
{
    statistics.clearMarkers();
    const double blocks = (double) statistics.getBlockCount();

    for (const double t : markers)
    {
        // Markers before the start, or past the end, cover no block.
        if (! (t >= 0.0) || ! (t * SideBlockStatistics::blocksPerSecond < blocks))
            continue;

        const double first = std::floor (t * SideBlockStatistics::blocksPerSecond);
        const double last = std::floor ((t + cut.markerLengthSeconds) * SideBlockStatistics::blocksPerSecond);
        statistics.markBlocks ((int64_t) first, (int64_t) (last >= first ? std::min (last, blocks) : first));
    }
}

bool DiscSide::isMarkerBlock (int64_t blockIndex) const noexcept
{
    return statistics.isMarker (blockIndex);
}

//==============================================================================
void DiscSide::clearStatistics()
{
    const auto lock = lockSide();
    statistics.clear();
}

void DiscSide::clearConfirmedMarks()
{
    if (! statistics.isConfirmedFlagSet())
        return;

    const auto lock = lockSide();
    statistics.clearConfirmed();
    statistics.setDirty();
}

namespace
{
/** Reads a side in chunks of the side lock (lock () takes it), from its first block up to
    blocksToRead (first look), which runs under the lock before each chunk and is told whether
    it is an attempt's first. prepare (block count, blocks to read) runs without the lock and
    may allocate; chunk (first, count), onChunk (blocks read so far, when given) and finish
    (blocks read) run under it. Returns false when the block count kept changing between
    chunks. A chunk may allocate the copy's room for one chunk of records, the first time the
    copy meets it: as long as copying the chunk itself. */
template <typename Lock, typename Size, typename Prepare, typename Chunk, typename Finish>
bool readInChunks (Lock&& lock,
                   const SideBlockStatistics& source,
                   Size&& blocksToRead,
                   Prepare&& prepare,
                   Chunk&& chunk,
                   Finish&& finish,
                   const std::function<void (int)>& onChunk = {})
{
    for (int attempt = 0; attempt < chunkedCopyAttempts; ++attempt)
    {
        int n = 0, toRead = 0;

        {
            const auto hold = lock();
            n = source.getBlockCount();
            toRead = blocksToRead (true);
        }

        prepare (n, toRead);

        for (int first = 0;; first += copyChunkBlocks)
        {
            const auto hold = lock();

            if (source.getBlockCount() != n)
                break;

            const int end = std::min (blocksToRead (false), n);

            if (first >= end)
            {
                finish (first);
                return true;
            }

            chunk (first, std::min (copyChunkBlocks, end - first));

            if (onChunk)
                onChunk (std::min (first + copyChunkBlocks, n));
        }
    }

    return false;
}

int roundUpToChunk (int blocks) noexcept
{
    return (int) (((int64_t) blocks + copyChunkBlocks - 1) / copyChunkBlocks * copyChunkBlocks);
}

/** Blocks of a saved form that keeps no more than unplayedKept + 1 blocks after the last that
    may hold data. */
int blocksToSave (const SideBlockStatistics& statistics, int unplayedKept) noexcept
{
    const auto limit = (int64_t) statistics.getDataExtent() + std::max (unplayedKept, 0) + 1;
    return (int) std::min<int64_t> (statistics.getBlockCount(), limit);
}
} // namespace

void DiscSide::copyStatisticsInto (SideBlockStatistics& destination, const std::function<void (int)>& onChunkCopied) const
{
    // Nothing past the extent holds data or a marker: the copy ends there.
    const bool copied = readInChunks (
        [this]
        { return lockSide(); },
        statistics,
        [&] (bool)
        { return roundUpToChunk (statistics.getExtent()); },
        [&] (int n, int)
        { destination.resize (n); },
        [&] (int first, int count)
        { destination.copyBlocks (statistics, first, count); },
        [&] (int blocksRead)
        {
            destination.dropFrom (blocksRead);
            destination.copyTotals (statistics);
        },
        onChunkCopied);

    if (! copied)
    {
        const auto lock = lockSide();
        destination = statistics;
    }
}

std::vector<uint8_t> DiscSide::saveStatistics (int unplayedBlocksKept) const
{
    std::vector<uint8_t> bytes;
    int toSave = 0;

    const bool copied = readInChunks (
        [this]
        { return lockSide(); },
        statistics,
        [&] (bool firstLook)
        {
            // Fixed by an attempt's first look: the bytes are sized for it.
            if (firstLook)
                toSave = blocksToSave (statistics, unplayedBlocksKept);

            return toSave;
        },
        [&] (int, int blocks)
        { bytes.assign ((size_t) blocks * blockRecordBytes, 0); },
        [&] (int first, int count)
        { statistics.writeFloats (first, count, bytes.data() + (size_t) first * blockRecordBytes); },
        [] (int) {});

    if (! copied)
    {
        const auto lock = lockSide();
        const auto blocks = blocksToSave (statistics, unplayedBlocksKept);
        bytes.assign ((size_t) blocks * blockRecordBytes, 0);
        statistics.writeFloats (0, blocks, bytes.data());
    }

    return bytes;
}

void DiscSide::loadStatistics (const void* data, size_t numBytes)
{
    {
        const auto lock = lockSide();
        statistics.loadFromFloats (data, numBytes);
    }

    replenishSpares();
}

void DiscSide::commitCollectedInto (SideBlockStatistics& other) const
{
    const auto lock = lockSide();

    for (int i = 0; i < statistics.getDataExtent(); ++i)
        if (statistics.hasData (i))
            other.commitBlock (i, statistics.getRecord (i));
}

DiscSide::Spares DiscSide::makeSpares()
{
    Spares spares;

    for (int i = 0; i < spareChunks; ++i)
        spares.push_back (std::make_unique<SideBlockStatistics::RecordChunk>());

    return spares;
}

void DiscSide::adoptStatistics (SideBlockStatistics& loaded, Spares* spares)
{
    {
        const auto lock = lockSide();
        statistics.swapRecords (loaded);
        applyMarkerBits();

        // Room for them was reserved when the side began to keep spares.
        for (; spares != nullptr && ! spares->empty() && statistics.getSparesWanted() > 0; spares->pop_back())
            statistics.addSpare (std::move (spares->back()));
    }

    replenishSpares();
}

//==============================================================================
StereoFrame DiscSide::filterFrame (double left, double right) noexcept
{
    return sideFilter.tick ({ (left + right) * 0.5, (left - right) * 0.5 });
}

void DiscSide::filterFrames (const StereoFrame* frames, StereoFrame* filtered, int count) noexcept
{
    // (mid, side) and the filter in one pass, two frames at a time, the filter's state in
    // registers.
    BiquadLanes<DoubleLanes2> filter;
    load (filter, sideFilter);
    tickEach<DoubleLanes2> (
        filter, count, [frames](int f) __attribute__ ((always_inline)) { return DoubleLanes2 { (frames[f].left + frames[f].right) * 0.5, (frames[f].left - frames[f].right) * 0.5 }; }, [filtered](int f, DoubleLanes2 y) __attribute__ ((always_inline)) { filtered[f] = { y[0], y[1] }; });
    store (filter, sideFilter);
}

void DiscSide::filterAndCollect (double left, double right, int64_t sampleIndex) noexcept
{
    const auto filtered = filterFrame (left, right);

    if (sampleIndex >= startSample)
        collectFrame (filtered, sampleIndex);
}

void DiscSide::collectFrame (StereoFrame filtered, int64_t sampleIndex) noexcept
{
    const double c = samplesPerBlock;
    const int64_t a = sampleIndex - startSample;

    if (sampleIndex >= endSample || a < 0 || ! (c > 0.0))
        return;

    if (a < collectFirst || a >= collectEnd)
    {
        // A jump: collect from the block that starts here, or else from the next one.
        const double k = std::floor ((double) a / c);

        if ((double) a == std::floor (k * c))
        {
            collectFirst = (int64_t) std::floor (k * c);
            collectEnd = (int64_t) std::ceil ((k + 1.0) * c);
        }
        else
        {
            collectFirst = (int64_t) std::floor ((k + 1.0) * c);
            collectEnd = (int64_t) std::ceil ((k + 2.0) * c);
        }

        collectedCount = 0;
    }

    if (a - collectFirst == collectedCount && (size_t) collectedCount < collected.size())
        collected[(size_t) collectedCount++] = filtered;

    if (collectedCount == collectEnd - collectFirst)
    {
        accumulateBlock ((int64_t) std::floor ((double) a / c));

        const double f = std::floor ((double) (a + 1) / c);
        collectFirst = (int64_t) std::ceil (f * c);
        collectEnd = (int64_t) std::ceil ((f + 1.0) * c);
        collectedCount = 0;
    }
}

void DiscSide::collectFrames (const StereoFrame* filtered, int64_t firstSampleIndex, int count) noexcept
{
    for (int i = 0; i < count;)
    {
        const int64_t sampleIndex = firstSampleIndex + i;
        const int64_t a = sampleIndex - startSample;

        // A run lies inside the range and continues the block being collected: collectFrame
        // would append each frame and could complete the block at the run's last one alone.
        if (a >= collectFirst && a < collectEnd && a - collectFirst == collectedCount && sampleIndex < endSample && a >= 0 && samplesPerBlock > 0.0)
        {
            const auto room = (int64_t) collected.size() - collectedCount;
            const auto run = (int) std::min ({ (int64_t) (count - i), collectEnd - a, endSample - sampleIndex, room });

            if (run > 1)
            {
                std::copy (filtered + i, filtered + i + run - 1, collected.begin() + collectedCount);
                collectedCount += run - 1;
                i += run - 1;
                continue;
            }
        }

        collectFrame (filtered[i], sampleIndex);
        ++i;
    }
}

void DiscSide::accumulateBlock (int64_t blockIndex) noexcept
{
    BlockRecord record;
    reduceBlock (record, collected.data(), (size_t) collectedCount, sampleRate);

    // Held by another thread (a copy, mostly), the lock's next taking commits the record: the
    // block waits for nothing, unless the hand-over is full.
    std::unique_lock<PriorityInheritingMutex> lock (sideLock, std::try_to_lock);

    if (! lock.owns_lock())
    {
        if (handOver (blockIndex, record))
            return;

        lock.lock();
    }

    commitHandedOver();
    statistics.commitBlock (blockIndex, record);
}

std::unique_lock<PriorityInheritingMutex> DiscSide::lockSide() const
{
    std::unique_lock<PriorityInheritingMutex> lock (sideLock);
    commitHandedOver();
    return lock;
}

bool DiscSide::handOver (int64_t blockIndex, const BlockRecord& record) noexcept
{
    static_assert ((handOverCapacity & (handOverCapacity - 1)) == 0);

    const auto written = handedOverWritten.load (std::memory_order_relaxed);

    if (written - handedOverCommitted.load (std::memory_order_acquire) >= handOverCapacity)
        return false;

    handedOver[written % handOverCapacity] = { blockIndex, record };
    handedOverWritten.store (written + 1, std::memory_order_release);
    return true;
}

void DiscSide::commitHandedOver() const noexcept
{
    auto committed = handedOverCommitted.load (std::memory_order_relaxed);
    const auto written = handedOverWritten.load (std::memory_order_acquire);

    // Only the holder of the side lock gets here: one reader at a time.
    for (; committed != written; ++committed)
    {
        const auto& commit = handedOver[committed % handOverCapacity];
        statistics.commitBlock (commit.blockIndex, commit.record);
    }

    handedOverCommitted.store (committed, std::memory_order_release);
}

void DiscSide::resetCollector() noexcept
{
    sideFilter.reset();
    restartBlockRange();
}

void DiscSide::restartBlockRange() noexcept
{
    collectFirst = 0;
    collectEnd = (int64_t) std::ceil (samplesPerBlock);
    collectedCount = 0;
}

//==============================================================================
SideLayout DiscSide::getLayout() const
{
    const auto lock = lockSide();
    return { cut, cutParametersSet, rpm, ratio };
}

int DiscSide::chooseBuildSlot (int reader, int published) noexcept
{
    if (reader != 0 && published != 0)
        return 0;

    return reader == 1 || published == 1 ? 2 : 1;
}

void DiscSide::refreshModel()
{
    const std::lock_guard<std::mutex> build (buildLock);
    replenishSpares();

    if (refreshHold.load())
        return;

    // Taken before the snapshot: content replaced before the flag was set is in it.
    const bool replaced = replacedModelExpected.exchange (false);

    if (! statistics.exchangeDirty())
    {
        // The model published already is the one of the new content.
        if (replaced)
            replacedModelPublished.store (true);

        return;
    }

    copyStatisticsInto (snapshot);

    if (snapshot.getBlockCount() == 0)
    {
        if (replaced)
            replacedModelExpected.store (true);

        return;
    }

    const auto layout = getLayout();
    int slot = 0;

    {
        const std::lock_guard<std::mutex> lock (modelLock);
        slot = chooseBuildSlot (readerIndex, publishedIndex);
    }

    // Someone still holds the model of this slot: it stays as it is, and the slot gets a new
    // one. Only a build hands out new references to an unpublished slot, and builds take
    // turns, so the count cannot rise while the slot is rebuilt.
    auto& model = models[(size_t) slot];

    if (model.use_count() > 1)
        model = std::make_shared<CoarsePlacementModel>();

    model->build (layout, snapshot);

    {
        const std::lock_guard<std::mutex> lock (modelLock);
        publishedIndex = slot;
    }

    if (replaced)
        replacedModelPublished.store (true);
}

std::shared_ptr<const CoarsePlacementModel> DiscSide::acquireModel()
{
    const std::lock_guard<std::mutex> lock (modelLock);
    readerIndex = publishedIndex;
    return publishedIndex >= 0 ? models[(size_t) publishedIndex] : nullptr;
}

void DiscSide::copyModelBlocks (int64_t firstBlock, CoarseBlock* destination, size_t count)
{
    const std::lock_guard<std::mutex> lock (modelLock);
    const int index = readerIndex >= 0 ? readerIndex : publishedIndex;

    if (index >= 0)
    {
        // A model laid out before the disc size changed holds the same groove from another
        // outer radius: moved there, it is what the next rebuild lays out.
        const auto& model = *models[(size_t) index];
        const double shift = cut.outerRadius - model.getOuterRadius();

        for (size_t j = 0; j < count; ++j)
        {
            destination[j] = model.blockAt (firstBlock + (int64_t) j, cut.restWidth, cut.land, model.getOuterRadius());
            destination[j].radius += shift;
        }

        return;
    }

    const double bpr = CoarsePlacementModel::blocksPerRevolution (rpm);
    const double band = cut.outerRadius - cut.innerRadius;

    for (size_t j = 0; j < count; ++j)
    {
        CoarseBlock b;
        b.halfWidth = -cut.restWidth / 2.0;
        b.radius = cut.outerRadius - (double) (firstBlock + (int64_t) j) / bpr * syntheticPitchFraction * band;
        destination[j] = b;
    }
}

CoarseBlock DiscSide::modelBlockAt (int64_t blockIndex)
{
    CoarseBlock block;
    copyModelBlocks (blockIndex, &block, 1);
    return block;
}

void DiscSide::buildModelInto (CoarsePlacementModel& model) const
{
    SideBlockStatistics copy;
    copyStatisticsInto (copy);
    model.build (getLayout(), copy);
}

int DiscSide::getPublishedModelIndex() const
{
    const std::lock_guard<std::mutex> lock (modelLock);
    return publishedIndex;
}

int DiscSide::getReaderModelIndex() const
{
    const std::lock_guard<std::mutex> lock (modelLock);
    return readerIndex;
}
