#include "BenchTiming.h"
#include "HostedPlugin.h"
#include "common/MessageLoop.h"
#include "common/TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
constexpr double stormRate = 48000.0;
constexpr int stormBlockFrames = 256;
constexpr int stormBlocks = 8800; // 47 s
constexpr double blockBudgetSeconds = stormBlockFrames / stormRate;

// The host's bypasses and the play-head parameters stay as they are: the storm plays throughout.
constexpr const char* keptParameters[] = { "Host Playhead Sync", "Host Playhead Disc Pos", "Bypass", "Automated Playhead", "Automated Position", "MasterBypass" };

enum class Storm
{
    held, // every value the host holds, as a host hands it back a rounding away
    moving // every value moves to a new random one before each block
};

struct StormRun
{
    int overBudget = 0;
    double worstSeconds = 0.0;
};

/** The value one float step away from v inside 0..1: it means what v means. */
float roundingAway (float v)
{
    return v < 0.5f ? std::nextafter (v, 1.0f) : std::nextafter (v, 0.0f);
}

/** Before each block the host writes every parameter on its audio thread, then the block runs;
    each block is timed alone on the thread's CPU clock, writes included, while the host's
    message thread runs. */
StormRun runStorm (HostedPlugin& plugin, Storm storm)
{
    std::vector<float> held;
    std::vector<bool> kept;

    for (int p = 0; p < plugin.getNumParameters(); ++p)
    {
        held.push_back (plugin.getParameterValue (p));
        kept.push_back (std::find_if (std::begin (keptParameters), std::end (keptParameters), [&] (const char* name)
                                      { return plugin.getParameterName (p) == name; })
                        != std::end (keptParameters));
    }

    StormRun run;
    std::atomic<bool> done { false };

    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> block (2, stormBlockFrames);
                           juce::Random random (59);

                           for (int b = 0; b < stormBlocks; ++b)
                           {
                               for (int c = 0; c < 2; ++c)
                                   for (int i = 0; i < stormBlockFrames; ++i)
                                       block.setSample (c, i, 0.25f * (float) std::sin (0.031 * (b * stormBlockFrames + i) * (c + 1)));

                               const double began = threadSeconds();

                               for (size_t p = 0; p < held.size(); ++p)
                               {
                                   const auto value = kept[p] ? held[p] : (storm == Storm::held ? roundingAway (held[p]) : random.nextFloat());
                                   plugin.setParameterValue ((int) p, value);
                               }

                               plugin.process (block);
                               const double elapsed = threadSeconds() - began;

                               run.overBudget += elapsed > blockBudgetSeconds ? 1 : 0;
                               run.worstSeconds = std::max (run.worstSeconds, elapsed);
                               benchmark::DoNotOptimize (block.getReadPointer (0)[0]);
                           }

                           done = true; });

    while (! done.load())
    {
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    audio.join();
    return run;
}

/** A host automating all 43 parameters before every block of 256 frames at 48 kHz, in real
    time, "Pickup: Hifi", for 8,800 blocks (47 s): the held storm writes back what the host holds
    a float rounding away, the moving storm a new value of every parameter each time. Counters:
    blocks_over_budget (blocks whose writes and processing took more of the audio thread's CPU
    than the block lasts; the goal is at most 10) and worst_block_share. */
void automationStorm (benchmark::State& state, HostedPlugin::Format format, Storm storm)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryHome home;
    StormRun worst;

    for (auto _ : state)
    {
        juce::String error;
        const auto path = format == HostedPlugin::Format::vst3 ? QVN_VST3_PLUGIN_PATH : QVN_VST2_PLUGIN_PATH;
        auto plugin = HostedPlugin::load (format, juce::File (path), error);

        // By index: the VST2 knows no ids.
        if (plugin == nullptr || ! plugin->setParameterText (21, "Pickup: Hifi"))
        {
            state.SkipWithError (error.isEmpty() ? "the plug-in does not take its settings" : error.toRawUTF8());
            return;
        }

        plugin->setNonRealtime (false);
        plugin->prepare (stormRate, stormBlockFrames);

        const auto run = runStorm (*plugin, storm);
        worst.overBudget = std::max (worst.overBudget, run.overBudget);
        worst.worstSeconds = std::max (worst.worstSeconds, run.worstSeconds);
        state.SetIterationTime (run.worstSeconds);

        plugin->release();
    }

    state.counters["blocks_over_budget"] = worst.overBudget;
    state.counters["blocks"] = stormBlocks;
    state.counters["worst_block_share"] = worst.worstSeconds / blockBudgetSeconds;
}
} // namespace

BENCHMARK_CAPTURE (automationStorm, vst3Held, HostedPlugin::Format::vst3, Storm::held)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (automationStorm, vst2Held, HostedPlugin::Format::vst2, Storm::held)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (automationStorm, vst3Moving, HostedPlugin::Format::vst3, Storm::moving)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (automationStorm, vst2Moving, HostedPlugin::Format::vst2, Storm::moving)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
