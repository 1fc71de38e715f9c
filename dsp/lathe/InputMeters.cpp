/*
 * Turns frames of the programme into four readings: stereo correlation over a moving window, a
 * peak envelope, a VU level and a mid/side width pair. Each frame is scaled by inputGain for the
 * first three, while the width pair takes it unscaled through a smoother and then a follower.
 * Blocks go either meter by meter in short chunks or through one four-lane AVX2 loop, and both
 * leave their results in the same member state. That state reaches the getters only through
 * publish, so a caller processes a block and then publishes. Call reserve and prepare before the
 * first frame, since prepare sets the window length and the coefficients.
 */
#include "dsp/lathe/InputMeters.h"

#include "dsp/core/MathConstants.h"
#include "dsp/filters/FilterDesign.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
// Says only that the four-lane form can be compiled; whether a block uses it is decided at run
// time by wide.
#define QVN_METERS_WIDE 1
#else
#define QVN_METERS_WIDE 0
#endif

namespace
{
constexpr double correlationSeconds = 0.4;
// Values below this count as this, with their sign, so silence reads as correlated.
constexpr double correlationFloor = 1e-10;

// The corner frequencies are time constants rewritten as 1 / (2 pi t): for 3.161 ms, 1 / (2 pi *
// 0.003161) is about 50.35 Hz.
constexpr double ppmAttackHz = 50.34955491676537; // 3.161 ms
constexpr double ppmReleaseHz = 0.12214500621020366; // 1.303 s
constexpr double ppmGain = 1.1831900404735534;
constexpr double vuSettlingSeconds = 0.3;
constexpr double widthSmootherHz = 349.0239980085424;
constexpr double widthReleaseHz = 0.5305164769729844; // 0.3 s

// Rounds up, so the window is never shorter than 0.4 s: 48000 Hz gives 19200 frames, 22051 Hz
// gives 8820.4 and so 8821.
uint32_t correlationFrames (double rate) noexcept
{
    return (uint32_t) std::ceil (correlationSeconds * rate);
}

// Scales b0 and b1 but leaves the feedback A1 alone, so the output grows by the gain while the
// time constant stays. The stored output is then in scaled units too.
FirstOrderCoefficients scaledFeedForward (FirstOrderCoefficients c, double gain) noexcept
{
    c.b0 *= gain;
    c.b1 *= gain;
    return c;
}

// A NaN fails both comparisons and becomes the positive floor. Otherwise it would stay in the
// running sums until rebuilds had flushed it out. A small value keeps its sign: -3e-12 becomes
// -1e-10.
double floored (double x) noexcept
{
    if (std::abs (x) >= correlationFloor)
        return x;

    return x < 0.0 ? -correlationFloor : correlationFloor;
}
} // namespace

void InputMeters::reserve (double maxRate)
{
    // Both rings get the same room, so prepare at a rate up to maxRate allocates nothing for them.
    squares.reserve (correlationFrames (maxRate));
    products.reserve (correlationFrames (maxRate));
}

void InputMeters::prepare (double rate)
{
    squares.setLength (correlationFrames (rate));
    products.setLength (correlationFrames (rate));
    // Both sets carry the same gain because they share one envelope. PpmEnvelope compares the
    // unscaled magnitude with that scaled envelope, so release takes over once the reading itself
    // reaches the magnitude.
    peakEnvelope.setCoefficients (scaledFeedForward (onePoleLowPass (ppmAttackHz / rate), ppmGain),
                                  scaledFeedForward (onePoleLowPass (ppmReleaseHz / rate), ppmGain));
    // A rectified sine averages 2/pi of its peak; the factor pi/2 brings a steady sine's reading
    // back to its peak.
    vuFilter.setCoefficients (scaledFeedForward (settlingLowPass (vuSettlingSeconds, rate), halfPi));
    widthSmoother.setCoefficients (onePoleLowPass (widthSmootherHz / rate));
    widthFollower.setRelease (onePoleLowPass (widthReleaseHz / rate));
    // Needed even when the rate is unchanged, as setLength keeps the ring of an equal length, and
    // a new length starts from zeros, not from the floor.
    reset();
}

void InputMeters::reset() noexcept
{
    // Squares and products start from the same fill, so correlationOf gives about 1 right after a
    // reset: 1e-10 / sqrt (1e-10 * 1e-10).
    squares.reset ({ correlationFloor, correlationFloor });
    products.reset (correlationFloor);
    peakEnvelope.reset();
    vuFilter.reset();
    widthSmoother.reset();
    widthFollower.reset();
    // Without this the getters would go on showing the readings from before the reset.
    publish();
}

void InputMeters::process (StereoFrame input) noexcept
{
    const auto x = input * inputGain;
    const StereoFrame c { floored (x.left), floored (x.right) };
    squares.push (c * c);
    products.push (c.left * c.right);

    peakEnvelope.tick (x);
    vuFilter.tick (abs (x));

    const StereoFrame midSide { (input.left + input.right) * 0.5, (input.left - input.right) * 0.5 };
    widthFollower.tick (widthSmoother.tick (abs (midSide)));
}

void InputMeters::process (const StereoFrame* input, int count) noexcept
{
    // Both forms carry on from the same members, so blocks and single frames can be mixed freely.
    if (wide)
    {
        processWide (input, count);
        return;
    }

    // No meter feeds another but the width pair, so each runs over the block in turn.
    constexpr int chunk = 32;

    for (int done = 0; done < count; done += chunk)
    {
        const int n = std::min (chunk, count - done);
        const auto* in = input + done;
        StereoFrame squared[chunk], x[chunk], magnitude[chunk], midSide[chunk];
        double product[chunk];

        for (int i = 0; i < n; ++i)
        {
            x[i] = in[i] * inputGain;
            const StereoFrame c { floored (x[i].left), floored (x[i].right) };
            squared[i] = c * c;
            product[i] = c.left * c.right;
            magnitude[i] = abs (x[i]);
            midSide[i] = abs (StereoFrame { (in[i].left + in[i].right) * 0.5, (in[i].left - in[i].right) * 0.5 });
        }

        peakEnvelope.process (x, n);
        // Filtered in place and the output dropped: publish reads only the filter's last output,
        // y1.
        vuFilter.process (magnitude, magnitude, n);
        // Must come before the follower, which reads the smoothed values this writes back into
        // midSide.
        widthSmoother.process (midSide, midSide, n);
        widthFollower.process (midSide, n);
        squares.push (squared, n);
        products.push (product, n);
    }
}

#if QVN_METERS_WIDE
namespace
{
__attribute__ ((target ("avx2"))) __m256d meterLanesOf (const StereoFrame& low, const StereoFrame& high) noexcept
{
    // The intrinsic takes its highest lane first, so low.left ends up in lane 0 and high.right in
    // lane 3.
    return _mm256_set_pd (high.right, high.left, low.right, low.left);
}

// Picks one coefficient from two sets and doubles each, as the left and right lanes of a pair
// share their coefficients.
__attribute__ ((target ("avx2"))) __m256d meterLanesOf (double FirstOrderCoefficients::*c, const FirstOrderCoefficients& low, const FirstOrderCoefficients& high) noexcept
{
    return _mm256_set_pd (high.*c, high.*c, low.*c, low.*c);
}

__attribute__ ((target ("avx2"))) void splitMeterLanes (__m256d lanes, StereoFrame& low, StereoFrame& high) noexcept
{
    alignas (32) double s[4];
    _mm256_store_pd (s, lanes);
    low = { s[0], s[1] };
    high = { s[2], s[3] };
}
} // namespace

/** Lanes (left, right, mid, side): the VU filter and the width smoother as one first-order
    section, the peak envelope and the width follower as one envelope whose width lanes attack
    at once. The correlation's squares and products go into their moving sums in the same loop,
    a run of pushes at a time. Built for AVX2 without FMA, so every lane sees the one-frame
    form's arithmetic; called only where the processor has AVX2 and FMA, so the rest of the
    binary still runs on any x86-64. */
__attribute__ ((target ("avx2"))) void InputMeters::processWide (const StereoFrame* input, int count) noexcept
{
    const __m128d gain = _mm_set1_pd (inputGain), floor = _mm_set1_pd (correlationFloor), negativeFloor = _mm_set1_pd (-correlationFloor);
    const __m128d zero = _mm_setzero_pd(), half = _mm_set1_pd (0.5);
    // Clears the sign bit of each lane, which is the absolute value.
    const __m256d magnitudeMask = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffff));
    // All bits set in lanes 2 and 3, mid and side, and none in the peak lanes.
    const __m256d widthLanes = _mm256_castsi256_pd (_mm256_set_epi64x (-1, -1, 0, 0));

    const __m256d f0 = meterLanesOf (&FirstOrderCoefficients::b0, vuFilter, widthSmoother);
    const __m256d f1 = meterLanesOf (&FirstOrderCoefficients::b1, vuFilter, widthSmoother);
    const __m256d g1 = meterLanesOf (&FirstOrderCoefficients::A1, vuFilter, widthSmoother);
    __m256d u1 = meterLanesOf (vuFilter.x1, widthSmoother.x1), v1 = meterLanesOf (vuFilter.y1, widthSmoother.y1);

    // The width lanes have no attack set: their release stands in for it and is never used.
    const auto& attack = peakEnvelope.getAttack();
    const auto& release = peakEnvelope.getRelease();
    const auto& widthRelease = widthFollower.getRelease();
    const __m256d a0 = meterLanesOf (&FirstOrderCoefficients::b0, attack, widthRelease);
    const __m256d a1 = meterLanesOf (&FirstOrderCoefficients::b1, attack, widthRelease);
    const __m256d b1 = meterLanesOf (&FirstOrderCoefficients::A1, attack, widthRelease);
    const __m256d r0 = meterLanesOf (&FirstOrderCoefficients::b0, release, widthRelease);
    const __m256d r1 = meterLanesOf (&FirstOrderCoefficients::b1, release, widthRelease);
    const __m256d s1 = meterLanesOf (&FirstOrderCoefficients::A1, release, widthRelease);
    const auto peakState = peakEnvelope.getState();
    const auto widthState = widthFollower.getState();
    __m256d envelope = meterLanesOf (peakState.envelope, widthState.envelope);
    __m256d previous = meterLanesOf (peakState.previous, widthState.previous);

    for (int done = 0; done < count;)
    {
        // The two sums stand at the same point of their windows: one run serves both.
        auto squareRun = squares.beginRun (count - done);
        auto productRun = products.beginRun (count - done);
        // Both windows have one length and are reset and pushed together, so their runs match. A
        // run stops at the ring's end or a rebuild: with 19200 slots, position 19190 and 64
        // frames, the runs are 10 and then 54. The length must be set by then, as an empty run
        // would never advance the loop.
        const int run = std::min (squareRun.count, productRun.count);
        squareRun.count = productRun.count = run;
        StereoFrame* const squareSlots = squareRun.slots;
        double* const productSlots = productRun.slots;
        __m128d squaresSince = _mm_loadu_pd (&squareRun.since.left), squaresBefore = _mm_loadu_pd (&squareRun.before.left);
        __m128d productsSince = _mm_set_sd (productRun.since), productsBefore = _mm_set_sd (productRun.before);

        for (int j = 0; j < run; ++j)
        {
            const __m128d in = _mm_loadu_pd (&input[done + j].left);
            const __m128d x = _mm_mul_pd (in, gain);

            // floored: below the floor in size, the floor with the value's sign (a NaN or -0 takes +).
            const __m128d size = _mm_and_pd (x, _mm256_castpd256_pd128 (magnitudeMask));
            const __m128d signedFloor = _mm_blendv_pd (floor, negativeFloor, _mm_cmp_pd (x, zero, _CMP_LT_OQ));
            const __m128d c = _mm_blendv_pd (signedFloor, x, _mm_cmp_pd (size, floor, _CMP_GE_OQ));
            const __m128d squared = _mm_mul_pd (c, c);
            const __m128d product = _mm_mul_sd (c, _mm_unpackhi_pd (c, c));
            // Read before the stores below, which overwrite these slots with the new values.
            const __m128d squaresLeaving = _mm_loadu_pd (&squareSlots[j].left);
            const __m128d productLeaving = _mm_load_sd (productSlots + j);
            _mm_storeu_pd (&squareSlots[j].left, squared);
            _mm_store_sd (productSlots + j, product);
            squaresSince = _mm_add_pd (squaresSince, squared);
            squaresBefore = _mm_sub_pd (squaresBefore, squaresLeaving);
            productsSince = _mm_add_sd (productsSince, product);
            productsBefore = _mm_sub_sd (productsBefore, productLeaving);

            // The low lane becomes left + right in one vector and left - right in the other;
            // unpacking pairs them and halving gives mid and side. For (0.5, 0.25) that is (0.375,
            // 0.125).
            const __m128d swapped = _mm_unpackhi_pd (in, in);
            const __m128d midSide = _mm_mul_pd (_mm_unpacklo_pd (_mm_add_sd (in, swapped), _mm_sub_sd (in, swapped)), half);
            const __m256d magnitude = _mm256_and_pd (_mm256_insertf128_pd (_mm256_castpd128_pd256 (x), midSide, 1), magnitudeMask);

            __m256d y = _mm256_mul_pd (f0, magnitude);
            y = _mm256_add_pd (y, _mm256_mul_pd (f1, u1));
            y = _mm256_add_pd (y, _mm256_mul_pd (g1, v1));
            u1 = magnitude;
            v1 = y;

            // The envelopes follow the peak lanes' magnitude and the smoothed width lanes.
            const __m256d followed = _mm256_blend_pd (magnitude, _mm256_and_pd (y, magnitudeMask), 0xc);
            // Compared with the envelope before this frame's update; an equal value takes the
            // release set, as in PpmEnvelope.
            const __m256d rising = _mm256_cmp_pd (followed, envelope, _CMP_GT_OQ);
            __m256d e = _mm256_mul_pd (_mm256_blendv_pd (r0, a0, rising), followed);
            e = _mm256_add_pd (e, _mm256_mul_pd (_mm256_blendv_pd (r1, a1, rising), previous));
            e = _mm256_add_pd (e, _mm256_mul_pd (_mm256_blendv_pd (s1, b1, rising), envelope));
            // Only a rising width lane jumps to its input: from 0.2 to a smoothed 0.5 it reads 0.5
            // at once. Rising peak lanes keep the filtered e.
            envelope = _mm256_blendv_pd (e, followed, _mm256_and_pd (rising, widthLanes));
            previous = followed;
        }

        _mm_storeu_pd (&squareRun.since.left, squaresSince);
        _mm_storeu_pd (&squareRun.before.left, squaresBefore);
        productRun.since = _mm_cvtsd_f64 (productsSince);
        productRun.before = _mm_cvtsd_f64 (productsBefore);
        // Stores the sums and moves the write position, rebuilding or wrapping where the run
        // ended; the next beginRun depends on it.
        squares.endRun (squareRun);
        products.endRun (productRun);
        done += run;
    }

    // Hands the registers back to the members, so that publish and the next block, in either form,
    // see where this one ended.
    splitMeterLanes (u1, vuFilter.x1, widthSmoother.x1);
    splitMeterLanes (v1, vuFilter.y1, widthSmoother.y1);
    PpmEnvelope::State peakAfter;
    PeakFollower::State widthAfter;
    splitMeterLanes (envelope, peakAfter.envelope, widthAfter.envelope);
    splitMeterLanes (previous, peakAfter.previous, widthAfter.previous);
    peakEnvelope.setState (peakAfter);
    widthFollower.setState (widthAfter);
}
#else
// Lets process link where the vector form isn't built. It leaves the meters untouched, so wide has
// to be false there.
void InputMeters::processWide (const StereoFrame*, int) noexcept
{
}
#endif

// Runs on the thread that processes, since it reads the meters' plain state; only the published
// copies are meant for other threads.
void InputMeters::publish() noexcept
{
    const auto meanSquares = squares.getAverage();
    leftSquares.store (meanSquares.left, std::memory_order_relaxed);
    rightSquares.store (meanSquares.right, std::memory_order_relaxed);
    productMean.store (products.getAverage(), std::memory_order_relaxed);
    peak.store (peakEnvelope.getEnvelope());
    vu.store (vuFilter.y1);
    width.store (widthFollower.getEnvelope());
}

InputMeters::Correlation InputMeters::getCorrelation() const noexcept
{
    // The three means are loaded one by one, so they may come from neighbouring publishes.
    return { leftSquares.load (std::memory_order_relaxed),
             rightSquares.load (std::memory_order_relaxed),
             productMean.load (std::memory_order_relaxed) };
}

double InputMeters::correlationOf (const Correlation& c) noexcept
{
    // The denominator is held at 1e-10 or more, so zero means give 0 and not a division by zero.
    // Means of 0.25, 0.25 and -0.25 give -1.
    return c.products / std::sqrt (std::max (1e-20, c.leftSquares * c.rightSquares));
}
