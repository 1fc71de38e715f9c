#include "dsp/disc/GrooveBuffer.h"

#include "dsp/core/MathConstants.h"
#include "dsp/core/Rounding.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <limits>
#include <new>
#include <type_traits>

namespace
{
// Statistics and fades leave out, or shape, this much at each end of a snapshot.
constexpr double edgeSeconds = 0.01;

// Statistics are rounded to these units: lengths to 0.1 um, velocities to 1 mm/s.
constexpr double snapshotLengthUnit = 1.0e-7;
constexpr double snapshotVelocityUnit = 0.001;

// The statistics read the records in runs of this many, each fresh from its preparation:
// 32 kB, within the first-level cache.
constexpr int64_t statisticsRunRecords = 1024;

// A read copies this many records between two calls of its observer.
constexpr uint64_t readChunkRecords = 65536;

// A read that keeps meeting a restarted history gives up and answers an empty snapshot.
constexpr int readAttempts = 4;

double roundHalfAwayTo (double x, double unit) noexcept
{
    return roundHalfAway (x / unit) * unit;
}

/** Where offering values to a tracker can change nothing: raw values from low to high, at
    indices up to the last one given. */
struct Unchanging
{
    double low = 1.0, high = 0.0;
    int64_t lastIndex = -1;
};

/** Offers a value, rounded to the unit, to a tracker, and tells what it can skip next.

    A value that rounds to one the tracker keeps never changes it (it keeps one entry per
    value), nor does one that rounds worse than the third, nor, while it keeps fewer than
    three, one that rounds no better than the best, or the second, within the separation of
    it. Where the values kept lie a unit apart, no value rounds between them, and the range
    runs on through them. Ranges reach just under half a unit past a value: the margin covers
    the rounding of the division by the unit. */
Unchanging offerTo (ExtremaTracker& tracker, double value, double unit, int64_t index, int64_t separation) noexcept
{
    tracker.update (roundHalfAwayTo (value, unit), index, separation);

    const auto maximum = tracker.tracksMaximum();
    const auto margin = 0.49 * unit;
    const auto& best = tracker.getBest();
    const auto& second = tracker.getSecond();
    const auto& third = tracker.getThird();
    constexpr auto always = std::numeric_limits<int64_t>::max();
    constexpr auto infinity = std::numeric_limits<double>::infinity();

    // Far from zero the margin no longer covers the rounding: no range runs through there.
    const auto units = [unit] (const ExtremaTracker::Entry& e)
    { return ! e.isEmpty() && std::abs (e.value) < 1.0e9 * unit ? roundHalfAway (e.value / unit) : std::numeric_limits<double>::quiet_NaN(); };

    const auto nextTo = [&] (const ExtremaTracker::Entry& worse, const ExtremaTracker::Entry& better)
    { return std::abs (units (better) - units (worse)) == 1.0; };

    // Everything that rounds to the entry or worse.
    const auto upTo = [&] (const ExtremaTracker::Entry& e, int64_t lastIndex) -> Unchanging
    {
        if (maximum)
            return { -infinity, e.value + margin, lastIndex };

        return { e.value - margin, infinity, lastIndex };
    };

    // Everything that rounds to one of the two entries, the worse one given first.
    const auto between = [&] (const ExtremaTracker::Entry& worse, const ExtremaTracker::Entry& better) -> Unchanging
    {
        if (std::isnan (units (worse)) || std::isnan (units (better)))
            return {};

        if (maximum)
            return { worse.value - margin, better.value + margin, always };

        return { better.value - margin, worse.value + margin, always };
    };

    if (best.isEmpty())
        return {};

    if (! third.isEmpty())
    {
        if (! nextTo (third, second))
            return upTo (third, always);

        return upTo (nextTo (second, best) ? best : second, always);
    }

    if (second.isEmpty())
        return index < best.index + separation ? upTo (best, best.index + separation) : between (best, best);

    // A groove whose peaks round alike keeps the third empty for long.
    if (index < best.index + separation)
        return upTo (best, best.index + separation);

    const auto last = std::max (best.index, second.index) + separation;

    if (index < last)
        return upTo (nextTo (second, best) ? best : second, last);

    return nextTo (second, best) ? between (second, best) : between (best, best);
}

/** One pass of the statistics over a snapshot's records. */
class StatisticsPass
{
public:
    StatisticsPass (std::vector<GrooveRecord>& recordsToMeasure, GrooveExtremes& extremesToFill, double rate, int64_t revolution) noexcept
        : records (recordsToMeasure)
        , extremes (extremesToFill)
        , sampleRate (rate)
        , spr (revolution)
    {
    }

    /** Records [from, to): with the velocity from the previous record, and the land from the
        record a revolution before, where the caller says they exist. */
    template <bool withVelocity, bool withLand>
    void measure (int64_t from, int64_t to) noexcept
    {
        // Trackers without a value here take none.
        constexpr int idle = (withVelocity ? 0 : 1 << velocityValue) | (withLand ? 0 : 3 << landValue);
        constexpr int allCovered = (1 << (numValues + 1)) - 1;

        for (auto i = from; i < to; ++i)
        {
            const auto& r = records[(size_t) i];
            const double a = r.innerWall, b = r.outerWall;
            const double excursion = std::abs ((a + b) / 2.0 - r.baseRadius), width = b - a;
            double v = 0.0, l = 0.0;

            if constexpr (withVelocity)
            {
                const auto& previous = records[(size_t) i - 1];
                v = std::max (std::abs (b - previous.outerWall), std::abs (a - previous.innerWall)) * sampleRate;
            }

            // From the previous revolution's inner wall to this outer wall.
            if constexpr (withLand)
                l = records[(size_t) (i - spr)].innerWall - b;

            // Which values lie in their ranges, two at a time.
            const auto inRange = [this] (size_t k, __m128d values)
            {
                const auto inside = _mm_and_pd (_mm_cmple_pd (_mm_load_pd (lows.data() + k), values), _mm_cmple_pd (values, _mm_load_pd (highs.data() + k)));
                return _mm_movemask_pd (inside) << k;
            };

            const auto covered = inRange (0, _mm_set_pd (width, excursion)) | inRange (2, _mm_set_pd (v, width)) | inRange (4, _mm_set1_pd (l)) | idle;

            if (covered == allCovered && i <= lastIndexOfAll)
                continue;

            const double values[] = { excursion, width, width, v, l };

            for (int k = 0; k < numValues; ++k)
            {
                if ((idle & (1 << k)) != 0 || ((covered & (1 << k)) != 0 && i <= lastIndices[(size_t) k]))
                    continue;

                const auto kind = kinds[(size_t) k];
                const auto next = offerTo (extremes[kind], values[k], kind == GrooveExtremes::velocity ? snapshotVelocityUnit : snapshotLengthUnit, i, spr);
                lows[(size_t) k] = next.low;
                highs[(size_t) k] = next.high;
                lastIndices[(size_t) k] = next.lastIndex;

                if (k == landValue)
                {
                    lows[landValue + 1] = next.low;
                    highs[landValue + 1] = next.high;
                }
            }

            lastIndexOfAll = std::numeric_limits<int64_t>::max();

            for (int k = 0; k < numValues; ++k)
                if ((idle & (1 << k)) == 0)
                    lastIndexOfAll = std::min (lastIndexOfAll, lastIndices[(size_t) k]);
        }

        lastIndexOfAll = -1;
    }

private:
    enum Value
    {
        excursionValue,
        narrowestValue,
        widestValue,
        velocityValue,
        landValue,
        numValues
    };

    static constexpr std::array<GrooveExtremes::Kind, numValues> kinds { GrooveExtremes::excursion, GrooveExtremes::narrowestWidth, GrooveExtremes::widestWidth, GrooveExtremes::velocity, GrooveExtremes::land };

    std::vector<GrooveRecord>& records;
    GrooveExtremes& extremes;
    const double sampleRate;
    const int64_t spr;

    // Most of a long groove changes no tracker: it is neither rounded nor offered. The land's
    // range sits twice, to fill the last pair.
    alignas (16) std::array<double, numValues + 1> lows { 1.0, 1.0, 1.0, 1.0, 1.0, 1.0 };
    alignas (16) std::array<double, numValues + 1> highs {};
    std::array<int64_t, numValues> lastIndices { -1, -1, -1, -1, -1 };
    int64_t lastIndexOfAll = -1;
};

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
void GrooveBuffer::Buffer::computeStatistics (const std::function<void (GrooveRecord*, size_t)>& prepare) noexcept
{
    extremes.clear();

    const auto valid = (int64_t) std::min<uint64_t> (validCount, records.size());
    const auto skip = (int64_t) std::ceil (sampleRate * edgeSeconds);
    const auto spr = (int64_t) std::floor (secondsPerMinute / rpm * sampleRate + 0.5);
    const auto end = valid - skip;

    size_t prepared = 0;

    const auto prepareUpTo = [&] (size_t upTo)
    {
        if (prepare && upTo > prepared)
        {
            prepare (records.data() + prepared, upTo - prepared);
            prepared = upTo;
        }
    };

    // The velocity needs a record before, the land one a revolution before: from where each
    // starts, the loops measure it without asking per record.
    StatisticsPass pass (records, extremes, sampleRate, spr);
    const auto velocityFrom = skip + 1, landFrom = skip + spr;

    for (auto runStart = skip; runStart < end; runStart += statisticsRunRecords)
    {
        const auto runEnd = std::min (end, runStart + statisticsRunRecords);
        prepareUpTo ((size_t) runEnd);

        for (auto from = runStart; from < runEnd;)
        {
            const bool velocity = from >= velocityFrom, land = from >= landFrom;
            auto to = runEnd;

            if (! velocity)
                to = std::min (to, velocityFrom);

            if (! land)
                to = std::min (to, landFrom);

            if (velocity && land)
                pass.measure<true, true> (from, to);
            else if (velocity)
                pass.measure<true, false> (from, to);
            else if (land)
                pass.measure<false, true> (from, to);
            else
                pass.measure<false, false> (from, to);

            from = to;
        }
    }

    prepareUpTo (records.size());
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
    CommittedBlock fresh (count * sizeof (Slot), alignof (Slot));
    auto* const memory = static_cast<Slot*> (fresh.data());

    for (size_t i = 0; i < count; ++i)
        new (memory + i) Slot;

    {
        const std::lock_guard<SpinLock> lock (spinLock);
        slotMemory.swap (fresh);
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
            const auto& slot = slots()[slotIndex];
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
