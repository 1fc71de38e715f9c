#include "dsp/pickup/WowDelay.h"

#include "dsp/core/Decibels.h"
#include "dsp/filters/BiquadPair.h"
#include "dsp/filters/FilterDesign.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double baseDelaySeconds = 0.0006999999999999229;
constexpr int samplesPerEntry = 1000;
constexpr double slowestRpm = 50.0 / 3.0;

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

// std::floor and std::ceil, to the bit and the sign of a zero, without a library call where the
// value fits an int: the truncated value, moved by one where it lies on the wrong side.
constexpr double intLimit = 2147483647.0;

double floorOf (double v) noexcept
{
    if (! (std::abs (v) < intLimit))
        return std::floor (v);

    const double t = (double) (int) v;
    const double r = t > v ? t - 1.0 : t;
    return r == 0.0 ? std::copysign (0.0, v) : r;
}

double ceilOf (double v) noexcept
{
    if (! (std::abs (v) < intLimit))
        return std::ceil (v);

    const double t = (double) (int) v;
    const double r = t < v ? t + 1.0 : t;
    return r == 0.0 ? std::copysign (0.0, v) : r;
}

// The slot after one.
uint32_t nextSlot (uint32_t slot, uint32_t length) noexcept { return slot + 1 == length ? 0 : slot + 1; }

__m128d select (__m128d mask, __m128d ifSet, __m128d otherwise) noexcept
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

    if (_mm_movemask_pd (_mm_cmplt_pd (_mm_andnot_pd (signBit, steps), _mm_set1_pd (intLimit))) != 3)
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
    return select (_mm_cmpgt_pd (values, last), rounded.down, rounded.up);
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
    ring.reserve ((uint32_t) (2 * baseDelayFor (maxRate) + 1));

    for (auto& table : tables)
        table.reserve ((size_t) entriesFor (maxRate, slowestRpm));
}

void WowDelay::rebuild (double newRate, double newRpm)
{
    rate = newRate;
    rpm = newRpm;
    baseDelay = baseDelayFor (rate);
    ring.setLength ((uint32_t) (2 * baseDelay + 1));

    const double revolutionSeconds = 60.0 / rpm;
    const int entries = entriesFor (rate, rpm);

    if (tableIndex >= entries)
        tableIndex = 0;

    for (int row = 0; row < numTables; ++row)
    {
        const auto& profile = profiles[row];
        auto& table = tables[row];
        table.resize ((size_t) entries);

        for (int j = 0; j < entries; ++j)
        {
            const double t = j * (double) samplesPerEntry / rate;
            double sum = 0.0;

            for (int h = 1; h <= 8; ++h)
                sum += profile.amplitudes[h - 1] * std::sin (h * (2.0 * pi / revolutionSeconds) * t + profile.phases[h - 1]);

            table[(size_t) j] = sum * profile.scale * rate;
        }
    }

    smoother.setCoefficients (besselLowPass2 (16.0 / revolutionSeconds / rate));
}

void WowDelay::reset() noexcept
{
    ring.clear();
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
    if (ring.getLength() == 0)
        return walls;

    ring.push (walls);

    // baseDelay slots after the write position, in a ring of 2 baseDelay + 1.
    const auto slot = ring.getWritePosition() + (uint32_t) baseDelay;
    return ring.atSlot (slot >= ring.getLength() ? slot - ring.getLength() : slot);
}

void WowDelay::process (StereoFrame* walls, int numFrames) noexcept
{
    for (int i = 0; i < numFrames; ++i)
        walls[i] = process (walls[i]);
}

inline __m128d WowDelay::readCubic (double delay) const noexcept
{
    const auto length = ring.getLength();
    double whole;
    const double* p;
    __m128d around[4];

    const auto gather = [&] (uint32_t slot)
    {
        for (auto& frame : around)
        {
            frame = _mm_load_pd (&ring.atSlot (slot).left);
            slot = nextSlot (slot, length);
        }

        p = reinterpret_cast<const double*> (around);
    };

    // p0 is the slot write position + whole - 1 modulo the length. A delay within the ring, the
    // usual case, needs no division for it, and its four slots mostly lie in a row.
    if (delay > 0.0 && delay < (double) length)
    {
        whole = (double) (int) delay;
        auto slot = ring.getWritePosition() + (uint32_t) whole + length - 1;
        slot = slot >= length ? slot - length : slot;
        slot = slot >= length ? slot - length : slot;
        p = &ring.atSlot (slot).left;

        if (slot + 3 >= length)
            gather (slot);
    }
    else
    {
        whole = floorOf (delay);
        gather ((ring.getWritePosition() + (uint32_t) ((int64_t) whole % length + length) - 1) % length);
    }

    const __m128d p0 = _mm_load_pd (p), p1 = _mm_load_pd (p + 2), p2 = _mm_load_pd (p + 4), p3 = _mm_load_pd (p + 6);

    // The Catmull-Rom cubic, each lane with the arithmetic and order of the StereoFrame form
    // ((2 p1 - 2 p2 + m1 + m2) x + (3 p2 - 3 p1 - 2 m1 - m2)) x x + m1 x + p1.
    const __m128d half = _mm_set1_pd (0.5), two = _mm_set1_pd (2.0), three = _mm_set1_pd (3.0);
    const __m128d x = _mm_set1_pd (delay - whole);
    const __m128d m1 = _mm_mul_pd (half, _mm_sub_pd (p2, p0));
    const __m128d m2 = _mm_mul_pd (half, _mm_sub_pd (p3, p1));
    const __m128d a = _mm_add_pd (_mm_add_pd (_mm_sub_pd (_mm_mul_pd (two, p1), _mm_mul_pd (two, p2)), m1), m2);
    const __m128d b = _mm_sub_pd (_mm_sub_pd (_mm_sub_pd (_mm_mul_pd (three, p2), _mm_mul_pd (three, p1)), _mm_mul_pd (two, m1)), m2);
    const __m128d cubic = _mm_mul_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (a, x), b), x), x);
    return _mm_add_pd (_mm_add_pd (cubic, _mm_mul_pd (m1, x)), p1);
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
    modulate (walls, numFrames);
}

void WowDelay::modulateWide (StereoFrame* walls, int numFrames) noexcept
{
    modulate (walls, numFrames);
}

inline void WowDelay::modulate (StereoFrame* walls, int numFrames) noexcept
{
    // The walls' last values and the smoother's state stay in registers over the block.
    __m128d last = _mm_loadh_pd (_mm_load_sd (&lastLeft), &lastRight);

    if (ring.getLength() == 0)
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

    for (int i = 0; i < numFrames; ++i)
    {
        last = quantiseLanes (_mm_load_pd (&walls[i].left), last);
        ring.push (BiquadPair::toFrame (last));

        if (++frames > samplesPerEntry - 1)
        {
            entry = (entry + 1) % (int) table.size();
            frames = 0;
            swing = baseDelay + table[(size_t) entry];
        }

        // MonoBiquad::tick's arithmetic.
        const double x = swing;
        const double delay = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = delay;

        _mm_store_pd (&walls[i].left, readCubic (delay));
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
