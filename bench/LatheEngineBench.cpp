#include "BenchTiming.h"
#include "dsp/LatheEngine.h"
#include "dsp/core/StereoBlock.h"
#include "dsp/disc/GrooveBuffer.h"
#include "dsp/filters/FilterDesign.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

namespace
{
/** One pass of the programme through the engine in the processor's 32-frame blocks. */
void playThrough (LatheEngine& engine, const std::vector<StereoFrame>& programme, uint64_t& position)
{
    // As the processor runs it: subnormal results flush to zero.
    const juce::ScopedNoDenormals noDenormals;

    for (size_t start = 0; start < programme.size(); start += 32)
    {
        StereoBlock block;
        block.count = (int) std::min<size_t> (32, programme.size() - start);
        std::copy (programme.begin() + (long) start, programme.begin() + (long) start + block.count, block.frames);
        engine.process (block, position, true, false);
        benchmark::DoNotOptimize (block.frames[0]);
        position += (uint64_t) block.count;
    }
}

/** One second of programme through the engine in the processor's 32-frame blocks, with every
    pre-processor on. The realtime_factor counter is seconds of audio per second of CPU. */
void latheEngineRealtime (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto quality = (int) state.range (1);

    LatheEngine engine;
    engine.setQuality (static_cast<Quality> (quality));
    engine.setGainAndWidth (1.0, 1.0, ExcursionScale {});
    engine.setBypass (false);
    engine.setLatheActive (true);
    engine.setPreprocessorsActive (true);
    engine.prepare (sampleRate, 1);
    engine.setExcursionHighPass (true, 20.0, ExcursionHighPass::Slope::dB18);
    engine.setEllipticalHighPass (true, 150.0, EllipticalHighPass::Slope::dB12);
    engine.setVelocityLowPass (true, 15000.0, VelocityLowPass::Slope::dB12);
    engine.reset();

    const auto frames = (size_t) sampleRate;
    std::vector<StereoFrame> programme (frames);
    juce::Random random (1);

    for (auto& frame : programme)
        frame = { random.nextDouble() - 0.5, random.nextDouble() - 0.5 };

    uint64_t position = 0;

    for (auto _ : state)
        playThrough (engine, programme, position);

    state.counters["realtime_factor"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
    state.SetLabel (quality == 0 ? "Eco" : "Precise");
}

/** One second of noise low-passed at 16 kHz, at -12 dBFS RMS on each channel. */
std::vector<StereoFrame> bandLimitedNoise (double sampleRate)
{
    std::vector<StereoFrame> noise ((size_t) sampleRate);
    std::mt19937 random (1);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    StereoBiquad lowPass[2] { StereoBiquad (lowPass2 (16000.0 / sampleRate, 0.54)), StereoBiquad (lowPass2 (16000.0 / sampleRate, 1.31)) };
    double sumSquares = 0.0;

    for (auto& frame : noise)
    {
        frame = lowPass[1].tick (lowPass[0].tick ({ uniform (random), uniform (random) }));
        sumSquares += 0.5 * (frame.left * frame.left + frame.right * frame.right);
    }

    const double gain = std::pow (10.0, -12.0 / 20.0) / std::sqrt (sumSquares / (double) noise.size());

    for (auto& frame : noise)
        frame *= gain;

    return noise;
}

/** The engine playing the cut through a pickup with every defect on, in variable pitch, with
    the pre-processors on: the product's heaviest real-time case. The ring of the groove record
    fills first, so that the run times the steady state of a long programme rather than the
    first touch of its memory. */
std::unique_ptr<LatheEngine> makePlayingEngine (double sampleRate, Quality quality, PickupType type, const std::vector<StereoFrame>& programme, uint64_t& position)
{
    auto engine = std::make_unique<LatheEngine>();
    engine->setQuality (quality);
    engine->setGainAndWidth (1.0, 1.0, ExcursionScale {});
    engine->setBypass (false);
    engine->setLatheActive (true);
    engine->setPreprocessorsActive (true);
    engine->getLathe().setFixedPitch (0.0);
    engine->prepare (sampleRate, 1);
    engine->setExcursionHighPass (true, 20.0, ExcursionHighPass::Slope::dB18);
    engine->setEllipticalHighPass (true, 150.0, EllipticalHighPass::Slope::dB12);
    engine->setVelocityLowPass (true, 15000.0, VelocityLowPass::Slope::dB12);
    engine->setActiveSideRange (0, (int64_t) (1200.0 * sampleRate), 100.0 / 3.0, 0.5, sampleRate);
    engine->setPickupType (type, 1, sampleRate);

    auto& pickup = engine->getLathe().getPickup();
    pickup.setWear (true, 0.3);
    pickup.setDust (true, 1.0);
    pickup.setCrackleAmount (0.3);
    pickup.setClicksAmount (0.3);
    pickup.setNoise (true, 1.0);
    engine->reset();

    for (double played = 0.0; played < GrooveBuffer::secondsOfHistory + 1.0; played += 1.0)
        playThrough (*engine, programme, position);

    return engine;
}

const char* qualityName (Quality quality) noexcept
{
    switch (quality)
    {
        case Quality::eco:
            return "Eco";
        case Quality::highest:
            return "Highest";
        case Quality::precise:
        default:
            return "Precise";
    }
}

void pickupEngineRealtime (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto quality = static_cast<Quality> (state.range (1));
    const auto type = static_cast<PickupType> (state.range (2));
    const auto programme = bandLimitedNoise (sampleRate);
    uint64_t position = 0;
    auto engine = makePlayingEngine (sampleRate, quality, type, programme, position);

    for (auto _ : state)
        playThrough (*engine, programme, position);

    state.counters["realtime_factor"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
    static const char* const types[] { "", "", "Hifi", "Club", "Midfi" };
    state.SetLabel (std::string (types[(int) type]) + " " + qualityName (quality));
}

/** Host blocks of 512 frames, handed to the engine 32 frames at a time as the processor does,
    each timed alone in thread CPU time. worst_block_share is the 99.9th percentile of the
    block times over the block's real-time budget (the target is below 0.15). */
void pickupEngineWorstBlock (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr int hostBlock = 512;
    const auto programme = bandLimitedNoise (sampleRate);
    uint64_t position = 0;
    auto engine = makePlayingEngine (sampleRate, Quality::precise, PickupType::hifi, programme, position);
    size_t start = 0;

    std::vector<double> blockSeconds;
    blockSeconds.reserve ((size_t) state.max_iterations);

    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        const double began = threadSeconds();

        for (int done = 0; done < hostBlock; done += 32)
        {
            StereoBlock block;
            block.count = 32;
            std::copy (programme.begin() + (long) start, programme.begin() + (long) start + 32, block.frames);
            engine->process (block, position, true, false);
            benchmark::DoNotOptimize (block.frames[0]);
            position += 32;
            start = (start + 32) % (programme.size() - programme.size() % 32);
        }

        const double elapsed = threadSeconds() - began;
        state.SetIterationTime (elapsed);
        blockSeconds.push_back (elapsed);
    }

    std::sort (blockSeconds.begin(), blockSeconds.end());
    const auto rank = std::min (blockSeconds.size() - 1, (size_t) std::ceil (0.999 * (double) blockSeconds.size()) - 1);
    const double budget = hostBlock / sampleRate;
    state.counters["worst_block_share"] = blockSeconds[rank] / budget;
    state.counters["median_block_share"] = blockSeconds[blockSeconds.size() / 2] / budget;
}
} // namespace

// The targets: 48 kHz "Precise" 20x, "Eco" 40x, "Highest" 8x; 96 kHz "Precise" 10x.
BENCHMARK (pickupEngineRealtime)
    ->ArgNames ({ "rate", "quality", "type" })
    ->Args ({ 48000, 1, 2 })
    ->Args ({ 48000, 0, 2 })
    ->Args ({ 96000, 1, 2 })
    ->Args ({ 48000, 2, 2 })
    ->Args ({ 44100, 1, 2 })
    ->Args ({ 48000, 1, 3 })
    ->Args ({ 48000, 1, 4 })
    ->Unit (benchmark::kMillisecond);

BENCHMARK (pickupEngineWorstBlock)->UseManualTime()->Iterations (4000)->Unit (benchmark::kMicrosecond);

BENCHMARK (latheEngineRealtime)
    ->ArgNames ({ "rate", "quality" })
    ->Args ({ 44100, 0 })
    ->Args ({ 44100, 1 })
    ->Args ({ 48000, 0 })
    ->Args ({ 48000, 1 })
    ->Unit (benchmark::kMillisecond);
