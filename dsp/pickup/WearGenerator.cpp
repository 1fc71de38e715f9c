#include "dsp/pickup/WearGenerator.h"

#include "dsp/core/Decibels.h"
#include "dsp/filters/BiquadPair.h"
#include "dsp/filters/FilterDesign.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace
{
constexpr double wallScale = 5.890486225480861; // 15 pi / 8
constexpr double referenceRate = 44100.0;

// The force of the stylus against the wall as a function of the averaged acceleration (m/s^2
// of the scaled wall): quadratic up to a limit outwards, a dead zone then a slope inwards.
// Both sides are computed and one chosen, which keeps the loops over a block free of branches.
double scrapeForce (double e) noexcept
{
    const double outwards = e > 628.0 ? 800.0 : 0.0020284798571950182 * e * e;
    const double inwards = e >= -150.0 ? 0.0 : std::min (1200.0, -90.0 - 0.6 * e);
    return e >= 0.0 ? outwards : inwards;
}

// How closely a worn stylus still follows the wall at that acceleration (1 = fully): from 0.85
// at rest back to 1 at 80 outwards or 110 inwards.
double followFactor (double e) noexcept
{
    const bool near = e >= 0.0 ? e <= 80.0 : e >= -110.0;
    const double k = 0.85 + 0.15 * std::abs (e) / (e >= 0.0 ? 80.0 : 110.0);
    return near ? k : 1.0;
}
__m128d select (__m128d mask, __m128d ifSet, __m128d otherwise) noexcept
{
    return _mm_or_pd (_mm_and_pd (mask, ifSet), _mm_andnot_pd (mask, otherwise));
}

// scrapeForce and the follow term u of process, two frames at a time with the same arithmetic
// and no branches: the acceleration of a noisy wall changes sign too often to predict. Returns
// the frames done, an even number.
int forceAndFollow (const double* sums, double perValue, double amount, int count, double* force, double* u) noexcept
{
    const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd (1.0);
    int i = 0;

    for (; i + 2 <= count; i += 2)
    {
        const __m128d e = _mm_mul_pd (_mm_loadu_pd (sums + i), _mm_set1_pd (perValue));
        const __m128d outwards = _mm_cmpge_pd (e, zero);

        const __m128d quadratic = _mm_mul_pd (_mm_mul_pd (_mm_set1_pd (0.0020284798571950182), e), e);
        const __m128d slope = _mm_min_pd (_mm_sub_pd (_mm_set1_pd (-90.0), _mm_mul_pd (_mm_set1_pd (0.6), e)), _mm_set1_pd (1200.0));
        const __m128d pushing = select (_mm_cmpgt_pd (e, _mm_set1_pd (628.0)), _mm_set1_pd (800.0), quadratic);
        const __m128d pulling = select (_mm_cmpge_pd (e, _mm_set1_pd (-150.0)), zero, slope);
        _mm_storeu_pd (force + i, select (outwards, pushing, pulling));

        const __m128d near = select (outwards, _mm_cmple_pd (e, _mm_set1_pd (80.0)), _mm_cmpge_pd (e, _mm_set1_pd (-110.0)));
        const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), e);
        const __m128d reach = select (outwards, _mm_set1_pd (80.0), _mm_set1_pd (110.0));
        const __m128d k = _mm_add_pd (_mm_set1_pd (0.85), _mm_div_pd (_mm_mul_pd (_mm_set1_pd (0.15), magnitude), reach));
        const __m128d follow = select (near, k, one);
        _mm_storeu_pd (u + i, _mm_sub_pd (one, _mm_mul_pd (_mm_sub_pd (one, follow), _mm_set1_pd (amount))));
    }

    return i;
}
} // namespace

WearGenerator::WearGenerator()
    : WearGenerator (SerialSeed::next())
{
}

WearGenerator::WearGenerator (SerialSeed randomState)
    : seed (randomState)
{
}

int WearGenerator::averageLength (double rate) noexcept
{
    return (int) std::floor (6.0 * rate / referenceRate + 0.5);
}

void WearGenerator::reserve (double maxRate)
{
    accelerations.reserve ((uint32_t) averageLength (maxRate));
}

void WearGenerator::prepare (double newRate)
{
    if (newRate == rate)
        return;

    rate = newRate;
    const int n = averageLength (rate);
    accelerations.setLength ((uint32_t) n);
    smoother.setCoefficients (movingAverageLowPass (n));

    auto bessel = besselLowPass2 (15000.0 / rate).getCoefficients();
    constexpr double burstScale = 5.141890467449263e-10;
    bessel.b0 *= burstScale;
    bessel.b1 *= burstScale;
    bessel.b2 *= burstScale;
    burstFilter[0].setCoefficients (bessel);
    burstFilter[1].setCoefficients (highShelf (1200.0 / rate, 0.7, decibelsToGain (-16.0)));
}

void WearGenerator::reset() noexcept
{
    first = true;
    burstFilter.reset();
}

double WearGenerator::nextBurst (Burst& state, double force) noexcept
{
    if (state.count < state.interval)
    {
        state.sumOfSquares += force * force;
        ++state.count;
        return 0.0;
    }

    double burst = 0.0;

    if (state.interval != 0)
        burst = std::sqrt (state.sumOfSquares / state.interval) * (rate / referenceRate) * amount * 50.0;

    const int span = (int) (rate * 0.01);
    state.interval = span > 0 ? (int) (seed.draw() % (uint32_t) span) : 0;
    state.sumOfSquares = 0.0;
    state.count = 0;
    return burst;
}

double WearGenerator::process (double wallMetres) noexcept
{
    const double x = wallMetres * wallScale;

    if (first)
    {
        lastX = x;
        smoother.x1 = x;
        smoother.y1 = x;
    }

    const double velocity = (x - lastX) * rate;
    const double acceleration = (velocity - (first ? velocity : lastVelocity)) * rate;
    lastX = x;
    lastVelocity = velocity;

    if (first)
    {
        accelerations.reset (acceleration);
        first = false;
    }

    accelerations.push (acceleration);
    const double e = accelerations.getAverage();
    const double force = scrapeForce (e);

    const double burst = nextBurst (burstState, force);
    const double smoothed = smoother.tick (x);
    const double u = 1.0 - (1.0 - followFactor (e)) * amount;
    const double w = u < 1.0 ? (1.0 - u) * (smoothed - x) : 0.0;

    return burstFilter.process (burst) + w;
}

void WearGenerator::processWalls (WearGenerator& left, WearGenerator& right, const StereoFrame* walls, StereoFrame* out, int numFrames) noexcept
{
    // The first frame after a reset seeds each wall's state; a single frame costs less the
    // plain way.
    if (numFrames > 0 && (left.first || right.first || numFrames == 1))
    {
        out[0] = { left.process (walls[0].left), right.process (walls[0].right) };

        if (numFrames > 1)
            processWalls (left, right, walls + 1, out + 1, numFrames - 1);

        return;
    }

    const __m128d sb0 = _mm_set_pd (right.smoother.b0, left.smoother.b0), sb1 = _mm_set_pd (right.smoother.b1, left.smoother.b1);
    const __m128d sa1 = _mm_set_pd (right.smoother.A1, left.smoother.A1);
    __m128d sx1 = _mm_set_pd (right.smoother.x1, left.smoother.x1), sy1 = _mm_set_pd (right.smoother.y1, left.smoother.y1);
    BiquadPair bursts[2] { { left.burstFilter[0], right.burstFilter[0] }, { left.burstFilter[1], right.burstFilter[1] } };

    for (int done = 0; done < numFrames;)
    {
        const int n = std::min (numFrames - done, passFrames);
        double x[2][passFrames], u[2][passFrames], burst[2][passFrames];
        left.analyse (walls + done, &StereoFrame::left, n, x[0], u[0], burst[0]);
        right.analyse (walls + done, &StereoFrame::right, n, x[1], u[1], burst[1]);

        for (int i = 0; i < n; ++i)
        {
            const __m128d wall = _mm_set_pd (x[1][i], x[0][i]);
            const __m128d smoothed = _mm_add_pd (_mm_add_pd (_mm_mul_pd (sb0, wall), _mm_mul_pd (sb1, sx1)), _mm_mul_pd (sa1, sy1));
            sx1 = wall;
            sy1 = smoothed;

            const __m128d scraped = bursts[1].tick (bursts[0].tick (_mm_set_pd (burst[1][i], burst[0][i])));

            // u < 1 ? (1 - u) (smoothed - wall) : 0, both lanes at once.
            const __m128d follow = _mm_set_pd (u[1][i], u[0][i]);
            const __m128d one = _mm_set1_pd (1.0);
            const __m128d smoothing = _mm_and_pd (_mm_cmplt_pd (follow, one), _mm_mul_pd (_mm_sub_pd (one, follow), _mm_sub_pd (smoothed, wall)));
            _mm_store_pd (&out[done + i].left, _mm_add_pd (scraped, smoothing));
        }

        done += n;
    }

    BiquadPair::storeLanes (sx1, left.smoother.x1, right.smoother.x1);
    BiquadPair::storeLanes (sy1, left.smoother.y1, right.smoother.y1);

    for (int j = 0; j < 2; ++j)
        bursts[j].store (left.burstFilter[j], right.burstFilter[j]);
}

void WearGenerator::analyse (const StereoFrame* walls, double StereoFrame::*wall, int numFrames, double* x, double* u, double* burst) noexcept
{
    double e[passFrames];
    double lx = lastX, lv = lastVelocity;

    for (int i = 0; i < numFrames; ++i)
    {
        x[i] = walls[i].*wall * wallScale;
        const double velocity = (x[i] - lx) * rate;
        e[i] = (velocity - lv) * rate;
        lx = x[i];
        lv = velocity;
    }

    lastX = lx;
    lastVelocity = lv;

    accelerations.push (e, e, numFrames);
    const double perValue = 1.0 / (double) accelerations.getLength();
    double force[passFrames];

    const int paired = forceAndFollow (e, perValue, amount, numFrames, force, u);

    for (int i = paired; i < numFrames; ++i)
    {
        const double average = e[i] * perValue;
        force[i] = scrapeForce (average);
        u[i] = 1.0 - (1.0 - followFactor (average)) * amount;
    }

    auto state = burstState;

    for (int i = 0; i < numFrames; ++i)
        burst[i] = nextBurst (state, force[i]);

    burstState = state;
}
