#pragma once

#include "dsp/core/PriorityInheritingMutex.h"
#include "dsp/core/StereoFrame.h"
#include "dsp/disc/CoarsePlacementModel.h"
#include "dsp/disc/MarkerSet.h"
#include "dsp/disc/SideBlockStatistics.h"
#include "dsp/disc/SideCutParameters.h"
#include "dsp/filters/Biquad.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

/** One side of the disc: a span of the host's timeline cut at one speed, with its cut
    parameters, its track markers, the block statistics collected while the host plays through
    it, and the coarse placement models built from them.

    Positions are lathe-rate samples (signed); blocks are 1/195 s counted from the start.

    Threads: collecting runs on the audio thread, which does not wait for the side lock: it
    commits a record when the lock is free, and otherwise hands it over to the lock's holder
    (the refresh thread or the state writer, copying the statistics in bounded chunks), which
    commits it at its next chunk; every holder of the side lock first commits what was handed
    over. Only a full hand-over (seconds of play) makes the audio thread wait for the lock. Everything else (configure, parameters, markers, loading) runs where the processor
    changes sides, never while a block is processed: the audio thread reads the marker bits
    without the lock.
    Models are published by triple buffering under the model lock, which is only ever held for
    a few stores or one seek's worth of blocks; a build holds a lock of its own, which nothing
    on the audio thread takes.
*/
class DiscSide
{
public:
    DiscSide();
    ~DiscSide();

    DiscSide (const DiscSide&) = delete;
    DiscSide& operator= (const DiscSide&) = delete;

    //==============================================================================
    /** Sets span, speed, look-ahead ratio and rate. A change of the end alone keeps the
        statistics of the blocks that remain; a change that keeps the block count keeps them
        all. Returns the previous ratio. */
    double configure (int64_t newStart, int64_t newEnd, double newRpm, double newRatio, double newRate);

    /** Re-rates the span to a new rate; a side that never had a rate keeps its span at 0. */
    void setSampleRate (double newRate);

    /** Makes a later change to any rate up to this one allocation-free. Allocates. */
    void reserve (double maxRate);

    /** Refills the spare record chunks that the audio thread takes as it reaches new parts of
        the side. Allocates, outside the side lock, only what was taken. */
    void replenishSpares() noexcept;

    std::pair<int64_t, int64_t> getRange() const noexcept { return { startSample, endSample }; }
    double getSampleRate() const noexcept { return sampleRate; }
    double getRpm() const noexcept { return rpm; }
    double getRatio() const noexcept { return ratio; }
    double getSamplesPerRevolution() const noexcept { return samplesPerRevolution; }
    double getSamplesPerBlock() const noexcept { return samplesPerBlock; }
    int getBlockCount() const noexcept { return statistics.getBlockCount(); }

    /** Commits every block with data into other statistics of the same count, as if collected
        over them; takes the side lock. */
    void commitCollectedInto (SideBlockStatistics& other) const;

    //==============================================================================
    /** Stores the cut parameters; a new speed reconfigures the span, a new marker length
        marks the blocks again, and any change marks the side for a new model. */
    void setCutParameters (const SideCutParameters& newParameters);
    const SideCutParameters& getCutParameters() const noexcept { return cut; }
    bool areCutParametersSet() const noexcept { return cutParametersSet; }

    /** Replaces the markers (unless equal and not forced) and marks the blocks each one
        covers, from its time to its time plus the marker length. */
    void setMarkers (const MarkerSet& newMarkers, bool force);
    const MarkerSet& getMarkers() const noexcept { return markers; }

    /** Audio thread, without the side lock: the marker bits change only where no block is
        processed, and copies only read them. */
    bool isMarkerBlock (int64_t blockIndex) const noexcept;

    //==============================================================================
    void clearStatistics();

    /** Clears the confirmed marks, when there are any, so that blocks collected before a
        pre-processor change show as unconfirmed until they are played again. */
    void clearConfirmedMarks();

    /** The statistics in their saved form, copied in bounded chunks. When more than
        unplayedBlocksKept blocks without data end the side, only unplayedBlocksKept + 1 of
        them are written: a caller that leaves out such a run saves the same bytes as from the
        whole side, without writing out hours that were never played. */
    std::vector<uint8_t> saveStatistics (int unplayedBlocksKept = SideBlockStatistics::maxBlockCount) const;

    /** Replaces the statistics with a saved form (see SideBlockStatistics::loadFromFloats). */
    void loadStatistics (const void* data, size_t numBytes);

    /** Zeroed record chunks made ahead, where allocating is fine, for a side to take as its
        spares when it adopts statistics. */
    using Spares = std::vector<std::unique_ptr<SideBlockStatistics::RecordChunk>>;

    /** As many spares as a side keeps. Allocates. */
    static Spares makeSpares();

    /** Replaces the statistics with ones loaded elsewhere, under the side lock for a swap
        only; the side's markers are marked on them. What the side held goes to loaded, to be
        let go outside the caller's locks. Give them the block count the side will have. The
        spares the new records want come from spares when given (what is left stays there),
        else they are allocated here. */
    void adoptStatistics (SideBlockStatistics& loaded, Spares* spares = nullptr);

    /** A copy of the statistics, taken in bounded chunks under the side lock, up to the
        extent: past it the copy holds no data and no marker, as the side does.
        onChunkCopied, when given, runs after each chunk on the copying thread, the side lock
        still held: tests stop a copy there. */
    void copyStatisticsInto (SideBlockStatistics& destination,
                             const std::function<void (int blocksCopied)>& onChunkCopied = {}) const;

    void setDirty() noexcept { statistics.setDirty(); }
    bool isDirty() const noexcept { return statistics.isDirty(); }

    /** While set (offline rendering) the refresh leaves the model alone. */
    void setRefreshHold (bool hold) noexcept { refreshHold.store (hold); }

    //==============================================================================
    /** Audio thread: the side filter on (mid, side) of a frame. */
    StereoFrame filterFrame (double left, double right) noexcept;

    /** Audio thread: as filterFrame for each of count frames, with the filter's state in locals. */
    void filterFrames (const StereoFrame* frames, StereoFrame* filtered, int count) noexcept;

    /** Audio thread: filters a frame and collects it when it lies at or after the start. */
    void filterAndCollect (double left, double right, int64_t sampleIndex) noexcept;

    /** Audio thread: takes a filtered (mid, side) frame at a host position into the block
        being collected; frames must arrive without a gap, a jump waits for the next block. */
    void collectFrame (StereoFrame filtered, int64_t sampleIndex) noexcept;

    /** Audio thread: as collectFrame for count frames at consecutive positions from the
        first, copying runs that lie inside the block being collected. */
    void collectFrames (const StereoFrame* filtered, int64_t firstSampleIndex, int count) noexcept;

    /** Audio thread: reduces the collected frames and commits them as a block, or hands
        them over while the side lock is held by another thread. */
    void accumulateBlock (int64_t blockIndex) noexcept;

    /** Clears the side filter and restarts the block range at the side's first block. */
    void resetCollector() noexcept;

    //==============================================================================
    /** Builds a new model when the side changed since the last build. Needs no lock of the
        caller's: builds of one side take turns, and the build runs while the side changes. */
    void refreshModel();

    /** The side's content was replaced (a restore, its analysis arriving): the first model
        built from it on says so through takeReplacedModel. Any thread. */
    void expectReplacedModel() noexcept { replacedModelExpected.store (true); }

    /** Audio thread: whether a model built after expectReplacedModel has been published since
        the last call; a seek made on the models before it then wants making again. */
    bool takeReplacedModel() noexcept { return replacedModelPublished.exchange (false); }

    /** The published model, now the one being read; null while nothing is published. */
    std::shared_ptr<const CoarsePlacementModel> acquireModel();

    /** Audio thread (seek): fills count blocks from firstBlock on from the model being read,
        else the published one; while nothing is published, synthetic blocks stepping in from
        the outer radius by 1/1000 of the programme band per revolution. */
    void copyModelBlocks (int64_t firstBlock, CoarseBlock* destination, size_t count);
    CoarseBlock modelBlockAt (int64_t blockIndex);

    /** Builds the side into a model of the caller's own (the disc report's). */
    void buildModelInto (CoarsePlacementModel& model) const;

    /** The three model slots and the published and reader indices (-1 = none). */
    static constexpr int numModelSlots = 3;
    int getPublishedModelIndex() const;
    int getReaderModelIndex() const;

    /** The slot refreshModel builds into: never the one being read nor the published one. */
    static int chooseBuildSlot (int reader, int published) noexcept;

    /** What a model of the side is laid out from; copy it with the statistics. */
    SideLayout getLayout() const;

private:
    void applyMarkerBits();
    void restartBlockRange() noexcept;

    /** Takes the side lock and commits what the audio thread handed over while it was held. */
    std::unique_lock<PriorityInheritingMutex> lockSide() const;

    /** Audio thread, the side lock held by another: leaves the commit to the lock's holder.
        False when the hand-over is full. */
    bool handOver (int64_t blockIndex, const BlockRecord& record) noexcept;

    /** Under the side lock: commits what was handed over, oldest first. */
    void commitHandedOver() const noexcept;

    SideCutParameters cut;
    bool cutParametersSet = false;

    double sampleRate = 0.0;
    double samplesPerRevolution = 0.0;
    int64_t startSample = 0;
    int64_t endSample = 0;
    double rpm = 100.0 / 3.0;
    double ratio = 0.5;
    double samplesPerBlock = 0.0;

    StereoBiquad sideFilter;

    // Mutable: whoever takes the side lock, a copy too, first commits what was handed over.
    mutable SideBlockStatistics statistics;
    mutable PriorityInheritingMutex sideLock; // the audio thread never waits for it
    MarkerSet markers;

    // Commits the audio thread made while the side lock was held: it alone writes, a holder of
    // the lock reads. Drained at each chunk of a copy, they fill in real time only when a copy
    // stalls for seconds within one chunk; an offline render outruns any copy. A commit that
    // finds them full waits for the lock, so that nothing cut is lost.
    struct HandedOverCommit
    {
        int64_t blockIndex = 0;
        BlockRecord record;
    };

    static constexpr uint32_t handOverCapacity = 512; // 2.6 s of play; a power of two, so that the counters wrap with the slots
    std::array<HandedOverCommit, handOverCapacity> handedOver {};
    std::atomic<uint32_t> handedOverWritten { 0 };
    mutable std::atomic<uint32_t> handedOverCommitted { 0 };

    std::vector<StereoFrame> collected;
    int64_t collectFirst = 0, collectEnd = 0;
    int64_t collectedCount = 0;

    std::atomic<bool> refreshHold { false };
    std::atomic<bool> replacedModelExpected { false }, replacedModelPublished { false };
    std::mutex buildLock; // one refreshModel at a time: it guards the snapshot and the build slot
    SideBlockStatistics snapshot;

    std::array<std::shared_ptr<CoarsePlacementModel>, numModelSlots> models;
    int publishedIndex = -1;
    int readerIndex = -1;
    mutable std::mutex modelLock;
};
