#include "dsp/pickup/WowDelay.h"

#include "dsp/core/Decibels.h"
#include "dsp/core/MathConstants.h"
#include "dsp/core/MemoryCommit.h"
#include "dsp/core/Rounding.h"
#include "dsp/disc/DiscSpeeds.h"
#include "dsp/filters/BiquadPair.h"
#include "dsp/filters/FilterDesign.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <immintrin.h>

namespace
{
constexpr double baseDelaySeconds = 0.0006999999999999229;
constexpr int samplesPerEntry = 1000;

// Frames a block loop takes at a time, and the line's room beyond the ring: the ring moves back
// once per lineFrames frames.
constexpr int chunkFrames = 64;
constexpr uint32_t lineFrames = 1024;

struct WowProfile
{
    double amplitudes[8];
    double phases[8];
    double scale; // frames per unit of the harmonic sum, per sample of rate
};

const WowProfile profiles[] {
    { { 621.398, 382.901, 305.361, 187.913, 70.346, 220.997, 97.368, 84.622 },
      { 2.18, 1.069, 0.415, 2.857, 3.13, -3.133, 1.319, 1.281 },
      std::ldexp (1.0, -15) * 0.01 * 0.0996060551522786 * decibelsToGain (17.11) },
    { { 2288.0, 642.856, 433.217, 177.187, 64.243, 172.118, 131.612, 118.067 },
      { 2.922, -2.635, 0.801, -0.082, 0.167, -2.506, -0.421, -2.352 },
      std::ldexp (1.0, -15) * 0.01 * 0.0996060551522786 * decibelsToGain (16.93) },
    { { 1.852926, 0.648735, 0.047432, 0.068646, 0.007706, 0.008299, 0.03764, 1.332155 },
      { 2.44, 1.559, -1.102, 0.648, 2.2, 0.901, 0.935, 2.463 },
      0.01 * 0.10000000000000009 * 0.0084 }
};

int entriesFor (double rate, double rpm) noexcept { return std::max (1, (int) std::floor (60.0 / rpm * rate / samplesPerEntry + 0.5)); }

// The slot after one.
uint32_t nextSlot (uint32_t slot, uint32_t length) noexcept { return slot + 1 == length ? 0 : slot + 1; }

// The Catmull-Rom cubic on either width of vectors, each lane with the arithmetic and order of
// the StereoFrame form ((2 p1 - 2 p2 + m1 + m2) x + (3 p2 - 3 p1 - 2 m1 - m2)) x x + m1 x + p1.
template <typename Lanes>
[[gnu::always_inline]] inline void catmullRom (const Lanes (&p)[4], const Lanes& x, Lanes& out) noexcept
{
    const Lanes m1 = 0.5 * (p[2] - p[0]);
    const Lanes m2 = 0.5 * (p[3] - p[1]);
    const Lanes a = 2.0 * p[1] - 2.0 * p[2] + m1 + m2;
    const Lanes b = 3.0 * p[2] - 3.0 * p[1] - 2.0 * m1 - m2;
    out = (a * x + b) * x * x + m1 * x + p[1];
}

__m128d selectLanes (__m128d mask, __m128d ifSet, __m128d otherwise) noexcept
{
    return _mm_or_pd (_mm_and_pd (mask, ifSet), _mm_andnot_pd (mask, otherwise));
}

/** Both walls in whole steps, rounded down and rounded up, back in metres. */
struct Rounded
{
    __m128d down, up;
};

Rounded roundedSteps (__m128d values) noexcept
{
    // Without branches, whose direction a noisy wall would make a coin toss: floor and ceil of
    // each lane from its truncation, which carries the sign of the steps into a zero, and a
    // step towards the value subtracted, which keeps that zero's sign as std::floor and
    // std::ceil give it.
    const __m128d step = _mm_set1_pd (WowDelay::quantisationStep);
    const __m128d steps = _mm_div_pd (values, step);
    const __m128d signBit = _mm_set1_pd (-0.0);

    if (_mm_movemask_pd (_mm_cmplt_pd (_mm_andnot_pd (signBit, steps), _mm_set1_pd (truncatesThroughInt))) != 3)
    {
        alignas (16) double lanes[2];
        _mm_store_pd (lanes, steps);
        return { _mm_mul_pd (_mm_set_pd (floorOf (lanes[1]), floorOf (lanes[0])), step), _mm_mul_pd (_mm_set_pd (ceilOf (lanes[1]), ceilOf (lanes[0])), step) };
    }

    const __m128d truncated = _mm_or_pd (_mm_cvtepi32_pd (_mm_cvttpd_epi32 (steps)), _mm_and_pd (signBit, steps));
    const __m128d down = _mm_sub_pd (truncated, _mm_and_pd (_mm_cmpgt_pd (truncated, steps), _mm_set1_pd (1.0)));
    const __m128d up = _mm_sub_pd (truncated, _mm_and_pd (_mm_cmplt_pd (truncated, steps), _mm_set1_pd (-1.0)));
    return { _mm_mul_pd (down, step), _mm_mul_pd (up, step) };
}

/** The walls' quantisation: down while each rises above its last value, up otherwise. Only the
    comparison waits for the last frame's result. */
__m128d quantiseLanes (__m128d values, __m128d last) noexcept
{
    const auto rounded = roundedSteps (values);
    return selectLanes (_mm_cmpgt_pd (values, last), rounded.down, rounded.up);
}
} // namespace

int WowDelay::baseDelayFor (double rate) noexcept
{
    return (int) std::floor (rate * baseDelaySeconds + 0.5);
}

WowDelay::WowDelay()
{
    reset();
}

void WowDelay::reserve (double maxRate)
{
    const auto frames = (size_t) (2 * baseDelayFor (maxRate) + 1) + lineFrames;

    if (frames > line.getSize())
    {
        AlignedBuffer<StereoFrame> wider (frames);
        std::copy (line.data() + end - length, line.data() + end, wider.data());
        line = std::move (wider);
        end = length;
    }

    // A new speed rebuilds the tables, possibly on the audio thread.
    for (auto& table : tables)
    {
        table.reserve ((size_t) entriesFor (maxRate, slowestRpm));
        commitCapacity (table);
    }
}

void WowDelay::rebuild (double newRate, double newRpm)
{
    rate = newRate;
    rpm = newRpm;
    baseDelay = baseDelayFor (rate);
    setLength ((uint32_t) (2 * baseDelay + 1));

    const double revolutionSeconds = 60.0 / rpm;
    const int entries = entriesFor (rate, rpm);

    if (tableIndex >= entries)
        tableIndex = 0;

    // Only the table in use is built: a new speed rebuilds on the audio thread, and each entry
    // costs eight sines.
    const auto& profile = profiles[tableSelect];
    auto& table = tables[(size_t) tableSelect];
    table.resize ((size_t) entries);

    for (int j = 0; j < entries; ++j)
    {
        const double t = j * (double) samplesPerEntry / rate;
        double sum = 0.0;

        for (int h = 1; h <= 8; ++h)
            sum += profile.amplitudes[h - 1] * std::sin (h * (2.0 * pi / revolutionSeconds) * t + profile.phases[h - 1]);

        table[(size_t) j] = sum * profile.scale * rate;
    }

    smoother.setCoefficients (besselLowPass2 (16.0 / revolutionSeconds / rate));
}

void WowDelay::setLength (uint32_t newLength)
{
    if (newLength == length)
        return;

    const auto kept = std::min (length, newLength);
    StereoFrame* const frames = line.data();

    if ((size_t) newLength + lineFrames > line.getSize())
    {
        AlignedBuffer<StereoFrame> wider ((size_t) newLength + lineFrames);
        std::copy (frames + end - kept, frames + end, wider.data() + newLength - kept);
        line = std::move (wider);
    }
    else
    {
        std::memmove (frames + newLength - kept, frames + end - kept, kept * sizeof (StereoFrame));
        std::fill (frames, frames + newLength - kept, StereoFrame {});
    }

    length = newLength;
    end = newLength;
}

void WowDelay::makeRoom (int numFrames) noexcept
{
    if (end + (uint32_t) numFrames > line.getSize())
    {
        std::memmove (line.data(), line.data() + end - length, length * sizeof (StereoFrame));
        end = length;
    }
}

void WowDelay::reset() noexcept
{
    std::fill (line.data(), line.data() + length, StereoFrame {});
    end = length;
    count = 0;
    tableIndex = 0;
    smoother.reset();

    // The smoother has unit gain at DC: its settled state for the base delay is that delay.
    const auto settled = (double) baseDelay;
    smoother.x1 = smoother.x2 = smoother.y1 = smoother.y2 = settled;
    lastLeft = lastRight = 0.0;
}

StereoFrame WowDelay::process (StereoFrame walls) noexcept
{
    // Not rebuilt for a rate yet: nothing to delay by.
    if (length == 0)
        return walls;

    makeRoom (1);
    line[end++] = walls;

    // baseDelay frames after the oldest, in a ring of 2 baseDelay + 1.
    return line[end - length + (uint32_t) baseDelay];
}

void WowDelay::process (StereoFrame* walls, int numFrames) noexcept
{
    for (int i = 0; i < numFrames; ++i)
        walls[i] = process (walls[i]);
}

inline const double* WowDelay::cubicTaps (const StereoFrame* oldest, double delay, double& whole, double (&around)[8]) const noexcept
{
    // The first tap lies whole - 1 frames after the oldest, modulo the length. A delay within
    // the ring, the usual case, needs no division for it, and its four frames mostly lie in a
    // row.
    uint32_t first;

    if (delay > 0.0 && delay < (double) length)
    {
        whole = (double) (int) delay;
        first = (uint32_t) whole + length - 1;
        first = first >= length ? first - length : first;

        if (first + 3 < length)
            return &oldest[first].left;
    }
    else
    {
        whole = floorOf (delay);
        first = ((uint32_t) ((int64_t) whole % length + length) - 1) % length;
    }

    for (int j = 0; j < 8; j += 2)
    {
        _mm_store_pd (around + j, _mm_load_pd (&oldest[first].left));
        first = nextSlot (first, length);
    }

    return around;
}

inline __m128d WowDelay::readCubic (const StereoFrame* oldest, double delay) const noexcept
{
    // Plain doubles for the gathered taps: frames would be zeroed first.
    double whole;
    alignas (16) double around[8];
    const double* taps = cubicTaps (oldest, delay, whole, around);
    const __m128d p[4] { _mm_load_pd (taps), _mm_load_pd (taps + 2), _mm_load_pd (taps + 4), _mm_load_pd (taps + 6) };
    __m128d out;
    catmullRom (p, _mm_set1_pd (delay - whole), out);
    return out;
}

void WowDelay::readCubicPair (const StereoFrame* oldest, const double* delays, StereoFrame* out) const noexcept
{
    double whole[2];
    alignas (16) double around[2][8];
    const double* a = cubicTaps (oldest, delays[0], whole[0], around[0]);
    const double* b = cubicTaps (oldest + 1, delays[1], whole[1], around[1]);
    __m256d p[4];

    for (int j = 0; j < 4; ++j)
        p[j] = _mm256_set_m128d (_mm_load_pd (b + 2 * j), _mm_load_pd (a + 2 * j));

    const __m256d x = _mm256_set_m128d (_mm_set1_pd (delays[1] - whole[1]), _mm_set1_pd (delays[0] - whole[0]));
    __m256d y;
    catmullRom (p, x, y);
    _mm256_storeu_pd (&out->left, y);
}

StereoFrame WowDelay::processModulated (StereoFrame walls) noexcept
{
    processModulated (&walls, 1);
    return walls;
}

void WowDelay::processModulated (StereoFrame* walls, int numFrames) noexcept
{
    if (wide)
        modulateWide (walls, numFrames);
    else
        modulateSse2 (walls, numFrames);
}

void WowDelay::modulateSse2 (StereoFrame* walls, int numFrames) noexcept
{
    modulate<false> (walls, numFrames);
}

void WowDelay::modulateWide (StereoFrame* walls, int numFrames) noexcept
{
    modulate<true> (walls, numFrames);
}

template <bool wideVectors>
inline void WowDelay::modulate (StereoFrame* walls, int numFrames) noexcept
{
    // The walls' last values and the smoother's state stay in registers over the block.
    __m128d last = _mm_loadh_pd (_mm_load_sd (&lastLeft), &lastRight);

    if (length == 0)
    {
        for (int i = 0; i < numFrames; ++i)
            _mm_store_pd (&walls[i].left, last = quantiseLanes (_mm_load_pd (&walls[i].left), last));

        BiquadPair::storeLanes (last, lastLeft, lastRight);
        return;
    }

    const auto& table = tables[(size_t) tableSelect];
    const double b0 = smoother.b0, b1 = smoother.b1, b2 = smoother.b2, a1 = smoother.A1, a2 = smoother.A2;
    double x1 = smoother.x1, x2 = smoother.x2, y1 = smoother.y1, y2 = smoother.y2;
    int frames = count, entry = tableIndex;
    double swing = baseDelay + table[(size_t) entry];

    // Once the swing has stayed for two frames, the smoother's three inputs are the same value
    // and its feed-forward sum a constant, to the bit.
    const auto steadyFeed = [&]
    { return b0 * swing + b1 * swing + b2 * swing; };
    const auto same = [] (double a, double b)
    { return std::memcmp (&a, &b, sizeof (double)) == 0; };
    double feed = steadyFeed();
    int unsettled = same (x1, swing) && same (x2, swing) ? 0 : 2;

    // A chunk at a time: its walls into the line, then the delays, then the reads, each frame
    // from the ring as it stood after its own walls went in.
    for (int done = 0; done < numFrames;)
    {
        const int n = std::min (numFrames - done, chunkFrames);
        StereoFrame* const chunk = walls + done;
        makeRoom (n);
        StereoFrame* const pushed = line.data() + end;

        for (int i = 0; i < n; ++i)
        {
            last = quantiseLanes (_mm_load_pd (&chunk[i].left), last);
            _mm_store_pd (&pushed[i].left, last);
        }

        double delays[chunkFrames];

        for (int i = 0; i < n; ++i)
        {
            if (++frames > samplesPerEntry - 1)
            {
                entry = (entry + 1) % (int) table.size();
                frames = 0;
                swing = baseDelay + table[(size_t) entry];
                feed = steadyFeed();
                unsettled = 2;
            }

            // MonoBiquad::tick's arithmetic.
            const double x = swing;
            const double delay = (unsettled > 0 ? b0 * x + b1 * x1 + b2 * x2 : feed) + a1 * y1 + a2 * y2;
            unsettled -= unsettled > 0 ? 1 : 0;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = delay;
            delays[i] = delay;
        }

        const StereoFrame* const oldest = pushed + 1 - length;
        int i = 0;

        if constexpr (wideVectors)
            for (; i + 2 <= n; i += 2)
                readCubicPair (oldest + i, delays + i, chunk + i);

        for (; i < n; ++i)
            _mm_store_pd (&chunk[i].left, readCubic (oldest + i, delays[i]));

        end += (uint32_t) n;
        done += n;
    }

    count = frames;
    tableIndex = entry;
    smoother.x1 = x1;
    smoother.x2 = x2;
    smoother.y1 = y1;
    smoother.y2 = y2;
    BiquadPair::storeLanes (last, lastLeft, lastRight);
}

StereoFrame WowDelay::quantise (StereoFrame walls) noexcept
{
    // The walls arrive in two registers: joined there, not through memory. The last values
    // load as they were stored, one lane at a time, so that each load takes its store's value
    // straight from the store buffer.
    const __m128d values = _mm_unpacklo_pd (_mm_set_sd (walls.left), _mm_set_sd (walls.right));
    const __m128d quantised = quantiseLanes (values, _mm_loadh_pd (_mm_load_sd (&lastLeft), &lastRight));
    BiquadPair::storeLanes (quantised, lastLeft, lastRight);
    return { lastLeft, lastRight };
}
