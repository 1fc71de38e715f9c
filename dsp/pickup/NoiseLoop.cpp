/*
 * Lets each table value into a low pass for one frame, scaled by rate / tableRate, and feeds zeros
 * until the index changes again. next does this frame by frame; nextWalls does it for two loops,
 * and where they are in step playInStep finds the index changes first and then filters both walls
 * in one vector. Both paths keep count, lastIndex and the filter histories in the same members, so
 * one can carry on where the other stopped. A new table or rate redesigns the filter.
 */
#include "dsp/pickup/NoiseLoop.h"

#include "dsp/filters/BiquadPair.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
// The position runs from 0 to this value inclusive, then starts over at table index 0.
constexpr int64_t countLimit = 10000000;
constexpr double rippleDb = 0.05;

struct Coefficients
{
    __m128d b0, b1, b2, a1, a2;
};

// BiquadPair::tick's arithmetic, the section's own output history apart from its input's.
__m128d tick (const Coefficients& c, __m128d x, __m128d x1, __m128d x2, __m128d y1, __m128d y2) noexcept
{
    // Feedback is added, so a1 and a2 already carry their sign. Grouping the additions differently
    // could change the rounding.
    return _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (c.b0, x), _mm_mul_pd (c.b1, x1)), _mm_mul_pd (c.b2, x2)), _mm_mul_pd (c.a1, y1)), _mm_mul_pd (c.a2, y2));
}
} // namespace

NoiseLoop::NoiseLoop()
{
    designInterpolation();
}

void NoiseLoop::load (const int16_t* values, int valueCount, double gain, double newTableRate)
{
    const auto size = (size_t) std::max (valueCount, 0);
    // Must be settled before the resize, which would make the sizes equal.
    const bool same = values == loadedValues && size == table.size() && gain == loadedGain;
    table.resize (size);
    loadedValues = values;
    loadedGain = gain;

    if (valueCount > 0 && ! same)
    {
        // Values 10, 20, 30 with gain 0.5 become -5, 0, 5, so the loop carries no offset.
        const double mean = std::accumulate (values, values + valueCount, 0.0) / valueCount;

        for (int i = 0; i < valueCount; ++i)
            table[(size_t) i] = ((double) values[i] - mean) * gain;
    }

    tableRate = newTableRate;
    designInterpolation();
}

void NoiseLoop::prepare (double newRate) noexcept
{
    rate = newRate;
    designInterpolation();
}

void NoiseLoop::reset() noexcept
{
    count = 0;
    lastIndex = -1;
    interpolation.reset();
}

int64_t NoiseLoop::indexAt (int64_t position) const noexcept
{
    // At 2000 values per second and 44100 Hz, position 22 gives 0.998, index 0, and position 23
    // gives 1.04, index 1.
    return (int64_t) std::floor ((double) position * tableRate / rate);
}

int64_t NoiseLoop::nextIndexChange (int64_t position) const noexcept
{
    if (indexAt (position) != lastIndex)
        return position;

    // The index never falls as the position grows: step from an estimate to the exact first
    // position past lastIndex. Beyond the count limit the position returns to 0 first.
    const double estimate = std::ceil ((double) (lastIndex + 1) * rate / tableRate);
    // At 2000 and 44100 Hz, position 1 with lastIndex 0 gives ceil (22.05) = 23. Rounding can put
    // the estimate off either way; the two loops settle it with indexAt itself, so the block form
    // changes values on the same frames as next.
    auto change = estimate < (double) countLimit ? std::max (position + 1, (int64_t) estimate) : countLimit + 1;

    while (change > position + 1 && indexAt (change - 1) > lastIndex)
        --change;

    while (change <= countLimit && indexAt (change) <= lastIndex)
        ++change;

    return change;
}

// The tables may differ in size and content; playInStep relies on the shared rates, position and
// index and on the section count.
bool NoiseLoop::playsInStepWith (const NoiseLoop& other) const noexcept
{
    // The low pass is always the design for the two rates.
    return ! table.empty() && ! other.table.empty() && tableRate == other.tableRate && rate == other.rate
           && count == other.count && lastIndex == other.lastIndex && interpolation.getCount() == sections
           && other.interpolation.getCount() == sections;
}

void NoiseLoop::nextWalls (NoiseLoop& left, NoiseLoop& right, StereoFrame* out, int numFrames) noexcept
{
    // A single frame costs less the plain way.
    if (numFrames == 1 || ! left.playsInStepWith (right))
    {
        for (int i = 0; i < numFrames; ++i)
            out[i] = { left.next(), right.next() };

        return;
    }

    if (left.wide && right.wide)
        playInStepWide (left, right, out, numFrames);
    else
        playInStepSse2 (left, right, out, numFrames);
}

void NoiseLoop::playInStepSse2 (NoiseLoop& left, NoiseLoop& right, StereoFrame* out, int numFrames) noexcept
{
    playInStep (left, right, out, numFrames);
}

void NoiseLoop::playInStepWide (NoiseLoop& left, NoiseLoop& right, StereoFrame* out, int numFrames) noexcept
{
    playInStep (left, right, out, numFrames);
}

inline void NoiseLoop::playInStep (NoiseLoop& left, NoiseLoop& right, StereoFrame* out, int numFrames) noexcept
{
    // Section j's input is section j - 1's output, so the two keep one history between them:
    // vj and wj, the last two values into section j, v4 and w4 the last two out of the
    // cascade. The coefficients stay in memory, the histories in registers.
    static_assert (sections == 4);
    Coefficients c[sections];
    auto& l = left.interpolation;
    auto& r = right.interpolation;

    for (int j = 0; j < sections; ++j)
        c[j] = { _mm_set_pd (r[j].b0, l[j].b0), _mm_set_pd (r[j].b1, l[j].b1), _mm_set_pd (r[j].b2, l[j].b2), _mm_set_pd (r[j].A1, l[j].A1), _mm_set_pd (r[j].A2, l[j].A2) };

    __m128d v0 = _mm_set_pd (r[0].x1, l[0].x1), w0 = _mm_set_pd (r[0].x2, l[0].x2);
    __m128d v1 = _mm_set_pd (r[0].y1, l[0].y1), w1 = _mm_set_pd (r[0].y2, l[0].y2);
    __m128d v2 = _mm_set_pd (r[1].y1, l[1].y1), w2 = _mm_set_pd (r[1].y2, l[1].y2);
    __m128d v3 = _mm_set_pd (r[2].y1, l[2].y1), w3 = _mm_set_pd (r[2].y2, l[2].y2);
    __m128d v4 = _mm_set_pd (r[3].y1, l[3].y1), w4 = _mm_set_pd (r[3].y2, l[3].y2);

    // Between the index changes the input is +0. Where the first section's input and its
    // last two inputs all are, its feed-forward sum is this constant, to the bit.
    const __m128d zero = _mm_setzero_pd();
    // Computed rather than set to 0, since a negative coefficient times +0 is -0 and the sum's
    // sign could differ.
    const __m128d quietFeed = _mm_add_pd (_mm_add_pd (_mm_mul_pd (c[0].b0, zero), _mm_mul_pd (c[0].b1, zero)), _mm_mul_pd (c[0].b2, zero));

    const auto rest = [&] (__m128d y0, int i) noexcept
    {
        const __m128d y1 = tick (c[1], y0, v1, w1, v2, w2);
        const __m128d y2 = tick (c[2], y1, v2, w2, v3, w3);
        const __m128d y3 = tick (c[3], y2, v3, w3, v4, w4);
        // The histories shift only after all three ticks have read them, and each w takes its v
        // before v is replaced.
        w1 = v1, v1 = y0;
        w2 = v2, v2 = y1;
        w3 = v3, v3 = y2;
        w4 = v4, v4 = y3;
        // Left is the low lane, right the high one; this store needs out aligned to 16 bytes.
        _mm_store_pd (&out[i].left, y3);
    };

    const auto played = [&] (__m128d x, int i) noexcept
    {
        const __m128d y0 = tick (c[0], x, v0, w0, v1, w1);
        w0 = v0, v0 = x;
        rest (y0, i);
    };

    // Leaves v0 and w0 alone: on a quiet frame both are +0 and stay so.
    const auto quietFirst = [&] (__m128d y1, __m128d y2) noexcept
    { return _mm_add_pd (_mm_add_pd (quietFeed, _mm_mul_pd (c[0].a1, y1)), _mm_mul_pd (c[0].a2, y2)); };
    const auto quiet = [&] (int i) noexcept
    { rest (quietFirst (v1, w1), i); };

    // Two quiet frames: the histories pass on by name rather than from register to register.
    const auto quietPair = [&] (int i) noexcept
    {
        const __m128d a0 = quietFirst (v1, w1);
        const __m128d a1 = tick (c[1], a0, v1, w1, v2, w2);
        const __m128d a2 = tick (c[2], a1, v2, w2, v3, w3);
        const __m128d a3 = tick (c[3], a2, v3, w3, v4, w4);
        // For the second frame a0 to a3 are the last values and the old v1 to v4 the ones before.
        const __m128d b0 = quietFirst (a0, v1);
        const __m128d b1 = tick (c[1], b0, a0, v1, a1, v2);
        const __m128d b2 = tick (c[2], b1, a1, v2, a2, v3);
        const __m128d b3 = tick (c[3], b2, a2, v3, a3, v4);
        w1 = a0, v1 = b0;
        w2 = a1, v2 = b1;
        w3 = a2, v3 = b2;
        w4 = a3, v4 = b3;
        _mm_store_pd (&out[i].left, a3);
        _mm_store_pd (&out[i + 1].left, b3);
    };

    // Zero stuffing divides the level by step, so each value is scaled up by it: 22.05 for 2000
    // values per second at 44100 Hz.
    const double step = left.rate / left.tableRate;
    const auto leftSize = (int64_t) left.table.size(), rightSize = (int64_t) right.table.size();
    int64_t position = left.count;
    auto change = left.nextIndexChange (position);

    // The first section's history is +0 only once two quiet frames have passed.
    const auto isPositiveZero = [] (__m128d v) noexcept
    { return _mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_castpd_si128 (v), _mm_setzero_si128())) == 0xffff; };
    // Frames before loudUntil run the first section in full. The test is on bits because -0 equals
    // 0 as a number.
    int loudUntil = isPositiveZero (v0) && isPositiveZero (w0) ? 0 : 2;
    constexpr int chunk = 64;

    for (int done = 0; done < numFrames;)
    {
        const int n = std::min (numFrames - done, chunk);

        // Where the table's values enter, first; then the cascade over the chunk.
        int events[chunk];
        __m128d values[chunk];
        int eventCount = 0;

        for (int i = 0; i < n; ++i)
        {
            if (position == change)
            {
                const auto k = left.indexAt (position);
                // Each wall wraps the shared index by its own size: k = 5 reads value 1 of a table
                // of 4 and value 2 of a table of 3.
                values[eventCount] = _mm_set_pd (step * right.table[(size_t) (k % rightSize)], step * left.table[(size_t) (k % leftSize)]);
                events[eventCount++] = i;
                left.lastIndex = k;
                change = left.nextIndexChange (position + 1);
            }

            if (++position > countLimit)
            {
                position = 0;
                change = left.nextIndexChange (position);
            }
        }

        // One pass more than there are events, for the frames after the last one.
        for (int e = 0, i = 0; e <= eventCount; ++e)
        {
            const int next = e < eventCount ? events[e] : n;

            for (const int loud = std::min (next, loudUntil); i < loud; ++i)
                played (zero, done + i);

            for (; i + 2 <= next; i += 2)
                quietPair (done + i);

            if (i < next)
                quiet (done + i++);

            if (e < eventCount)
            {
                played (values[e], done + i);
                // An event at i = 10 leaves i at 11 and loudUntil at 13, because frames 11 and 12
                // still have its value in the first section's input history.
                loudUntil = ++i + 2;
            }
        }

        // An event on the last of 64 frames sets 66, which carries 2 loud frames into the next
        // chunk.
        loudUntil = std::max (loudUntil - n, 0);
        done += n;
    }

    left.count = right.count = position;
    right.lastIndex = left.lastIndex;

    // Section j's output history is also section j + 1's input history, so v1 to v3 and w1 to w3
    // each go to two places.
    const auto store = [&] (int j, __m128d v, __m128d w, __m128d vNext, __m128d wNext)
    {
        BiquadPair::storeLanes (v, l[j].x1, r[j].x1);
        BiquadPair::storeLanes (w, l[j].x2, r[j].x2);
        BiquadPair::storeLanes (vNext, l[j].y1, r[j].y1);
        BiquadPair::storeLanes (wNext, l[j].y2, r[j].y2);
    };

    store (0, v0, w0, v1, w1);
    store (1, v1, w1, v2, w2);
    store (2, v2, w2, v3, w3);
    store (3, v3, w3, v4, w4);
}

double NoiseLoop::next() noexcept
{
    // Without a table neither the position nor the filter moves.
    if (table.empty())
        return 0.0;

    const auto k = indexAt (count);
    double s = 0.0;

    if (k != lastIndex)
    {
        s = rate / tableRate * table[(size_t) (k % (int64_t) table.size())];
        lastIndex = k;
    }

    if (++count > countLimit)
        count = 0;

    return interpolation.process (s);
}

void NoiseLoop::designInterpolation() noexcept
{
    // The corner, 800 Hz for 2000 values per second, lies below half the table rate, so the low
    // pass holds back the images that zero stuffing leaves above it. It depends on both rates, so
    // load and prepare must each come here.
    interpolation.designChebyshevLowPass (0.4 * tableRate / rate, rippleDb);
}
