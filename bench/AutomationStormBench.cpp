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
    moving, // every value moves to a new random one before each block
    ramp // continuous values follow slow curves, a little each block; choices and switches change now and then
};

// In the ramp storm each continuous parameter takes a sine of its own period between these
// (seconds of blocks), and each choice or switch takes a new value once every so many blocks,
// the parameters' turns spread apart.
constexpr double shortestRampSeconds = 8.0;
constexpr double longestRampSeconds = 30.0;
constexpr int blocksBetweenSteps = 400;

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

bool isKept (HostedPlugin& plugin, int index)
{
    return std::find_if (std::begin (keptParameters), std::end (keptParameters), [&] (const char* name)
                         { return plugin.getParameterName (index) == name; })
           != std::end (keptParameters);
}

/** Whether the parameter takes few values over its range, as a choice or a switch does: its
    text is read at 101 points across the range. The value goes back to what it was. */
bool isStepped (HostedPlugin& plugin, int index)
{
    const auto held = plugin.getParameterValue (index);
    juce::StringArray texts;

    for (int i = 0; i <= 100; ++i)
    {
        plugin.setParameterValue (index, (float) i / 100.0f);
        texts.addIfNotAlreadyThere (plugin.getParameterText (index));
    }

    plugin.setParameterValue (index, held);
    return texts.size() <= 16;
}

/** What the host writes to parameter p before block b in the ramp storm. */
float rampValue (int p, int b, bool stepped, juce::Random& random, float previous)
{
    if (stepped)
        return (b + 37 * p) % blocksBetweenSteps == 0 ? random.nextFloat() : previous;

    const auto blocksPerSecond = stormRate / stormBlockFrames;
    const auto period = (shortestRampSeconds + (longestRampSeconds - shortestRampSeconds) * (double) ((p * 7) % 13) / 12.0) * blocksPerSecond;
    return (float) (0.5 + 0.45 * std::sin (2.0 * juce::MathConstants<double>::pi * (b / period + p / 7.0)));
}

/** Runs work on a thread of its own, the host's audio thread, while this one runs the host's
    message loop. */
template <typename Work>
void onAudioThread (Work&& work)
{
    std::atomic<bool> done { false };
    std::thread audio ([&]
                       {
                           work();
                           done = true; });

    while (! done.load())
    {
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    audio.join();
}

/** The programme of block b: a sine on each channel. */
void fillBlock (juce::AudioBuffer<float>& block, int b)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < stormBlockFrames; ++i)
            block.setSample (c, i, 0.25f * (float) std::sin (0.031 * (b * stormBlockFrames + i) * (c + 1)));
}

/** Before each block the host writes every parameter on its audio thread, then the block runs;
    each block is timed alone on the thread's CPU clock, writes included, while the host's
    message thread runs. */
StormRun runStorm (HostedPlugin& plugin, Storm storm, const std::vector<bool>& stepped)
{
    std::vector<float> held;
    std::vector<bool> kept;

    for (int p = 0; p < plugin.getNumParameters(); ++p)
    {
        held.push_back (plugin.getParameterValue (p));
        kept.push_back (isKept (plugin, p));
    }

    StormRun run;

    onAudioThread ([&]
                   {
                       juce::AudioBuffer<float> block (2, stormBlockFrames);
                       juce::Random random (59);

                       for (int b = 0; b < stormBlocks; ++b)
                       {
                           fillBlock (block, b);
                           const double began = threadSeconds();

                           for (size_t p = 0; p < held.size(); ++p)
                           {
                               float value;

                               if (kept[p])
                                   value = held[p];
                               else if (storm == Storm::held)
                                   value = roundingAway (held[p]);
                               else if (storm == Storm::moving)
                                   value = random.nextFloat();
                               else
                                   value = held[p] = rampValue ((int) p, b, stepped[p], random, held[p]);

                               plugin.setParameterValue ((int) p, value);
                           }

                           plugin.process (block);
                           const double elapsed = threadSeconds() - began;

                           run.overBudget += elapsed > blockBudgetSeconds ? 1 : 0;
                           run.worstSeconds = std::max (run.worstSeconds, elapsed);
                           benchmark::DoNotOptimize (block.getReadPointer (0)[0]);
                       } });

    return run;
}

/** The built plug-in of a format with "Pickup: Hifi"; null, and the benchmark skipped, when it
    does not load or take the setting. */
std::unique_ptr<HostedPlugin> loadForStorm (benchmark::State& state, HostedPlugin::Format format)
{
    juce::String error;
    const auto path = format == HostedPlugin::Format::vst3 ? QVN_VST3_PLUGIN_PATH : QVN_VST2_PLUGIN_PATH;
    auto plugin = HostedPlugin::load (format, juce::File (path), error);

    // By index: the VST2 knows no ids.
    if (plugin == nullptr || ! plugin->setParameterText (21, "Pickup: Hifi"))
    {
        state.SkipWithError (error.isEmpty() ? "the plug-in does not take its settings" : error.toRawUTF8());
        return {};
    }

    return plugin;
}

/** A host automating all 43 parameters before every block of 256 frames at 48 kHz, in real
    time, "Pickup: Hifi", for 8,800 blocks (47 s): the held storm writes back what the host holds
    a float rounding away, the moving storm a new value of every parameter each time, the ramp
    storm what a host's automation lanes give: every continuous parameter on a slow curve, a
    little further each block, every choice and switch a new value each 400 blocks. Counters:
    blocks_over_budget (blocks whose writes and processing took more of the audio thread's CPU
    than the block lasts; the goal is at most 10) and worst_block_share. */
void automationStorm (benchmark::State& state, HostedPlugin::Format format, Storm storm)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryHome home;
    StormRun worst;

    for (auto _ : state)
    {
        auto plugin = loadForStorm (state, format);

        if (plugin == nullptr)
            return;

        // Read before the plug-in plays, so that the probe's writes are settled by its prepare.
        std::vector<bool> stepped;

        for (int p = 0; p < plugin->getNumParameters(); ++p)
            stepped.push_back (storm == Storm::ramp && ! isKept (*plugin, p) && isStepped (*plugin, p));

        plugin->setNonRealtime (false);
        plugin->prepare (stormRate, stormBlockFrames);

        const auto run = runStorm (*plugin, storm, stepped);
        worst.overBudget = std::max (worst.overBudget, run.overBudget);
        worst.worstSeconds = std::max (worst.worstSeconds, run.worstSeconds);
        state.SetIterationTime (run.worstSeconds);

        plugin->release();
    }

    state.counters["blocks_over_budget"] = worst.overBudget;
    state.counters["blocks"] = stormBlocks;
    state.counters["worst_block_share"] = worst.worstSeconds / blockBudgetSeconds;
}

/** What one real change of each parameter costs the audio thread: the host writes the
    parameter a new random value on its audio thread before every fifth block, "Pickup: Hifi",
    256 frames at 48 kHz, 40 times per parameter. Counters, in microseconds of the audio
    thread's CPU: quiet (a block without a change) and, per parameter name, the mean and the
    worst of the block after its change, the write included. */
void automationChange (benchmark::State& state, HostedPlugin::Format format)
{
    constexpr int changes = 40, quietBlocks = 4;
    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryHome home;

    for (auto _ : state)
    {
        auto plugin = loadForStorm (state, format);

        if (plugin == nullptr)
            return;

        std::vector<int> automated;
        std::vector<double> mean, worst;

        for (int p = 0; p < plugin->getNumParameters(); ++p)
            if (! isKept (*plugin, p))
                automated.push_back (p);

        plugin->setNonRealtime (false);
        plugin->prepare (stormRate, stormBlockFrames);
        double quietSeconds = 0.0;
        int quietCount = 0;

        onAudioThread ([&]
                       {
                           juce::AudioBuffer<float> block (2, stormBlockFrames);
                           juce::Random random (59);
                           int b = 0;

                           const auto timedBlock = [&]
                           {
                               fillBlock (block, b++);
                               const double began = threadSeconds();
                               plugin->process (block);
                               return threadSeconds() - began;
                           };

                           for (int i = 0; i < 400; ++i)
                               timedBlock();

                           for (const auto p : automated)
                           {
                               const auto held = plugin->getParameterValue (p);
                               double sum = 0.0, slowest = 0.0;

                               for (int c = 0; c < changes; ++c)
                               {
                                   for (int i = 0; i < quietBlocks; ++i, ++quietCount)
                                       quietSeconds += timedBlock();

                                   const double began = threadSeconds();
                                   plugin->setParameterValue (p, random.nextFloat());
                                   const double seconds = threadSeconds() - began + timedBlock();
                                   sum += seconds;
                                   slowest = std::max (slowest, seconds);
                               }

                               plugin->setParameterValue (p, held);

                               for (int i = 0; i < 2 * quietBlocks; ++i)
                                   timedBlock();

                               mean.push_back (sum / changes);
                               worst.push_back (slowest);
                           } });

        for (size_t i = 0; i < automated.size(); ++i)
        {
            const auto name = plugin->getParameterName (automated[i]).toStdString();
            state.counters[name] = 1.0e6 * mean[i];
            state.counters[name + " worst"] = 1.0e6 * worst[i];
        }

        state.counters["quiet"] = 1.0e6 * quietSeconds / std::max (1, quietCount);
        state.SetIterationTime (*std::max_element (worst.begin(), worst.end()));
        plugin->release();
    }
}
} // namespace

BENCHMARK_CAPTURE (automationStorm, vst3Held, HostedPlugin::Format::vst3, Storm::held)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (automationStorm, vst2Held, HostedPlugin::Format::vst2, Storm::held)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (automationStorm, vst3Moving, HostedPlugin::Format::vst3, Storm::moving)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (automationStorm, vst2Moving, HostedPlugin::Format::vst2, Storm::moving)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (automationStorm, vst3Ramp, HostedPlugin::Format::vst3, Storm::ramp)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (automationStorm, vst2Ramp, HostedPlugin::Format::vst2, Storm::ramp)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (automationChange, vst3, HostedPlugin::Format::vst3)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (automationChange, vst2, HostedPlugin::Format::vst2)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
