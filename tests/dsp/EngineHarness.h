#pragma once

#include "dsp/LatheEngine.h"
#include "dsp/core/StereoBlock.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

/** An engine prepared the way the processor leaves it for a plain null path: pre-processors,
    lathe and bypass off, gain 1, width 100 %, reset. Tests switch on what they look at.
    The lathe cuts in fixed pitch unless asked otherwise, so nothing waits for its look-ahead. */
inline std::unique_ptr<LatheEngine> makeNullEngine (double sampleRate, Quality quality, bool variablePitch = false)
{
    auto engine = std::make_unique<LatheEngine>();
    engine->getLathe().setFixedPitch (variablePitch ? 0.0 : 0.001 / 7.0);
    engine->setQuality (quality);
    engine->setGainAndWidth (1.0, 1.0, ExcursionScale {});
    engine->setPreprocessorsActive (false);
    engine->setLatheActive (false);
    engine->setBypass (false);
    engine->prepare (sampleRate, 1234);
    engine->reset();
    return engine;
}

/** Runs a signal through the engine in blocks of 32 frames from host position 0, playing. */
inline std::vector<StereoFrame> runEngine (LatheEngine& engine, const std::vector<StereoFrame>& input, uint64_t startPosition = 0)
{
    std::vector<StereoFrame> output (input.size());

    for (size_t start = 0; start < input.size(); start += 32)
    {
        StereoBlock block;
        block.count = (int) std::min<size_t> (32, input.size() - start);
        std::copy (input.begin() + (long) start, input.begin() + (long) start + block.count, block.frames);
        engine.process (block, startPosition + start, true, false);
        std::copy (block.frames, block.frames + block.count, output.begin() + (long) start);
    }

    return output;
}

/** Uniform noise in -0.5 .. 0.5, the same on both channels when mono. */
inline std::vector<StereoFrame> makeNoise (size_t frames, int seed, bool mono)
{
    std::vector<StereoFrame> signal (frames);
    juce::Random random (seed);

    for (auto& frame : signal)
    {
        frame.left = random.nextDouble() - 0.5;
        frame.right = mono ? frame.left : random.nextDouble() - 0.5;
    }

    return signal;
}

inline std::vector<StereoFrame> makeSine (double frequencyHz, double sampleRate, size_t frames, double leftGain, double rightGain)
{
    std::vector<StereoFrame> signal (frames);
    const double w = 2.0 * M_PI * frequencyHz / sampleRate;

    for (size_t i = 0; i < frames; ++i)
    {
        const double x = std::sin (w * (double) i);
        signal[i] = { leftGain * x, rightGain * x };
    }

    return signal;
}

/** Amplitude of the component at a frequency, fitted over a whole number of its periods that
    ends at the signal's end. */
inline double sineAmplitude (const std::vector<double>& signal, double frequencyHz, double sampleRate, double seconds)
{
    const double w = 2.0 * M_PI * frequencyHz / sampleRate;
    const double periods = std::max (1.0, std::floor (seconds * frequencyHz));
    const auto count = (size_t) std::floor (periods * sampleRate / frequencyHz);
    const size_t first = signal.size() - count;
    double c = 0.0, s = 0.0, cc = 0.0, ss = 0.0, cs = 0.0;

    for (size_t i = first; i < signal.size(); ++i)
    {
        const double ci = std::cos (w * (double) i), si = std::sin (w * (double) i);
        c += signal[i] * ci;
        s += signal[i] * si;
        cc += ci * ci;
        ss += si * si;
        cs += ci * si;
    }

    // Least squares for a cos + b sin over a possibly fractional last period.
    const double det = cc * ss - cs * cs;
    const double a = (c * ss - s * cs) / det;
    const double b = (s * cc - c * cs) / det;
    return std::hypot (a, b);
}

inline std::vector<double> channel (const std::vector<StereoFrame>& frames, bool left)
{
    std::vector<double> samples (frames.size());
    std::transform (frames.begin(), frames.end(), samples.begin(), [left] (const StereoFrame& f)
                    { return left ? f.left : f.right; });
    return samples;
}

inline double toDecibels (double gain) { return 20.0 * std::log10 (gain); }
