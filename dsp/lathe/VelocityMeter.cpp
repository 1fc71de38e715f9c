#include "dsp/lathe/VelocityMeter.h"

#include "dsp/filters/FilterDesign.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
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
#if defined(__SSE2__)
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
    constexpr int chunk = 32;

    for (int done = 0; done < count; done += chunk)
    {
        const int n = std::min (chunk, count - done);
        auto* out = measured + done;
        StereoFrame power[chunk];
        StereoFrame last = previous, peak = blockPeak;

        for (int i = 0; i < n; ++i)
        {
            const auto x = excursion[done + i];
            const auto velocity = (x - last) * rate;
            last = x;
            peak.left = std::max (peak.left, std::abs (velocity.left));
            peak.right = std::max (peak.right, std::abs (velocity.right));
            out[i].velocity = velocity;
            power[i] = velocity * velocity;
        }

        previous = last;
        blockPeak = peak;
        meanSquare.process (power, power, n);

        for (int i = 0; i < n; ++i)
            power[i] = rootOfPositive (power[i]);

        hold.process (power, n);

        for (int i = 0; i < n; ++i)
            out[i].heldRmsVelocity = power[i];
    }
}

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
