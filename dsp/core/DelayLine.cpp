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

    // The kept samples move: the pending ones are written first.
    fillUpTo (length);

    const uint32_t kept = std::min (length, newLength);

    if (newLength > ring.getCapacity())
    {
        AlignedBuffer<Sample> newRing;
        newRing.allocateUninitialised (newLength);
        auto* target = newRing.data();

        for (uint32_t i = 0; i < kept; ++i)
            target[newLength - kept + i] = ring[(writePosition + length - kept + i) % length];

        std::fill (target, target + (newLength - kept), fill);
        ring = std::move (newRing);
    }
    else if (kept == 0)
    {
        std::fill (ring.data(), ring.data() + newLength, fill);
    }
    else
    {
        auto* slots = ring.data();

        // Oldest first, then move the newest to the end of the new length; the ranges overlap
        // when growing, so the copy runs backwards then.
        std::rotate (slots, slots + writePosition, slots + length);

        if (newLength > length)
            std::move_backward (slots + (length - kept), slots + length, slots + newLength);
        else
            std::move (slots + (length - kept), slots + length, slots + (newLength - kept));
        std::fill (slots, slots + (newLength - kept), fill);
    }

    length = newLength;
    writePosition = 0;
    filledTo = length;
    pendingSource = nullptr;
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
    filledTo = 0;
    pendingFill = fill;
    pendingSource = nullptr;
}

template <typename Sample>
void DelayLine<Sample>::refill (const Source& source) noexcept
{
    writePosition = 0;
    filledTo = 0;
    pendingSource = &source;
}

template <typename Sample>
void DelayLine<Sample>::fillPending (uint32_t end) noexcept
{
    // Some way ahead at once, so that single pushes do not come here each time.
    constexpr uint32_t ahead = 256;
    end = std::min (std::max (end, filledTo + ahead), length);

    if (end <= filledTo)
        return;

    if (pendingSource != nullptr)
        pendingSource->fill (filledTo, ring.data() + filledTo, end - filledTo);
    else
        std::fill (ring.data() + filledTo, ring.data() + end, pendingFill);

    filledTo = end;

    if (filledTo == length)
        pendingSource = nullptr;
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
