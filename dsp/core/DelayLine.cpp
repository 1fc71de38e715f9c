#include "dsp/core/DelayLine.h"

#include "dsp/core/StereoFrame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>

#include <immintrin.h>

namespace
{
uint32_t lengthFor (double seconds, double rate, uint32_t frames) noexcept
{
    const double extra = std::ceil (seconds * rate);

    // Negative or NaN durations add nothing.
    if (! (extra > 0.0))
        return frames;

    const double total = extra + (double) frames;
    return total < (double) std::numeric_limits<uint32_t>::max() ? (uint32_t) total
                                                                 : std::numeric_limits<uint32_t>::max();
}

// Two runs of memory exchanged, a byte count that is a multiple of 8: a move is a move, so the
// width of the vectors changes only how many it takes.
void exchangeBytes (char* a, char* b, size_t bytes) noexcept
{
    size_t i = 0;

    for (; i + 16 <= bytes; i += 16)
    {
        const __m128i x = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (a + i));
        const __m128i y = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (b + i));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (a + i), y);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (b + i), x);
    }

    if (i < bytes)
    {
        const __m128i x = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (a + i));
        const __m128i y = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (b + i));
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (a + i), y);
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (b + i), x);
    }
}

// Built for AVX2 alone and called only where the processor has it.
__attribute__ ((target ("avx2"))) void exchangeBytesWide (char* a, char* b, size_t bytes) noexcept
{
    size_t i = 0;

    for (; i + 64 <= bytes; i += 64)
    {
        const __m256i x0 = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (a + i));
        const __m256i x1 = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (a + i + 32));
        const __m256i y0 = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (b + i));
        const __m256i y1 = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (b + i + 32));
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (a + i), y0);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (a + i + 32), y1);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (b + i), x0);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (b + i + 32), x1);
    }

    if (i + 32 <= bytes)
    {
        const __m256i x = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (a + i));
        const __m256i y = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (b + i));
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (a + i), y);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (b + i), x);
        i += 32;
    }

    exchangeBytes (a + i, b + i, bytes - i);
}

} // namespace

template <typename Sample>
void DelayLine<Sample>::setLength (double seconds, double rate, uint32_t frames, Sample fill)
{
    const uint32_t newLength = lengthFor (seconds, rate, frames);

    if (newLength == length)
        return;

    if (newLength > ring.getCapacity())
    {
        // Off the audio path: the kept samples go over into a new ring, oldest first.
        const uint32_t kept = std::min (length, newLength);
        fillUpTo (length);

        AlignedBuffer<Sample> newRing;
        newRing.allocateUninitialised (newLength);
        auto* target = newRing.data();

        for (uint32_t i = 0; i < kept; ++i)
            target[newLength - kept + i] = ring[(writePosition + length - kept + i) % length];

        ring = std::move (newRing);
        length = newLength;
        writePosition = 0;
        setPending (0, newLength - kept, fill, nullptr, 0);
        return;
    }

    if (length == 0 || newLength == 0)
    {
        // Nothing is kept: the ring is as a clear leaves it.
        length = newLength;
        writePosition = 0;
        setPending (0, length, fill, nullptr, 0);
        return;
    }

    // Below, a pending run counts from the write position: what of it the stream has had
    // written already is written again, the same, when it gets there.
    if (newLength > length)
        growInPlace (newLength, fill);
    else
        shrinkInPlace (newLength);
}

template <typename Sample>
void DelayLine<Sample>::setPending (uint32_t begin, uint32_t end, Sample fill, const Source* source, uint32_t offset) noexcept
{
    if (begin >= end)
    {
        filledTo = pendingEnd = length;
        pendingSource = nullptr;
        return;
    }

    filledTo = begin;
    pendingEnd = end;
    pendingFill = fill;
    pendingSource = source;
    sourceOffset = offset;
}

template <typename Sample>
void DelayLine<Sample>::growInPlace (uint32_t newLength, Sample fill) noexcept
{
    // The new slots go in at the write position, so that the stream meets them first; the
    // samples written after the pending run move up to make room.
    auto* const slots = ring.data();
    const uint32_t added = newLength - length;
    const uint32_t begin = writePosition;
    const bool pending = filledTo < length;
    const uint32_t end = pending ? pendingEnd : begin;

    std::memmove (slots + end + added, slots + end, (size_t) (length - end) * sizeof (Sample));
    length = newLength;

    if (! pending)
    {
        setPending (begin, begin + added, fill, nullptr, 0);
        return;
    }

    // A pending fill of the same value takes the new slots in; other content is written at
    // its new place now, as the run that follows the new slots.
    if (pendingSource == nullptr && std::memcmp (&pendingFill, &fill, sizeof (Sample)) == 0)
    {
        setPending (begin, end + added, fill, nullptr, 0);
        return;
    }

    if (pendingSource != nullptr)
        pendingSource->fill (begin + sourceOffset, slots + begin + added, end - begin);
    else
        std::fill (slots + begin + added, slots + end + added, pendingFill);

    setPending (begin, begin + added, fill, nullptr, 0);
}

template <typename Sample>
void DelayLine<Sample>::shrinkInPlace (uint32_t newLength) noexcept
{
    auto* const slots = ring.data();
    const uint32_t w = writePosition;

    if (w >= newLength)
    {
        // The kept samples are the ones just before the write position, none of them pending:
        // those beyond the new length move down by it, or all of them to the start.
        const uint32_t first = w - newLength;

        if (w < 2 * newLength)
        {
            std::memcpy (slots, slots + newLength, (size_t) first * sizeof (Sample));
            writePosition = first;
        }
        else
        {
            std::memcpy (slots, slots + first, (size_t) newLength * sizeof (Sample));
            writePosition = 0;
        }

        length = newLength;
        setPending (0, 0, {}, nullptr, 0);
        return;
    }

    // The newest samples stay before the write position; the older kept ones, at the ring's
    // end, move down next to them. Pending slots among them need no move: the run is
    // renumbered.
    const uint32_t shift = length - newLength;
    const uint32_t keptFrom = w + shift;
    const bool pending = filledTo < length;
    const uint32_t end = pending ? std::max (pendingEnd, keptFrom) : keptFrom;

    std::memmove (slots + end - shift, slots + end, (size_t) (length - end) * sizeof (Sample));
    length = newLength;

    if (pending && pendingEnd > keptFrom)
        setPending (w, pendingEnd - shift, pendingFill, pendingSource, sourceOffset + shift);
    else
        setPending (0, 0, {}, nullptr, 0);
}

template <typename Sample>
void DelayLine<Sample>::reserve (uint32_t frames)
{
    if (frames <= ring.getCapacity())
        return;

    fillUpTo (length);

    AlignedBuffer<Sample> newRing;
    newRing.allocateUninitialised (frames);

    for (uint32_t i = 0; i < length; ++i)
        newRing[i] = ring[(writePosition + i) % length];

    ring = std::move (newRing);
    writePosition = 0;
}

template <typename Sample>
void DelayLine<Sample>::clear (Sample fill) noexcept
{
    writePosition = 0;
    setPending (0, length, fill, nullptr, 0);
}

template <typename Sample>
void DelayLine<Sample>::refill (const Source& source) noexcept
{
    writePosition = 0;
    setPending (0, length, {}, &source, 0);
}

template <typename Sample>
void DelayLine<Sample>::fillPending (uint32_t end) noexcept
{
    // Some way ahead at once, so that single pushes do not come here each time.
    constexpr uint32_t ahead = 256;
    end = std::min (std::max (end, filledTo + ahead), pendingEnd);

    if (end <= filledTo)
        return;

    if (pendingSource != nullptr)
        pendingSource->fill (filledTo + sourceOffset, ring.data() + filledTo, end - filledTo);
    else
        std::fill (ring.data() + filledTo, ring.data() + end, pendingFill);

    filledTo = end;

    if (filledTo == pendingEnd)
        setPending (0, 0, {}, nullptr, 0);
}

template <typename Sample>
void DelayLine<Sample>::process (Sample* data, int count) noexcept
{
    if (length == 0 || count <= 0)
        return;

    static_assert (std::is_trivially_copyable_v<Sample> && sizeof (Sample) % 8 == 0);
    fillUpTo (std::min (length, writePosition + (uint32_t) count));

    // A ring of a few samples wraps within the block many times: the block moves up by the
    // length in one go, the ring's samples fill its front and its last samples the ring.
    constexpr uint32_t fewSamples = 8;

    if (length < fewSamples && length < (uint32_t) count)
    {
        // Raw bytes: a sample array would be zeroed first.
        alignas (Sample) char newest[fewSamples * sizeof (Sample)];
        auto* const slots = ring.data();
        const auto kept = (uint32_t) count - length;
        std::memcpy (newest, data + kept, length * sizeof (Sample));
        std::memmove (data + length, data, kept * sizeof (Sample));

        for (uint32_t i = 0, slot = writePosition; i < length; ++i, slot = slot + 1 == length ? 0 : slot + 1)
            data[i] = slots[slot];

        writePosition = (uint32_t) (((uint64_t) writePosition + (uint32_t) count) % length);

        for (uint32_t i = 0, slot = writePosition; i < length; ++i, slot = slot + 1 == length ? 0 : slot + 1)
            std::memcpy (slots + slot, newest + i * sizeof (Sample), sizeof (Sample));

        return;
    }

    // Otherwise a run at a time up to the ring's end, so that the exchange has no wrap test.
    auto position = writePosition;

    for (int done = 0; done < count;)
    {
        const auto run = (int) std::min ((uint32_t) (count - done), length - position);
        auto* const slots = reinterpret_cast<char*> (ring.data() + position);
        auto* const samples = reinterpret_cast<char*> (data + done);
        const auto bytes = (size_t) run * sizeof (Sample);

        if (wide)
            exchangeBytesWide (slots, samples, bytes);
        else
            exchangeBytes (slots, samples, bytes);

        done += run;
        position += (uint32_t) run;

        if (position == length)
            position = 0;
    }

    writePosition = position;
}

template class DelayLine<double>;
template class DelayLine<StereoFrame>;
