#include "dsp/lathe/VelocityMeter.h"

#include "dsp/filters/FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double meanSquareHz = 105.6527;
constexpr double meanSquareQ = 0.5;
constexpr double holdSeconds = 3.0;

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

    const auto power = meanSquare.tick (velocity * velocity);
    const StereoFrame rms { std::sqrt (std::max (0.0, power.left)), std::sqrt (std::max (0.0, power.right)) };
    return { velocity, hold.tick (rms) };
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
