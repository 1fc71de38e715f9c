#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    A parameter's ramp settings: a time in seconds and the step count and increment it makes
    at a sample rate. The controller keeps one per parameter, re-rates them when the processor
    is prepared and resets them when it is released; processing reads parameter values
    directly, so nothing steps them.
*/
struct Smoother
{
    static constexpr double defaultTimeSeconds = 0.1;
    static constexpr double defaultSampleRate = 44100.0;

    Smoother() noexcept { recompute(); }

    /** steps = ceil (rate x time), increment = 1 / steps. */
    void recompute() noexcept;
    void setSampleRate (double newSampleRate) noexcept;
    void setTime (double newTimeSeconds) noexcept;

    /** Stops a ramp: the working state is cleared and the current value jumps to the target. */
    void reset() noexcept;

    double time = defaultTimeSeconds;
    double sampleRate = defaultSampleRate;
    bool active = false;
    int counter = 0;
    juce::uint32 steps = 1;
    double workingValue = 0.0;
    double increment = 1.0;
    double workingValues[4] {};
    double current = 0.0;
    double target = 0.0;
};

/** count Smoothers, each with the given ramp time. */
std::vector<Smoother> makeSmootherBank (int count, double timeSeconds);
