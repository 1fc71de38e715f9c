#include "framework/parameters/Smoother.h"

#include <cmath>

void Smoother::recompute() noexcept
{
    // A rate or time that is zero, negative or not finite still leaves one step, never a
    // division by zero.
    const auto count = std::ceil (sampleRate * time);
    steps = std::isfinite (count) && count >= 1.0 ? (juce::uint32) juce::jmin (count, 4294967295.0) : 1u;
    increment = 1.0 / steps;
}

void Smoother::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    recompute();
}

void Smoother::setTime (double newTimeSeconds) noexcept
{
    time = newTimeSeconds;
    recompute();
}

void Smoother::reset() noexcept
{
    active = false;
    counter = 0;
    workingValue = 0.0;
    std::fill (std::begin (workingValues), std::end (workingValues), 0.0);
    current = target;
}

std::vector<Smoother> makeSmootherBank (int count, double timeSeconds)
{
    std::vector<Smoother> bank ((size_t) juce::jmax (0, count));

    for (auto& smoother : bank)
        smoother.setTime (timeSeconds);

    return bank;
}
