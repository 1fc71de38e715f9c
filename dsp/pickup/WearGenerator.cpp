/*
 * Turns the motion of each groove wall into a displacement to add to it: filtered bursts driven by
 * the wall's averaged acceleration, plus a pull towards a smoothed copy of the wall where the
 * amount is positive. prepare has to come first, as it sets the rate, the averaging window and the
 * filters. process takes one wall through one frame, while processWalls takes both through a
 * block, with process seeding the history and vector passes doing the rest. Both routes leave
 * their state in the same members, so calls to them can be mixed.
 */
#include "dsp/pickup/WearGenerator.h"

#include "dsp/core/Decibels.h"
#include "dsp/filters/BiquadPair.h"
#include "dsp/filters/FilterDesign.h"

#include <algorithm>
#include <cmath>

#include <immintrin.h>

namespace
{
constexpr double wallScale = 5.890486225480861; // 15 pi / 8
constexpr double referenceRate = 44100.0;

// The force of the stylus against the wall as a function of the averaged acceleration (m/s^2
// of the scaled wall): quadratic up to a limit outwards, a dead zone then a slope inwards.
// Both sides are computed and one chosen, which keeps the loops over a block free of branches.
double scrapeForce (double e) noexcept
{
    // The quadratic reaches 800 at 628 (0.00202848 x 394384), so the force meets its limit without
    // a jump.
    const double outwards = e > 628.0 ? 800.0 : 0.0020284798571950182 * e * e;
    // The slope starts from 0 at the edge of the dead zone (-90 + 0.6 x 150) and reaches the limit
    // of 1200 at -2150.
    const double inwards = e >= -150.0 ? 0.0 : std::min (1200.0, -90.0 - 0.6 * e);
    return e >= 0.0 ? outwards : inwards;
}

// How closely a worn stylus still follows the wall at that acceleration (1 = fully): from 0.85
// at rest back to 1 at 80 outwards or 110 inwards.
double followFactor (double e) noexcept
{
    const bool near = e >= 0.0 ? e <= 80.0 : e >= -110.0;
    // Beyond the near range k would pass 1, for example 0.85 + 0.15 x 160 / 80 = 1.15 at 160,
    // hence the choice of 1.0 there.
    const double k = 0.85 + 0.15 * std::abs (e) / (e >= 0.0 ? 80.0 : 110.0);
    return near ? k : 1.0;
}

// Each mask lane must be all ones or all zeros, as the compares give it, because the choice is
// made bit by bit.
__m128d select (__m128d mask, __m128d ifSet, __m128d otherwise) noexcept
{
    return _mm_or_pd (_mm_and_pd (mask, ifSet), _mm_andnot_pd (mask, otherwise));
}

// scrapeForce and the follow term u of process for both walls of a frame, one in each lane,
// with the same arithmetic and no branches: the acceleration of a noisy wall changes sign too
// often to predict.
void forceAndFollow (__m128d e, __m128d amount, __m128d& force, __m128d& u) noexcept
{
    const __m128d zero = _mm_setzero_pd(), one = _mm_set1_pd (1.0);
    const __m128d outwards = _mm_cmpge_pd (e, zero);

    const __m128d quadratic = _mm_mul_pd (_mm_mul_pd (_mm_set1_pd (0.0020284798571950182), e), e);
    // The limit stands second because the minimum instruction returns its second operand for a
    // NaN: the result is 1200, as from std::min in scrapeForce.
    const __m128d slope = _mm_min_pd (_mm_sub_pd (_mm_set1_pd (-90.0), _mm_mul_pd (_mm_set1_pd (0.6), e)), _mm_set1_pd (1200.0));
    const __m128d pushing = select (_mm_cmpgt_pd (e, _mm_set1_pd (628.0)), _mm_set1_pd (800.0), quadratic);
    const __m128d pulling = select (_mm_cmpge_pd (e, _mm_set1_pd (-150.0)), zero, slope);
    force = select (outwards, pushing, pulling);

    const __m128d near = select (outwards, _mm_cmple_pd (e, _mm_set1_pd (80.0)), _mm_cmpge_pd (e, _mm_set1_pd (-110.0)));
    // -0.0 has only the sign bit set, so clearing that bit leaves the absolute value.
    const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), e);
    const __m128d reach = select (outwards, _mm_set1_pd (80.0), _mm_set1_pd (110.0));
    const __m128d k = _mm_add_pd (_mm_set1_pd (0.85), _mm_div_pd (_mm_mul_pd (_mm_set1_pd (0.15), magnitude), reach));
    const __m128d follow = select (near, k, one);
    // At rest follow is 0.85: an amount of 0.5 gives u = 0.925, and -0.5 gives 1.075, which the
    // callers treat as no smoothing.
    u = _mm_sub_pd (one, _mm_mul_pd (_mm_sub_pd (one, follow), amount));
}

// BiquadPair::tick on two frames in place, the history passed on by name rather than moved
// from register to register.
inline void tickTwice (BiquadPair& s, __m128d& first, __m128d& second) noexcept
{
    const __m128d y = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (s.b0, first), _mm_mul_pd (s.b1, s.x1)), _mm_mul_pd (s.b2, s.x2)), _mm_mul_pd (s.a1, s.y1)), _mm_mul_pd (s.a2, s.y2));
    // The second frame takes the first one's input and its output y as its most recent history, so
    // first must still hold the input here and is overwritten only at the end.
    const __m128d z = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (s.b0, second), _mm_mul_pd (s.b1, first)), _mm_mul_pd (s.b2, s.x1)), _mm_mul_pd (s.a1, y)), _mm_mul_pd (s.a2, s.y1));
    s.x2 = first;
    s.x1 = second;
    s.y2 = y;
    s.y1 = z;
    first = y;
    second = z;
}

__attribute__ ((target ("avx2"))) __m256d select (__m256d mask, __m256d ifSet, __m256d otherwise) noexcept
{
    // The blend takes its second operand where the mask is set, so the arguments go in the reverse
    // order of select's.
    return _mm256_blendv_pd (otherwise, ifSet, mask);
}

// forceAndFollow over a pass, two frames to a vector where AVX2 is there: left and right of
// one frame, then of the next, with the same arithmetic.
__attribute__ ((target ("avx2"))) void forceAndFollowWide (const StereoFrame* sums, __m128d perValue, __m128d amount, int count, __m128d* force, __m128d* u) noexcept
{
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd (1.0);
    const __m256d per = _mm256_set_m128d (perValue, perValue), amounts = _mm256_set_m128d (amount, amount);
    int i = 0;

    for (; i + 2 <= count; i += 2)
    {
        // Unaligned access, since a pair of frames is only relied on to start at a 16-byte
        // boundary.
        const __m256d e = _mm256_mul_pd (_mm256_loadu_pd (&sums[i].left), per);
        const __m256d outwards = _mm256_cmp_pd (e, zero, _CMP_GE_OS);

        const __m256d quadratic = _mm256_mul_pd (_mm256_mul_pd (_mm256_set1_pd (0.0020284798571950182), e), e);
        const __m256d slope = _mm256_min_pd (_mm256_sub_pd (_mm256_set1_pd (-90.0), _mm256_mul_pd (_mm256_set1_pd (0.6), e)), _mm256_set1_pd (1200.0));
        const __m256d pushing = select (_mm256_cmp_pd (e, _mm256_set1_pd (628.0), _CMP_GT_OS), _mm256_set1_pd (800.0), quadratic);
        const __m256d pulling = select (_mm256_cmp_pd (e, _mm256_set1_pd (-150.0), _CMP_GE_OS), zero, slope);
        _mm256_storeu_pd (reinterpret_cast<double*> (force + i), select (outwards, pushing, pulling));

        const __m256d near = select (outwards, _mm256_cmp_pd (e, _mm256_set1_pd (80.0), _CMP_LE_OS), _mm256_cmp_pd (e, _mm256_set1_pd (-110.0), _CMP_GE_OS));
        const __m256d magnitude = _mm256_andnot_pd (_mm256_set1_pd (-0.0), e);
        const __m256d reach = select (outwards, _mm256_set1_pd (80.0), _mm256_set1_pd (110.0));
        const __m256d k = _mm256_add_pd (_mm256_set1_pd (0.85), _mm256_div_pd (_mm256_mul_pd (_mm256_set1_pd (0.15), magnitude), reach));
        const __m256d follow = select (near, k, one);
        _mm256_storeu_pd (reinterpret_cast<double*> (u + i), _mm256_sub_pd (one, _mm256_mul_pd (_mm256_sub_pd (one, follow), amounts)));
    }

    // An odd count leaves one frame: of 5, the loop above takes 0 to 3 and this one takes 4.
    for (; i < count; ++i)
        forceAndFollow (_mm_mul_pd (_mm_load_pd (&sums[i].left), perValue), amount, force[i], u[i]);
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
    // Six frames at 44.1 kHz, scaled to the rate and rounded to nearest: 48000 gives 6.53 and so
    // 7, 96000 gives 13.
    return (int) std::floor (6.0 * rate / referenceRate + 0.5);
}

void WearGenerator::reserve (double maxRate)
{
    // The window grows with the rate, so room for the highest rate is enough for any lower one.
    accelerations.reserve ((uint32_t) averageLength (maxRate));
}

void WearGenerator::prepare (double newRate)
{
    // rate starts at 0, so the first real rate gets through and sets up the window and filters.
    if (newRate == rate)
        return;

    rate = newRate;
    const int n = averageLength (rate);
    accelerations.setLength ((uint32_t) n);
    // The window and the smoother share n, so both keep to about 0.14 ms whatever the rate.
    smoother.setCoefficients (movingAverageLowPass (n));

    auto bessel = besselLowPass2 (15000.0 / rate).getCoefficients();
    constexpr double burstScale = 5.141890467449263e-10;
    // Scaling only the feed-forward coefficients changes the gain and leaves the poles alone,
    // which saves a multiply per frame.
    bessel.b0 *= burstScale;
    bessel.b1 *= burstScale;
    bessel.b2 *= burstScale;
    burstFilter[0].setCoefficients (bessel);
    burstFilter[1].setCoefficients (highShelf (1200.0 / rate, 0.7, decibelsToGain (-16.0)));
}

void WearGenerator::reset() noexcept
{
    // The next process call seeds the smoother, the window and the last values from its own input.
    // The burst interval is left running here; restart is what drops it.
    first = true;
    burstFilter.reset();
}

void WearGenerator::restart (SerialSeed randomState) noexcept
{
    seed = randomState;
    // With count and interval both 0, the next nextBurst call draws an interval at once and
    // returns 0.
    burstState = {};
    lastX = 0.0;
    lastVelocity = 0.0;
    reset();
}

double WearGenerator::nextBurst (Burst& state, double force) noexcept
{
    // An interval of 3 takes three calls that sum and return 0; the fourth returns the burst and
    // draws the next interval, and its own force is not counted.
    if (state.count < state.interval)
    {
        state.sumOfSquares += force * force;
        ++state.count;
        return 0.0;
    }

    double burst = 0.0;

    // The test avoids dividing by a zero interval. The burst is the RMS force, scaled by the rate
    // because a pulse of one frame gets shorter as the rate rises: at 88200 it is twice as high
    // and keeps its area.
    if (state.interval != 0)
        burst = std::sqrt (state.sumOfSquares / state.interval) * (rate / referenceRate) * amount * 50.0;

    const int span = (int) (rate * 0.01);
    // At 44100 the span is 441 frames, so intervals run from 0 to 440. A span of 0 must not reach
    // the remainder.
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
        // Starting from the first wall value keeps an offset from looking like a jump from 0.
        lastX = x;
        smoother.x1 = x;
        smoother.y1 = x;
    }

    const double velocity = (x - lastX) * rate;
    // On the first frame velocity and acceleration both come out as 0, even if lastVelocity still
    // holds a value from before the reset.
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
    // Ticked on every frame, even when u leaves no smoothing, so that its history is current once
    // smoothing sets in.
    const double smoothed = smoother.tick (x);
    const double u = 1.0 - (1.0 - followFactor (e)) * amount;
    // With u = 0.85 the wall moves 15% of the way to its smoothed value. A negative amount gives u
    // of 1 or more, hence 0.
    const double w = u < 1.0 ? (1.0 - u) * (smoothed - x) : 0.0;

    return burstFilter.process (burst) + w;
}

void WearGenerator::processWalls (WearGenerator& left, WearGenerator& right, const StereoFrame* walls, StereoFrame* out, int numFrames) noexcept
{
    // The first frame after a reset seeds each wall's state; a single frame costs less the
    // plain way.
    if (numFrames > 0 && (left.first || right.first || numFrames == 1))
    {
        // Both results exist before out[0] is written, and passes likewise reads a pass's walls
        // before writing it, so out may be walls itself. process clears first in both generators,
        // so the call below recurses no further than one level.
        out[0] = { left.process (walls[0].left), right.process (walls[0].right) };

        if (numFrames > 1)
            processWalls (left, right, walls + 1, out + 1, numFrames - 1);

        return;
    }

    // Either generator set to narrow vectors takes both walls down the narrow path.
    if (left.wide && right.wide)
        passesWide (left, right, walls, out, numFrames);
    else
        passesSse2 (left, right, walls, out, numFrames);
}

inline void WearGenerator::pushAccelerations (WearGenerator& left, WearGenerator& right, StereoFrame* values, int numFrames) noexcept
{
    // Windows in step, as both walls' are from their first frame on, share the bookkeeping.
    if (left.accelerations.isInStepWith (right.accelerations))
    {
        MovingAverage::pushSideBySide (left.accelerations, right.accelerations, values, values, numFrames);
        return;
    }

    // Otherwise the lanes are split into one array per wall, pushed separately and joined again.
    // The arrays limit numFrames to passFrames.
    double walls[2][passFrames];

    for (int i = 0; i < numFrames; ++i)
    {
        walls[0][i] = values[i].left;
        walls[1][i] = values[i].right;
    }

    left.accelerations.push (walls[0], walls[0], numFrames);
    right.accelerations.push (walls[1], walls[1], numFrames);

    for (int i = 0; i < numFrames; ++i)
        values[i] = { walls[0][i], walls[1][i] };
}

inline void WearGenerator::analyse (WearGenerator& left, WearGenerator& right, const StereoFrame* walls, int numFrames, __m128d* x, __m128d* u, __m128d* burst, bool wideVectors) noexcept
{
    // The walls side by side, each wall's moving average over its own ring.
    const __m128d rate = _mm_set_pd (right.rate, left.rate);
    // _mm_set_pd takes the high lane first, so right is written before left and left ends up in
    // the low lane.
    __m128d lastX = _mm_set_pd (right.lastX, left.lastX), lastVelocity = _mm_set_pd (right.lastVelocity, left.lastVelocity);
    StereoFrame* const e = left.sums; // the accelerations, then their sums

    for (int i = 0; i < numFrames; ++i)
    {
        const __m128d wall = _mm_mul_pd (_mm_load_pd (&walls[i].left), _mm_set1_pd (wallScale));
        const __m128d velocity = _mm_mul_pd (_mm_sub_pd (wall, lastX), rate);
        // No test for first is needed: processWalls has already put that frame through process, so
        // the last values are valid.
        const __m128d acceleration = _mm_mul_pd (_mm_sub_pd (velocity, lastVelocity), rate);
        x[i] = wall;
        _mm_store_pd (&e[i].left, acceleration);
        lastX = wall;
        lastVelocity = velocity;
    }

    BiquadPair::storeLanes (lastX, left.lastX, right.lastX);
    BiquadPair::storeLanes (lastVelocity, left.lastVelocity, right.lastVelocity);
    pushAccelerations (left, right, e, numFrames);

    // Turns the sums into averages with one multiply per lane; the windows may differ in length.
    const __m128d perValue = _mm_set_pd (1.0 / (double) right.accelerations.getLength(), 1.0 / (double) left.accelerations.getLength());
    const __m128d amount = _mm_set_pd (right.amount, left.amount);
    __m128d force[passFrames];

    if (wideVectors)
        forceAndFollowWide (e, perValue, amount, numFrames, force, u);
    else
        for (int i = 0; i < numFrames; ++i)
            forceAndFollow (_mm_mul_pd (_mm_load_pd (&e[i].left), perValue), amount, force[i], u[i]);

    // Between the ends of their intervals both walls only sum the squared force; a frame that
    // ends either wall's interval takes the plain way for both.
    __m128d sums = _mm_set_pd (right.burstState.sumOfSquares, left.burstState.sumOfSquares);

    for (int i = 0; i < numFrames;)
    {
        // With 10 frames left in the left interval and 4 in the right, run is 4. It is 0 when an
        // interval has just been used up, and never negative, since count stops at interval.
        const int run = std::min ({ numFrames - i, left.burstState.interval - left.burstState.count, right.burstState.interval - right.burstState.count });

        for (const int end = i + run; i < end; ++i)
        {
            sums = _mm_add_pd (sums, _mm_mul_pd (force[i], force[i]));
            burst[i] = _mm_setzero_pd();
        }

        left.burstState.count += run;
        right.burstState.count += run;

        if (i < numFrames)
        {
            // nextBurst works on the members, so the sums are written out before it and loaded
            // again after it, one of them possibly cleared.
            BiquadPair::storeLanes (sums, left.burstState.sumOfSquares, right.burstState.sumOfSquares);
            const auto f = BiquadPair::toFrame (force[i]);
            const double leftBurst = left.nextBurst (left.burstState, f.left);
            burst[i] = _mm_set_pd (right.nextBurst (right.burstState, f.right), leftBurst);
            sums = _mm_set_pd (right.burstState.sumOfSquares, left.burstState.sumOfSquares);
            ++i;
        }
    }

    // An interval can span passes and calls, so its partial sum goes back to the members.
    BiquadPair::storeLanes (sums, left.burstState.sumOfSquares, right.burstState.sumOfSquares);
}

void WearGenerator::passesSse2 (WearGenerator& left, WearGenerator& right, const StereoFrame* walls, StereoFrame* out, int numFrames) noexcept
{
    // The flag is a constant and the call is flattened, so the test for wide vectors can be
    // settled at compile time in each form.
    passes (left, right, walls, out, numFrames, false);
}

void WearGenerator::passesWide (WearGenerator& left, WearGenerator& right, const StereoFrame* walls, StereoFrame* out, int numFrames) noexcept
{
    passes (left, right, walls, out, numFrames, true);
}

inline void WearGenerator::passes (WearGenerator& left, WearGenerator& right, const StereoFrame* walls, StereoFrame* out, int numFrames, bool wideVectors) noexcept
{
    const __m128d sb0 = _mm_set_pd (right.smoother.b0, left.smoother.b0), sb1 = _mm_set_pd (right.smoother.b1, left.smoother.b1);
    const __m128d sa1 = _mm_set_pd (right.smoother.A1, left.smoother.A1);
    // The smoother's state lives in these locals until the end, and the members are out of date
    // meanwhile.
    __m128d sx1 = _mm_set_pd (right.smoother.x1, left.smoother.x1), sy1 = _mm_set_pd (right.smoother.y1, left.smoother.y1);
    BiquadPair bursts[2] { { left.burstFilter[0], right.burstFilter[0] }, { left.burstFilter[1], right.burstFilter[1] } };
    const __m128d one = _mm_set1_pd (1.0);

    for (int done = 0; done < numFrames;)
    {
        const int n = std::min (numFrames - done, passFrames);
        __m128d x[passFrames], u[passFrames], burst[passFrames];
        analyse (left, right, walls + done, n, x, u, burst, wideVectors);

        // Calls must come in frame order, because sx1 and sy1 carry the smoother's history from
        // one to the next.
        const auto finish = [&] (int i, __m128d scraped) noexcept
        {
            const __m128d wall = x[i];
            const __m128d smoothed = _mm_add_pd (_mm_add_pd (_mm_mul_pd (sb0, wall), _mm_mul_pd (sb1, sx1)), _mm_mul_pd (sa1, sy1));
            sx1 = wall;
            sy1 = smoothed;

            // u < 1 ? (1 - u) (smoothed - wall) : 0, both lanes at once.
            const __m128d follow = u[i];
            // The compare gives all ones or all zeros per lane, so the AND keeps the product or
            // turns it into 0.
            const __m128d smoothing = _mm_and_pd (_mm_cmplt_pd (follow, one), _mm_mul_pd (_mm_sub_pd (one, follow), _mm_sub_pd (smoothed, wall)));
            _mm_store_pd (&out[done + i].left, _mm_add_pd (scraped, smoothing));
        };

        int i = 0;

        for (; i + 2 <= n; i += 2)
        {
            __m128d first = burst[i], second = burst[i + 1];
            // Both frames pass the first section before either enters the second. That is sound
            // because a section depends only on its own history and on inputs arriving in order.
            tickTwice (bursts[0], first, second);
            tickTwice (bursts[1], first, second);
            finish (i, first);
            finish (i + 1, second);
        }

        // A pass with an odd number of frames ends with a single one.
        if (i < n)
            finish (i, bursts[1].tick (bursts[0].tick (burst[i])));

        done += n;
    }

    // Hands the state back so that the next block, or a plain process call, carries on from here.
    BiquadPair::storeLanes (sx1, left.smoother.x1, right.smoother.x1);
    BiquadPair::storeLanes (sy1, left.smoother.y1, right.smoother.y1);

    for (int j = 0; j < 2; ++j)
        bursts[j].store (left.burstFilter[j], right.burstFilter[j]);
}
