#pragma once

#include "dsp/core/CommittedBlock.h"
#include "dsp/core/SpinLock.h"
#include "dsp/disc/ExtremaTracker.h"
#include "dsp/disc/GrooveRecord.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/** The record of the groove the lathe cuts, frame by frame, for the last 18 seconds, from
    which the groove microscope draws.

    The audio thread appends one record per lathe-rate frame into a ring. A reader asks for a
    snapshot: the valid records copied oldest first into a buffer that it may keep and edit
    (fades, unevenness, statistics) for as long as it holds it.

    The spin lock guards only the ring's counters. A read copies the records outside it, then
    drops from the oldest end whatever the writer overwrote meanwhile, so a slow read never
    holds up the writer. Reads run off the audio thread (the first one allocates the
    snapshot); rates up to the reserved one are set without allocating or writing a record.
*/
class GrooveBuffer
{
public:
    enum class Mode : uint8_t
    {
        freeRunning = 0, // sample indices are the lathe's own count from the lead-in
        hostSynchronised = 1 // sample indices are host positions
    };

    /** A snapshot of the groove. */
    struct Buffer
    {
        /** Fills the extremes from the records, leaving 10 ms out at each end. prepare, when
            given, is handed every record once, in order and in runs, before the statistics
            read it: an edit of the walls made there is measured while the run is still in
            the cache, instead of in a pass of its own over the whole snapshot. */
        void computeStatistics (const std::function<void (GrooveRecord* first, size_t count)>& prepare = {}) noexcept;

        /** Lets the groove grow from zero to its full width over the first and last 10 ms. */
        void fadeEdges() noexcept;

        std::vector<GrooveRecord> records; // the valid records, oldest first
        std::vector<float> lateralTrace; // mid excursion in units of 150 um, one per record
        std::vector<float> verticalTrace; // side excursion in units of 75 um
        int64_t lastSampleIndex = -1;
        uint64_t validCount = 0;
        double sampleRate = 44100.0;
        double rpm = 100.0 / 3.0;
        GrooveExtremes extremes; // indexed by record, a revolution apart
        int32_t seed = 0; // stamped by whoever hands the snapshot to the editor
        int32_t reserved = 0;
    };

    static constexpr double secondsOfHistory = 18.0;

    GrooveBuffer();
    ~GrooveBuffer();

    GrooveBuffer (const GrooveBuffer&) = delete;
    GrooveBuffer& operator= (const GrooveBuffer&) = delete;

    /** One frame as the lathe hands it over; lateral and vertical are the traces before
        their conversion to floats. */
    struct Frame
    {
        double innerWall, outerWall, baseRadius, lateral, vertical;
    };

    /** Audio thread: appends the frame at sampleIndex. A mode change or any step of the index
        other than +1 starts the history again. */
    void write (double innerWall, double outerWall, double baseRadius, double lateral, double vertical, int64_t sampleIndex, Mode mode) noexcept;

    /** Audio thread: appends count frames at consecutive indices from firstSampleIndex, as
        that many single writes would, under one hold of the lock. */
    void write (const Frame* frames, int count, int64_t firstSampleIndex, Mode mode) noexcept;

    /** Audio thread: as write, with frameAt (i) giving the i-th of the count frames (a frame
        or a reference to one) as it goes in, so that the writer need not stage them first. */
    template <typename FrameAt>
    void writeEach (int count, int64_t firstSampleIndex, Mode mode, FrameAt&& frameAt) noexcept
    {
        // One lock for the block: a locked instruction per frame waited each time for the
        // previous frame's stores, which mostly miss the cache in a ring this large.
        const std::lock_guard<SpinLock> lock (spinLock);

        if (! startRun (count, firstSampleIndex, mode))
            return;

        const auto capacity = counters.capacity;
        auto index = counters.writeIndex;

        for (int i = 0; i < count; ++i)
        {
            storeSlot (slots()[index], frameAt (i));

            if (++index == capacity)
                index = 0;
        }

        finishRun (index, count, firstSampleIndex);
    }

    /** Off the audio thread: a snapshot of the valid records, oldest first. The same object
        comes back on every read unless its last reader still holds it. onChunkCopied, when
        given, runs after each chunk of the copy on the reading thread. */
    std::shared_ptr<Buffer> read (const std::function<void (uint64_t recordsCopied)>& onChunkCopied = {});

    /** Sets aside room for 18 s at the largest rate the audio thread may switch to, and
        frees room that a larger rate took before (the history then starts again, at most as
        long as the room). Allocates unless the room stays the same; never on the audio
        thread. */
    void reserve (double largestSampleRate);

    /** A rate within the reserved room allocates nothing and writes no record; a larger one
        allocates. A new rate empties the history. */
    void setSampleRate (double newRate);

    /** A new speed empties the history. */
    void setRpm (double newRpm);

    /** The manual disc position, a radius in metres: a free-running snapshot starts there. */
    void setOffset (double radiusMetres) noexcept;

    /** Empties the history. */
    void clear() noexcept;

    /** Valid records of the history and the rate they run at (seconds available = the
        first over the second); any thread. */
    uint64_t getValidCount() const noexcept;
    double getSampleRate() const noexcept;

    /** Records of history at the current rate, and records the ring has room for. */
    size_t getCapacity() const noexcept;
    size_t getReservedCapacity() const noexcept;

    static size_t capacityFor (double sampleRateToHold) noexcept;

private:
    // Relaxed atomics: the reader may copy a slot while the writer replaces it; it then
    // drops that slot, and no access is ever a data race. Two slots fill a cache line: the
    // ring is far larger than the caches, and every line the writer touches is a miss. The
    // phase is not stored: the reader derives it from the record's sample index.
    struct alignas (32) Slot
    {
        std::atomic<double> innerWall, outerWall, baseRadius;
        std::atomic<float> lateral, vertical;
    };

    struct Counters
    {
        size_t writeIndex = 0;
        uint64_t validCount = 0;
        int64_t lastSampleIndex = -1;
        size_t capacity = 0;
        uint64_t generation = 0; // advances whenever the history starts again
        uint64_t written = 0; // records written since construction
        Mode mode = Mode::hostSynchronised;
        double offset = 0.1463;
    };

    void allocateSlots (size_t count);
    void restartHistory() noexcept;
    static void storeSlot (Slot& slot, const Frame& frame) noexcept
    {
        slot.innerWall.store (frame.innerWall, std::memory_order_relaxed);
        slot.outerWall.store (frame.outerWall, std::memory_order_relaxed);
        slot.baseRadius.store (frame.baseRadius, std::memory_order_relaxed);
        slot.lateral.store ((float) frame.lateral, std::memory_order_relaxed);
        slot.vertical.store ((float) frame.vertical, std::memory_order_relaxed);
    }

    /** Under the lock: whether a run of count frames is to be written, after a mode change or
        a break in the indices has started the history again; then the counters after it. */
    bool startRun (int count, int64_t firstSampleIndex, Mode mode) noexcept;
    void finishRun (size_t nextWriteIndex, int count, int64_t firstSampleIndex) noexcept;
    void copyInto (Buffer& snapshot, const Counters& at, double revolutionLength, const std::function<void (uint64_t)>& onChunkCopied) const noexcept;

    double sampleRate = 44100.0;
    double rpm = 100.0 / 3.0;
    double samplesPerRevolution = 60.0 / (100.0 / 3.0) * 44100.0;

    Slot* slots() const noexcept { return static_cast<Slot*> (slotMemory.data()); }

    CommittedBlock slotMemory;
    size_t reservedCapacity = 0;

    Counters counters;
    mutable SpinLock spinLock;

    // Serialises reads with each other and with anything that replaces the slots.
    std::mutex readLock;
    std::shared_ptr<Buffer> reader;
};
