#include "dsp/disc/GrooveBuffer.h"

#include "dsp/core/MemoryCommit.h"
#include "dsp/core/Rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <type_traits>

namespace
{
constexpr double secondsPerMinute = 60.0;

// Statistics and fades leave out, or shape, this much at each end of a snapshot.
constexpr double edgeSeconds = 0.01;

// Statistics are rounded to these units: lengths to 0.1 um, velocities to 1 mm/s.
constexpr double lengthUnit = 1.0e-7;
constexpr double velocityUnit = 0.001;

// A read copies this many records between two calls of its observer.
constexpr uint64_t readChunkRecords = 65536;

// A read that keeps meeting a restarted history gives up and answers an empty snapshot.
constexpr int readAttempts = 4;

double roundTo (double x, double unit) noexcept
{
    return roundHalfAway (x / unit) * unit;
}

/** Where offering values to a tracker can change nothing: a value that rounds to the bound
    or worse, at an index up to the last one given. A value no better than the third one
    kept never changes the tracker; while it keeps fewer than three, a value no better than
    its best and within the separation of it does not either. The bound lies just under half
    a unit past the value: the margin covers the rounding of the division by the unit. */
struct Unchanging
{
    double bound;
    int64_t lastIndex;

    bool covers (double value, int64_t index, bool maximum) const noexcept
    {
        return index <= lastIndex && (maximum ? value <= bound : value >= bound);
    }
};

/** Offers a value, rounded to the unit, to a tracker, and tells what it can skip next. */
Unchanging offerTo (ExtremaTracker& tracker, double value, double unit, int64_t index, int64_t separation) noexcept
{
    tracker.update (roundTo (value, unit), index, separation);

    const auto maximum = tracker.tracksMaximum();
    const auto margin = maximum ? 0.49 * unit : -0.49 * unit;
    const auto& third = tracker.getThird();
    const auto& best = tracker.getBest();

    if (! third.isEmpty())
        return { third.value + margin, std::numeric_limits<int64_t>::max() };

    if (! best.isEmpty())
        return { best.value + margin, best.index + separation };

    return { 0.0, -1 };
}

template <typename Vector>
void reserveExactly (Vector& v, size_t size)
{
    if (size > v.capacity())
    {
        Vector fresh;
        fresh.reserve (size);
        v.swap (fresh);
    }
}

template <typename Vector>
void dropFront (Vector& v, size_t count)
{
    v.erase (v.begin(), v.begin() + (std::ptrdiff_t) count);
}
} // namespace

//==============================================================================
void GrooveBuffer::Buffer::computeStatistics() noexcept
{
    extremes.clear();

    const auto valid = (int64_t) std::min<uint64_t> (validCount, records.size());
    const auto skip = (int64_t) std::ceil (sampleRate * edgeSeconds);
    const auto spr = (int64_t) std::floor (secondsPerMinute / rpm * sampleRate + 0.5);

    // Most of a long groove changes no tracker: it is neither rounded nor offered.
    Unchanging excursionSkip { 0.0, -1 }, narrowestSkip { 0.0, -1 }, widestSkip { 0.0, -1 }, velocitySkip { 0.0, -1 }, landSkip { 0.0, -1 };

    for (auto i = skip; i < valid - skip; ++i)
    {
        const auto& r = records[(size_t) i];
        const double a = r.innerWall, b = r.outerWall;
        const double excursion = std::abs ((a + b) / 2.0 - r.baseRadius), width = b - a;

        if (! excursionSkip.covers (excursion, i, true))
            excursionSkip = offerTo (extremes[GrooveExtremes::excursion], excursion, lengthUnit, i, spr);

        if (! narrowestSkip.covers (width, i, false))
            narrowestSkip = offerTo (extremes[GrooveExtremes::narrowestWidth], width, lengthUnit, i, spr);

        if (! widestSkip.covers (width, i, true))
            widestSkip = offerTo (extremes[GrooveExtremes::widestWidth], width, lengthUnit, i, spr);

        if (i > skip)
        {
            const auto& previous = records[(size_t) i - 1];
            const double velocity = std::max (std::abs (b - previous.outerWall), std::abs (a - previous.innerWall)) * sampleRate;

            if (! velocitySkip.covers (velocity, i, true))
                velocitySkip = offerTo (extremes[GrooveExtremes::velocity], velocity, velocityUnit, i, spr);
        }

        // From the previous revolution's inner wall to this outer wall.
        if (i >= skip + spr)
        {
            const double land = records[(size_t) (i - spr)].innerWall - b;

            if (! landSkip.covers (land, i, false))
                landSkip = offerTo (extremes[GrooveExtremes::land], land, lengthUnit, i, spr);
        }
    }
}

void GrooveBuffer::Buffer::fadeEdges() noexcept
{
    const auto valid = (size_t) std::min<uint64_t> (validCount, records.size());
    const auto n = std::min (valid, (size_t) std::floor (sampleRate * edgeSeconds));

    const auto fade = [] (GrooveRecord& r, double shape)
    {
        const double middle = (r.innerWall + r.outerWall) / 2.0;
        const double half = (r.innerWall - r.outerWall) / 2.0 * shape;
        r.innerWall = middle + half;
        r.outerWall = middle - half;
    };

    for (size_t k = 0; k < n; ++k)
    {
        const double w = (double) k / (double) n;
        const double shape = (3.0 - 2.0 * w) * w * w;
        fade (records[k], shape);
        fade (records[valid - 1 - k], shape);
    }
}

//==============================================================================
void GrooveBuffer::ReleaseSlots::operator() (Slot* released) const noexcept
{
    ::operator delete (static_cast<void*> (released), std::align_val_t (alignof (Slot)));
}

GrooveBuffer::GrooveBuffer() = default;

GrooveBuffer::~GrooveBuffer() = default;

size_t GrooveBuffer::capacityFor (double sampleRateToHold) noexcept
{
    return sampleRateToHold > 0.0 && std::isfinite (sampleRateToHold) ? (size_t) std::floor (sampleRateToHold * secondsOfHistory + 0.5) : 0;
}

void GrooveBuffer::allocateSlots (size_t count)
{
    static_assert (std::is_trivially_default_constructible_v<Slot> && std::is_trivially_destructible_v<Slot>,
                   "slots are left uninitialised: only written records are ever read");

    // No zero fill, as only written records are read; but every page is committed here, off
    // the audio thread, which would otherwise fault on each new page through the first 18 s.
    std::unique_ptr<Slot[], ReleaseSlots> fresh;

    if (count > 0)
    {
        auto* memory = static_cast<Slot*> (::operator new (count * sizeof (Slot), std::align_val_t (alignof (Slot))));

        for (size_t i = 0; i < count; ++i)
            new (memory + i) Slot;

        commitMemory (memory, count * sizeof (Slot));
        fresh.reset (memory);
    }

    {
        const std::lock_guard<SpinLock> lock (spinLock);
        slots.swap (fresh);
        reservedCapacity = count;
        counters.capacity = std::min (counters.capacity, count);
        restartHistory();
    }
}

void GrooveBuffer::restartHistory() noexcept
{
    counters.validCount = 0;
    counters.lastSampleIndex = -1;
    counters.writeIndex = 0;
    ++counters.generation;
}

void GrooveBuffer::reserve (double largestSampleRate)
{
    const auto wanted = capacityFor (largestSampleRate);

    if (wanted == getReservedCapacity())
        return;

    const std::lock_guard<std::mutex> reading (readLock);
    allocateSlots (wanted);
}

void GrooveBuffer::setSampleRate (double newRate)
{
    const auto capacity = capacityFor (newRate);

    if (capacity > reservedCapacity)
    {
        const std::lock_guard<std::mutex> reading (readLock);
        allocateSlots (capacity);
    }

    const std::lock_guard<SpinLock> lock (spinLock);
    const bool changed = newRate != sampleRate || counters.capacity != capacity;
    sampleRate = newRate;
    samplesPerRevolution = secondsPerMinute / rpm * sampleRate;

    if (changed)
    {
        counters.capacity = capacity;
        restartHistory();
    }
}

void GrooveBuffer::setRpm (double newRpm)
{
    if (newRpm == rpm)
        return;

    const std::lock_guard<SpinLock> lock (spinLock);
    rpm = newRpm;
    samplesPerRevolution = secondsPerMinute / rpm * sampleRate;
    restartHistory();
}

void GrooveBuffer::setOffset (double radiusMetres) noexcept
{
    const std::lock_guard<SpinLock> lock (spinLock);
    counters.offset = radiusMetres;
}

void GrooveBuffer::clear() noexcept
{
    const std::lock_guard<SpinLock> lock (spinLock);
    restartHistory();
}

uint64_t GrooveBuffer::getValidCount() const noexcept
{
    const std::lock_guard<SpinLock> lock (spinLock);
    return counters.validCount;
}

double GrooveBuffer::getSampleRate() const noexcept
{
    const std::lock_guard<SpinLock> lock (spinLock);
    return sampleRate;
}

size_t GrooveBuffer::getCapacity() const noexcept
{
    const std::lock_guard<SpinLock> lock (spinLock);
    return counters.capacity;
}

size_t GrooveBuffer::getReservedCapacity() const noexcept
{
    const std::lock_guard<SpinLock> lock (spinLock);
    return reservedCapacity;
}

//==============================================================================
void GrooveBuffer::write (double innerWall, double outerWall, double baseRadius, double lateral, double vertical, int64_t sampleIndex, Mode mode) noexcept
{
    const Frame frame { innerWall, outerWall, baseRadius, lateral, vertical };
    write (&frame, 1, sampleIndex, mode);
}

void GrooveBuffer::write (const Frame* frames, int count, int64_t firstSampleIndex, Mode mode) noexcept
{
    // The frames stored from where they lie, not copied first.
    writeEach (count, firstSampleIndex, mode, [frames] (int i) -> const Frame&
               { return frames[i]; });
}

bool GrooveBuffer::startRun (int count, int64_t firstSampleIndex, Mode mode) noexcept
{
    auto& c = counters;

    if (c.capacity == 0)
        return false;

    if (mode != c.mode)
    {
        c.mode = mode;
        restartHistory();
    }

    if (count <= 0)
        return false;

    // Within a block the indices follow one another: only its first can break the history.
    if (firstSampleIndex != c.lastSampleIndex + 1)
    {
        c.validCount = 0;
        c.writeIndex = 0;
        ++c.generation;
    }

    return true;
}

void GrooveBuffer::finishRun (size_t nextWriteIndex, int count, int64_t firstSampleIndex) noexcept
{
    auto& c = counters;
    c.writeIndex = nextWriteIndex;
    c.validCount = std::min<uint64_t> (c.validCount + (uint64_t) count, c.capacity);
    c.lastSampleIndex = firstSampleIndex + count - 1;
    c.written += (uint64_t) count;
}

void GrooveBuffer::copyInto (Buffer& snapshot, const Counters& at, double revolutionLength, const std::function<void (uint64_t)>& onChunkCopied) const noexcept
{
    const auto valid = (size_t) at.validCount;
    snapshot.records.resize (valid);
    snapshot.lateralTrace.resize (valid);
    snapshot.verticalTrace.resize (valid);

    if (valid == 0)
        return;

    auto slotIndex = (at.writeIndex + at.capacity - valid) % at.capacity;
    const auto firstSampleIndex = at.lastSampleIndex - (int64_t) valid + 1;

    for (size_t done = 0; done < valid;)
    {
        const auto end = std::min (valid, done + (size_t) readChunkRecords);

        for (auto j = done; j < end; ++j)
        {
            const auto& slot = slots[slotIndex];
            const double revolutions = (double) (firstSampleIndex + (int64_t) j) / revolutionLength;
            const double phase = std::isfinite (revolutions) ? revolutions - std::floor (revolutions) : 0.0;
            snapshot.records[j] = { slot.innerWall.load (std::memory_order_relaxed),
                                    slot.outerWall.load (std::memory_order_relaxed),
                                    phase,
                                    slot.baseRadius.load (std::memory_order_relaxed) };
            snapshot.lateralTrace[j] = slot.lateral.load (std::memory_order_relaxed);
            snapshot.verticalTrace[j] = slot.vertical.load (std::memory_order_relaxed);

            if (++slotIndex == at.capacity)
                slotIndex = 0;
        }

        done = end;

        if (onChunkCopied)
            onChunkCopied (done);
    }
}

std::shared_ptr<GrooveBuffer::Buffer> GrooveBuffer::read (const std::function<void (uint64_t)>& onChunkCopied)
{
    const std::lock_guard<std::mutex> reading (readLock);

    for (int attempt = 0; attempt < readAttempts; ++attempt)
    {
        Counters at;
        double rate = 0.0, speed = 0.0, revolutionLength = 0.0;

        {
            const std::lock_guard<SpinLock> lock (spinLock);
            at = counters;
            rate = sampleRate;
            speed = rpm;
            revolutionLength = samplesPerRevolution;
        }

        // A snapshot someone still holds is theirs: this read fills a new one.
        if (reader == nullptr || reader.use_count() > 1)
            reader = std::make_shared<Buffer>();

        auto& snapshot = *reader;
        reserveExactly (snapshot.records, at.capacity);
        reserveExactly (snapshot.lateralTrace, at.capacity);
        reserveExactly (snapshot.verticalTrace, at.capacity);
        copyInto (snapshot, at, revolutionLength, onChunkCopied);

        uint64_t generation = 0, written = 0;

        {
            const std::lock_guard<SpinLock> lock (spinLock);
            generation = counters.generation;
            written = counters.written;
        }

        if (generation != at.generation)
            continue;

        // The writer went on meanwhile: what it wrote past the free slots replaced the oldest.
        const auto valid = at.validCount;
        const auto overwritten = written - at.written;
        const auto dropped = valid + overwritten > at.capacity ? std::min (valid, valid + overwritten - at.capacity) : 0;

        dropFront (snapshot.records, (size_t) dropped);
        dropFront (snapshot.lateralTrace, (size_t) dropped);
        dropFront (snapshot.verticalTrace, (size_t) dropped);

        snapshot.validCount = valid - dropped;
        snapshot.sampleRate = rate;
        snapshot.rpm = speed;

        if (at.mode == Mode::hostSynchronised)
        {
            snapshot.lastSampleIndex = at.lastSampleIndex;
        }
        else
        {
            // Free-running: the oldest record sits at the manual disc position.
            if (! snapshot.records.empty())
            {
                const double oldestBase = snapshot.records.front().baseRadius;

                for (auto& r : snapshot.records)
                {
                    const double d = r.baseRadius - oldestBase + at.offset;
                    r.innerWall = r.innerWall - r.baseRadius + d;
                    r.outerWall = r.outerWall - r.baseRadius + d;
                    r.baseRadius = d;
                }
            }

            snapshot.lastSampleIndex = (int64_t) snapshot.validCount - 1;
        }

        return reader;
    }

    reader->records.clear();
    reader->lateralTrace.clear();
    reader->verticalTrace.clear();
    reader->validCount = 0;
    reader->lastSampleIndex = -1;
    return reader;
}
