#include "dsp/pickup/WowDelay.h"

#include "dsp/core/Decibels.h"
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

StereoFrame WowDelay::processModulated (StereoFrame walls) noexcept
{
    if (ring.getLength() == 0)
        return quantise (walls);

    ring.push (quantise (walls));

    const auto& table = tables[(size_t) tableSelect];

    if (++count > samplesPerEntry - 1)
    {
        tableIndex = (tableIndex + 1) % (int) table.size();
        count = 0;
    }

    return readCubic (smoother.tick (baseDelay + table[(size_t) tableIndex]));
}

StereoFrame WowDelay::quantise (StereoFrame walls) noexcept
{
    // Both walls at once and without branches, whose direction a noisy wall would make a coin
    // toss: floor and ceil of each from its truncation, the one that moves towards the last
    // value chosen, a zero given the sign of the steps as std::floor and std::ceil give it.
    // The walls arrive in two registers: joined there, not through memory.
    const __m128d values = _mm_unpacklo_pd (_mm_set_sd (walls.left), _mm_set_sd (walls.right));
    const __m128d steps = _mm_div_pd (values, _mm_set1_pd (quantisationStep));
    const __m128d signBit = _mm_set1_pd (-0.0);

    if (_mm_movemask_pd (_mm_cmplt_pd (_mm_andnot_pd (signBit, steps), _mm_set1_pd (intLimit))) != 3)
        return { quantise (walls.left, lastLeft), quantise (walls.right, lastRight) };

    const __m128d one = _mm_set1_pd (1.0);
    const __m128d truncated = _mm_cvtepi32_pd (_mm_cvttpd_epi32 (steps));
    const __m128d down = _mm_sub_pd (truncated, _mm_and_pd (_mm_cmpgt_pd (truncated, steps), one));
    const __m128d up = _mm_add_pd (truncated, _mm_and_pd (_mm_cmplt_pd (truncated, steps), one));
    // The last values load as they were stored, one lane at a time, so that each load takes
    // its store's value straight from the store buffer.
    const __m128d last = _mm_loadh_pd (_mm_load_sd (&lastLeft), &lastRight);
    const __m128d rising = _mm_cmpgt_pd (values, last);
    __m128d rounded = _mm_or_pd (_mm_and_pd (rising, down), _mm_andnot_pd (rising, up));
    const __m128d isZero = _mm_cmpeq_pd (rounded, _mm_setzero_pd());
    rounded = _mm_or_pd (_mm_andnot_pd (isZero, rounded), _mm_and_pd (isZero, _mm_and_pd (signBit, steps)));

    const __m128d quantised = _mm_mul_pd (rounded, _mm_set1_pd (quantisationStep));
    _mm_store_sd (&lastLeft, quantised);
    _mm_storeh_pd (&lastRight, quantised);
    return { lastLeft, lastRight };
}

double WowDelay::quantise (double value, double& last) noexcept
{
    const double steps = value / quantisationStep;
    last = (value > last ? floorOf (steps) : ceilOf (steps)) * quantisationStep;
    return last;
}

StereoFrame WowDelay::readCubic (double delay) const noexcept
{
    const double whole = floorOf (delay);
    const double x = delay - whole;
    const auto length = ring.getLength();

    // The slot of p0, write position + whole - 1 modulo the length; a delay within the ring, the
    // usual case, needs no division for it.
    uint32_t slot;

    if (whole >= 0.0 && whole < (double) length)
    {
        slot = ring.getWritePosition() + (uint32_t) whole + length - 1;
        slot = slot >= length ? slot - length : slot;
        slot = slot >= length ? slot - length : slot;
    }
    else
    {
        slot = (ring.getWritePosition() + (uint32_t) ((int64_t) whole % length + length) - 1) % length;
    }

    const StereoFrame p0 = ring.atSlot (slot);
    const StereoFrame p1 = ring.atSlot (slot = nextSlot (slot, length));
    const StereoFrame p2 = ring.atSlot (slot = nextSlot (slot, length));
    const StereoFrame p3 = ring.atSlot (nextSlot (slot, length));
    const StereoFrame m1 = 0.5 * (p2 - p0);
    const StereoFrame m2 = 0.5 * (p3 - p1);

    return ((2.0 * p1 - 2.0 * p2 + m1 + m2) * x + (3.0 * p2 - 3.0 * p1 - 2.0 * m1 - m2)) * x * x + m1 * x + p1;
}
