#include "dsp/LatheEngine.h"
#include "dsp/core/StereoBlock.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <vector>

namespace
{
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
    {
        for (size_t start = 0; start < frames; start += 32)
        {
            StereoBlock block;
            block.count = (int) std::min<size_t> (32, frames - start);
            std::copy (programme.begin() + (long) start, programme.begin() + (long) start + block.count, block.frames);
            engine.process (block, position, true, false);
            benchmark::DoNotOptimize (block.frames[0]);
            position += (uint64_t) block.count;
        }
    }

    state.counters["realtime_factor"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
    state.SetLabel (quality == 0 ? "Eco" : "Precise");
}
} // namespace

BENCHMARK (latheEngineRealtime)
    ->ArgNames ({ "rate", "quality" })
    ->Args ({ 44100, 0 })
    ->Args ({ 44100, 1 })
    ->Args ({ 48000, 0 })
    ->Args ({ 48000, 1 })
    ->Unit (benchmark::kMillisecond);
