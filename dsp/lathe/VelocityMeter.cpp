#include "dsp/lathe/VelocityMeter.h"

#include "dsp/filters/BiquadLanes.h"
#include "dsp/filters/FilterDesign.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace
{
constexpr double meanSquareHz = 105.6527;
constexpr double meanSquareQ = 0.5;
constexpr double holdSeconds = 3.0;

/** sqrt (max (0, x)) per channel, both in one instruction where SSE2 is there; no errno. */
StereoFrame rootOfPositive (StereoFrame x) noexcept
{
#if defined(__x86_64__)
    StereoFrame root;
    _mm_storeu_pd (&root.left, _mm_sqrt_pd (_mm_max_pd (_mm_loadu_pd (&x.left), _mm_setzero_pd())));
    return root;
#else
    return { std::sqrt (std::max (0.0, x.left)), std::sqrt (std::max (0.0, x.right)) };
#endif
}

void raiseTo (std::atomic<double>& target, double value) noexcept
{
    auto current = target.load (std::memory_order_relaxed);

    while (value > current && ! target.compare_exchange_weak (current, value, std::memory_order_relaxed))
    {
    }
}
} // namespace

void VelocityMeter::prepare (double newRate) noexcept
{
    rate = newRate;
    meanSquare.setCoefficients (lowPass2 (meanSquareHz / rate, meanSquareQ));
    hold.setRelease (movingAverageLowPass (holdSeconds * rate));
    reset();
}

void VelocityMeter::reset() noexcept
{
    previous = blockPeak = StereoFrame {};
    meanSquare.reset();
    hold.reset();
    publishedRms.store ({});
    peakLeft.store (0.0, std::memory_order_relaxed);
    peakRight.store (0.0, std::memory_order_relaxed);
}

VelocityMeter::Frame VelocityMeter::process (StereoFrame excursion) noexcept
{
    const auto velocity = (excursion - previous) * rate;
    previous = excursion;

    blockPeak.left = std::max (blockPeak.left, std::abs (velocity.left));
    blockPeak.right = std::max (blockPeak.right, std::abs (velocity.right));

    return { velocity, hold.tick (rootOfPositive (meanSquare.tick (velocity * velocity))) };
}

void VelocityMeter::process (const StereoFrame* excursion, Frame* measured, int count) noexcept
{
#if defined(__x86_64__)
    if (wide)
        processWide (excursion, measured, count);
    else
        processPairs (excursion, measured, count);
#else
    for (int i = 0; i < count; ++i)
        measured[i] = process (excursion[i]);
#endif
}

#if defined(__x86_64__)
/** The same loop in AVX's three-operand forms, which spare the copies that SSE2's two-operand
    forms need; the same instructions otherwise, so the same results. Called only where the
    processor has AVX2 and FMA, so the rest of the binary still runs on any x86-64. */
__attribute__ ((target ("avx"))) void VelocityMeter::processWide (const StereoFrame* excursion, Frame* measured, int count) noexcept
{
    processPairs (excursion, measured, count);
}

[[gnu::always_inline]] inline void VelocityMeter::processPairs (const StereoFrame* excursion, Frame* measured, int count) noexcept
{
    // Both channels in one register, every stage per frame with its state in registers; the
    // envelope's attack is a select, not a branch.
    const __m128d scale = _mm_set1_pd (rate), zero = _mm_setzero_pd();
    const __m128d magnitudeMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffff));
    BiquadLanes<DoubleLanes2> meanSquares;
    load (meanSquares, meanSquare);
    const auto& release = hold.getRelease();
    const __m128d r0 = _mm_set1_pd (release.b0), r1 = _mm_set1_pd (release.b1), s1 = _mm_set1_pd (release.A1);
    const auto held = hold.getState();

    __m128d last = _mm_load_pd (&previous.left), peak = _mm_load_pd (&blockPeak.left);
    __m128d envelope = _mm_load_pd (&held.envelope.left), magnitude1 = _mm_load_pd (&held.previous.left);

    // The held envelope of one frame's RMS velocity, from the magnitude before it.
    const auto holdEnvelope = [&](__m128d magnitude, __m128d previousMagnitude) __attribute__ ((always_inline))
    {
        __m128d released = _mm_mul_pd (r0, magnitude);
        released = _mm_add_pd (released, _mm_mul_pd (r1, previousMagnitude));
        released = _mm_add_pd (released, _mm_mul_pd (s1, envelope));
        const __m128d rising = _mm_cmpgt_pd (magnitude, envelope);
        envelope = _mm_or_pd (_mm_and_pd (rising, magnitude), _mm_andnot_pd (rising, released));
        return envelope;
    };

    // Two frames a step, so that the state of one frame is the input of the next without moves.
    inTwos (
        count, [&](int i, auto frames) __attribute__ ((always_inline)) {
            constexpr int n = (int) frames.value;
            DoubleLanes2 y[frames.value];

            for (int j = 0; j < n; ++j)
            {
                const __m128d x = _mm_load_pd (&excursion[i + j].left);
                const __m128d velocity = _mm_mul_pd (_mm_sub_pd (x, last), scale);
                last = x;
                // The peak first: a NaN velocity leaves it, as std::max does.
                peak = _mm_max_pd (_mm_and_pd (velocity, magnitudeMask), peak);
                _mm_store_pd (&measured[i + j].velocity.left, velocity);
                y[j] = _mm_mul_pd (velocity, velocity);
            }

            meanSquares.ticks (y);

            for (int j = 0; j < n; ++j)
            {
                const __m128d magnitude = _mm_and_pd (_mm_sqrt_pd (_mm_max_pd (y[j], zero)), magnitudeMask);
                _mm_store_pd (&measured[i + j].heldRmsVelocity.left, holdEnvelope (magnitude, magnitude1));
                magnitude1 = magnitude;
            }
        });

    _mm_store_pd (&previous.left, last);
    _mm_store_pd (&blockPeak.left, peak);
    store (meanSquares, meanSquare);
    PeakFollower::State after;
    _mm_store_pd (&after.envelope.left, envelope);
    _mm_store_pd (&after.previous.left, magnitude1);
    hold.setState (after);
}
#endif

void VelocityMeter::publish() noexcept
{
    publishedRms.store (hold.getEnvelope());
    raiseTo (peakLeft, blockPeak.left);
    raiseTo (peakRight, blockPeak.right);
    blockPeak = {};
}

StereoFrame VelocityMeter::takePeakVelocity() noexcept
{
    return { peakLeft.exchange (0.0, std::memory_order_relaxed), peakRight.exchange (0.0, std::memory_order_relaxed) };
}
