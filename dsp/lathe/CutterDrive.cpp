/*
 * Turns cut velocities into drive currents, lets those currents heat a modelled cutter head, and
 * latches a breaker when the head is too hot or overloaded for too long. Each frame goes first to
 * the current meter and then to the heat step, which updates the temperature, the overload
 * smoother and the tripped flag. That step exists twice, as the scalar heat and as the SSE2 loop
 * in processPairs, so a change to the arithmetic of one belongs in the other too. Call prepare
 * with the real rate before processing, and publish after a block, since processing alone updates
 * nothing that other threads read.
 */
#include "dsp/lathe/CutterDrive.h"

#include "dsp/core/MathConstants.h"
#include "dsp/filters/BiquadLanes.h"
#include "dsp/filters/FilterDesign.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace
{
// The fitted current curve I = (a u - b u^2) pi/2 (u in cm/s) and its peak at u = a / 2b.
constexpr double currentLinear = 0.082;
constexpr double currentQuadratic = 5.863e-5;
constexpr double peakCentimetresPerSecond = currentLinear / (2.0 * currentQuadratic);

constexpr double currentMeterHz = 2.1;
constexpr double currentMeterQ = 1.1;
constexpr double currentLimitAmperes = 100.0;

constexpr double ambientCelsius = 25.0;
// Degrees per square ampere of the two channels' mean square: 1 A in both channels gives a target
// of 125 degrees.
constexpr double heatingGain = 125.0;
constexpr double coolingSeconds = 0.4;
constexpr double heatingSeconds = 2.0;
constexpr double temperatureLimitCelsius = 1000.0;

// Reached at about 0.117 m/s on the fitted curve.
constexpr double overloadAmperes = 1.5;
constexpr double overloadSettlingSeconds = 3.0;
constexpr double overloadTripLevel = 0.99;
// A steady current of about 2.93 A in both channels settles the head at this temperature.
constexpr double tripCelsius = 200.0;
} // namespace

double cutterCurrent (double velocityMetresPerSecond) noexcept
{
    // The sign is dropped and m/s become cm/s: 0.1 m/s gives u = 10 and a current of (0.82 -
    // 0.005863) pi/2, about 1.28 A.
    const double u = std::min (std::abs (velocityMetresPerSecond) * 100.0, peakCentimetresPerSecond);
    return (currentLinear * u - currentQuadratic * u * u) * halfPi;
}

StereoFrame cutterCurrents (StereoFrame velocityMetresPerSecond) noexcept
{
    return { cutterCurrent (velocityMetresPerSecond.left), cutterCurrent (velocityMetresPerSecond.right) };
}

CutterDrive::CutterDrive()
{
    // Gives the filters and per-frame rates usable values until the real rate is known.
    prepare (44100.0);
}

void CutterDrive::prepare (double rate) noexcept
{
    currentMeter.setCoefficients (lowPass2 (currentMeterHz / rate, currentMeterQ));
    overloadSmoother.setCoefficients (settlingLowPass (overloadSettlingSeconds, rate));
    coolingPerFrame = 1.0 / (coolingSeconds * rate);
    heatingPerFrame = 1.0 / (heatingSeconds * rate);
    // The tripped flag is left alone here; resetBreaker is what clears it.
    temperature = ambientCelsius;
    publish();
}

void CutterDrive::reset() noexcept
{
    currentMeter.reset();
    publish();
}

void CutterDrive::setBreakerMode (BreakerMode mode) noexcept
{
    enabled = mode != BreakerMode::off;
    // The flag stays latched across mode changes, so a trip made in "Indication" stops the cut as
    // soon as "Action" is chosen.
    action = mode == BreakerMode::action;
}

CutterDrive::BreakerMode CutterDrive::getBreakerMode() const noexcept
{
    if (! enabled)
        return BreakerMode::off;

    return action ? BreakerMode::action : BreakerMode::indication;
}

void CutterDrive::resetBreaker() noexcept
{
    tripped = false;
    overloadSmoother.reset();
    temperature = ambientCelsius;
    publish();
}

void CutterDrive::meterCurrents (StereoFrame velocity) noexcept
{
    // Called before update, so the frame that causes a trip is still metered and the muting starts
    // with the next one.
    currentMeter.tick (stopsTheCut() ? StereoFrame {} : cutterCurrents (velocity));
}

bool CutterDrive::update (StereoFrame velocity, StereoFrame heldRmsVelocity) noexcept
{
    // The breaker is not consulted here: the caller passes silence for stopped frames, as process
    // does.
    return heat (cutterCurrents (velocity), heldRmsVelocity);
}

int CutterDrive::process (const VelocityMeter::Frame* measured, int count) noexcept
{
    // The mode holds for the block: one loop for each, the head's state in locals.
    if (action)
        return enabled ? processBlock<true, true> (measured, count) : processBlock<true, false> (measured, count);

    return enabled ? processBlock<false, true> (measured, count) : processBlock<false, false> (measured, count);
}

#if defined(__x86_64__)
namespace
{
/** cutterCurrents on a register pair. */
[[gnu::always_inline]] inline __m128d currentsOf (__m128d velocity) noexcept
{
    const __m128d magnitudeMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffff));
    const __m128d speed = _mm_mul_pd (_mm_and_pd (velocity, magnitudeMask), _mm_set1_pd (100.0));
    // The peak first: a NaN speed stays NaN, as std::min keeps it.
    const __m128d u = _mm_min_pd (_mm_set1_pd (peakCentimetresPerSecond), speed);
    const __m128d linear = _mm_mul_pd (_mm_set1_pd (currentLinear), u);
    // Multiplied in the order of the scalar expression, since another grouping can round
    // differently.
    const __m128d quadratic = _mm_mul_pd (_mm_mul_pd (_mm_set1_pd (currentQuadratic), u), u);
    return _mm_mul_pd (_mm_sub_pd (linear, quadratic), _mm_set1_pd (halfPi));
}

/** std::max (a, b) and std::min (a, b) on the low lanes, without a branch. */
[[gnu::always_inline]] inline __m128d maxOf (__m128d a, __m128d b) noexcept { return _mm_max_sd (b, a); }
// The operands are swapped because the instruction returns its second one when the comparison
// fails, as with a NaN; std::min and std::max return a then.
[[gnu::always_inline]] inline __m128d minOf (__m128d a, __m128d b) noexcept { return _mm_min_sd (b, a); }
} // namespace

template <bool Action, bool Enabled>
int CutterDrive::processBlock (const VelocityMeter::Frame* measured, int count) noexcept
{
    return wide ? processWide<Action, Enabled> (measured, count) : processPairs<Action, Enabled> (measured, count);
}

/** The same loop in AVX's three-operand forms, which spare the copies that SSE2's two-operand
    forms need; the same instructions otherwise, so the same results. Called only where the
    processor has AVX2 and FMA, so the rest of the binary still runs on any x86-64. */
template <bool Action, bool Enabled>
__attribute__ ((target ("avx"))) int CutterDrive::processWide (const VelocityMeter::Frame* measured, int count) noexcept
{
    return processPairs<Action, Enabled> (measured, count);
}

template <bool Action, bool Enabled>
[[gnu::always_inline]] inline int CutterDrive::processPairs (const VelocityMeter::Frame* measured, int count) noexcept
{
    // The arithmetic of meterCurrents and heat, both channels in one register and the meter's
    // state in registers.
    BiquadLanes<DoubleLanes2> meter;
    load (meter, currentMeter);

    const __m128d zero = _mm_setzero_pd(), currentLimit = _mm_set1_pd (currentLimitAmperes);
    const __m128d ambient = _mm_set_sd (ambientCelsius), temperatureLimit = _mm_set_sd (temperatureLimitCelsius);
    const __m128d half = _mm_set_sd (0.5), gain = _mm_set_sd (heatingGain);
    const __m128d cooling = _mm_set_sd (coolingPerFrame), heating = _mm_set_sd (heatingPerFrame);
    __m128d t = _mm_set_sd (temperature);
    bool isTripped = tripped;
    auto smoother = overloadSmoother;
    // A trip left from an earlier block stops this one from its first frame.
    int stopFrame = isTripped && Action ? 0 : count;

    for (int i = 0; i < count; ++i)
    {
        const bool running = i < stopFrame;
        // The aligned load needs the pair on a 16-byte boundary, with right directly after left.
        const __m128d current = currentsOf (_mm_load_pd (&measured[i].velocity.left));
        DoubleLanes2 metered = isTripped && Action ? zero : current;
        meter.tick (metered);

        __m128d heatingCurrent = running ? current : zero;

        if (! Action)
            heatingCurrent = _mm_min_pd (currentLimit, heatingCurrent);

        const __m128d squares = _mm_mul_pd (heatingCurrent, heatingCurrent);
        // Only the low lane counts from here on; the unpack brings the right channel's square down
        // to it.
        const __m128d target = _mm_mul_sd (_mm_mul_sd (half, _mm_add_sd (squares, _mm_unpackhi_pd (squares, squares))), gain);
        const __m128d cooled = _mm_mul_sd (_mm_sub_sd (ambient, t), cooling);
        // A target below the present temperature adds nothing, so the head then only cools. A NaN
        // target also gives zero here, because zero is the first argument.
        const __m128d heated = _mm_mul_sd (maxOf (zero, _mm_sub_sd (target, t)), heating);
        t = _mm_add_sd (t, _mm_add_sd (cooled, heated));

        if (! Action)
            t = minOf (t, temperatureLimit);

        if (Enabled)
        {
            const __m128d held = running ? _mm_load_pd (&measured[i].heldRmsVelocity.left) : zero;
            const double loudest = _mm_cvtsd_f64 (currentsOf (maxOf (held, _mm_unpackhi_pd (held, held))));

            // The smoother stands on the left of the or so that it ticks on every frame, even when
            // the temperature alone would trip.
            if (smoother.tick (loudest > overloadAmperes ? 1.0 : 0.0) > overloadTripLevel || _mm_cvtsd_f64 (t) > tripCelsius)
                isTripped = true;
        }

        // A trip at frame 4 of 33 gives 5, so frames 5 to 32 run as silence. One on the last frame
        // gives count, and the next block then returns 0.
        if (stopFrame == count && isTripped && Action)
            stopFrame = i + 1;
    }

    store (meter, currentMeter);
    temperature = _mm_cvtsd_f64 (t);
    tripped = isTripped;
    overloadSmoother = smoother;
    return stopFrame;
}
#else
template <bool Action, bool Enabled>
int CutterDrive::processBlock (const VelocityMeter::Frame* measured, int count) noexcept
{
    int stopFrame = stopsTheCut() ? 0 : count;

    for (int i = 0; i < count; ++i)
    {
        meterCurrents (measured[i].velocity);
        update (i < stopFrame ? measured[i].velocity : StereoFrame {}, i < stopFrame ? measured[i].heldRmsVelocity : StereoFrame {});

        if (stopFrame == count && stopsTheCut())
            stopFrame = i + 1;
    }

    return stopFrame;
}
#endif

bool CutterDrive::heat (StereoFrame current, StereoFrame heldRmsVelocity) noexcept
{
    // Works on a copy of the state, which is written back below once the variant for the current
    // mode has run.
    Head head { temperature, tripped, overloadSmoother };

    if (action && enabled)
        heat<true, true> (head, current, heldRmsVelocity, coolingPerFrame, heatingPerFrame);
    else if (action)
        heat<true, false> (head, current, heldRmsVelocity, coolingPerFrame, heatingPerFrame);
    else if (enabled)
        heat<false, true> (head, current, heldRmsVelocity, coolingPerFrame, heatingPerFrame);
    else
        heat<false, false> (head, current, heldRmsVelocity, coolingPerFrame, heatingPerFrame);

    temperature = head.temperature;
    tripped = head.tripped;
    overloadSmoother = head.overloadSmoother;
    // True in any mode once tripped; stopsTheCut also asks for "Action".
    return tripped;
}

template <bool Action, bool Enabled>
void CutterDrive::heat (Head& head, StereoFrame current, StereoFrame heldRmsVelocity, double cooling, double heating) noexcept
{
    if (! Action)
    {
        // Without "Action" the cut runs on through an overload, so the current and the temperature
        // are bounded instead.
        current.left = std::min (current.left, currentLimitAmperes);
        current.right = std::min (current.right, currentLimitAmperes);
    }

    const double target = 0.5 * (current.left * current.left + current.right * current.right) * heatingGain;
    head.temperature += (ambientCelsius - head.temperature) * cooling + std::max (0.0, target - head.temperature) * heating;

    if (! Action)
        head.temperature = std::min (head.temperature, temperatureLimitCelsius);

    if (Enabled)
    {
        // The curve never falls with speed, so the faster channel also has the larger current and
        // one evaluation serves both.
        const double overload = cutterCurrent (std::max (heldRmsVelocity.left, heldRmsVelocity.right)) > overloadAmperes ? 1.0 : 0.0;

        if (head.overloadSmoother.tick (overload) > overloadTripLevel || head.temperature > tripCelsius)
            head.tripped = true;
    }
}

void CutterDrive::publish() noexcept
{
    publishedCurrents.store (currentMeter.y1);
    // Relaxed order promises nothing between the values: a reader may see a new temperature beside
    // an older tripped flag.
    publishedTemperature.store (temperature, std::memory_order_relaxed);
    publishedTripped.store (tripped, std::memory_order_relaxed);
}
