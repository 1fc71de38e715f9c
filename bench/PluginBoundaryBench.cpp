#include "BenchTiming.h"
#include "HostedPlugin.h"
#include "PinkFilter.h"
#include "common/TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <random>
#include <thread>

#include <sys/resource.h>

namespace
{
constexpr double hostSampleRate = 48000.0;
constexpr int hostBlockFrames = 512;
constexpr double programmeSeconds = 30.0;

// The worst block is taken over the first 20 s: the groove record fills for 18 s after prepare.
constexpr double worstBlockSeconds = 20.0;

/** Pink noise at -12 dBFS RMS, each channel its own. */
juce::AudioBuffer<float> pinkNoise (int frames)
{
    juce::AudioBuffer<float> noise (2, frames);
    std::mt19937 random (1);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);

    for (int channel = 0; channel < 2; ++channel)
    {
        PinkFilter filter;
        double sumSquares = 0.0;
        auto* samples = noise.getWritePointer (channel);

        for (int i = 0; i < frames; ++i)
        {
            const double pink = filter.process (uniform (random));
            samples[i] = (float) pink;
            sumSquares += pink * pink;
        }

        noise.applyGain (channel, 0, frames, (float) (std::pow (10.0, -12.0 / 20.0) / std::sqrt (sumSquares / frames)));
    }

    return noise;
}

long minorFaultsOfThisThread() noexcept
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

/** Touches this much of the calling thread's stack, as a host's long-running audio thread has
    long since done. */
__attribute__ ((noinline)) void touchStack() noexcept
{
    volatile char stack[256 * 1024];

    for (size_t i = 0; i < sizeof (stack); i += 64)
        stack[i] = 0;
}

struct AudioThreadRun
{
    double seconds = 0.0, worstBlockSeconds = 0.0, firstBlockSeconds = 0.0;
    int worstBlock = 0;
    long minorFaults = 0;
};

/** The programme through the plug-in in host blocks on a thread of its own, as a host's audio
    thread runs it, each block timed alone. */
AudioThreadRun runAudioThread (HostedPlugin& plugin, const juce::AudioBuffer<float>& programme)
{
    AudioThreadRun run;

    std::thread audio ([&]
                       {
                           touchStack();
                           juce::AudioBuffer<float> block (2, hostBlockFrames);
                           const auto worstBlockFrames = (int) (worstBlockSeconds * hostSampleRate);
                           const auto faultsBefore = minorFaultsOfThisThread();

                           for (int start = 0; start + hostBlockFrames <= programme.getNumSamples(); start += hostBlockFrames)
                           {
                               for (int channel = 0; channel < 2; ++channel)
                                   block.copyFrom (channel, 0, programme, channel, start, hostBlockFrames);

                               const double began = threadSeconds();
                               plugin.process (block);
                               const double elapsed = threadSeconds() - began;

                               run.seconds += elapsed;

                               if (start == 0)
                                   run.firstBlockSeconds = elapsed;

                               if (start < worstBlockFrames && elapsed > run.worstBlockSeconds)
                               {
                                   run.worstBlockSeconds = elapsed;
                                   run.worstBlock = start / hostBlockFrames;
                               }

                               benchmark::DoNotOptimize (block.getReadPointer (0)[0]);
                           }

                           run.minorFaults = minorFaultsOfThisThread() - faultsBefore; });
    audio.join();
    return run;
}

/** The built VST3 as a host runs it in real time: a fresh instance per iteration, prepared at
    48 kHz "Precise" with "Pickup: Hifi" and every other parameter at its default, then 30 s of
    pink noise. Counters: realtime_factor (seconds of audio per second of the audio thread's
    CPU), worst_block_share (the worst block of the first 20 s over its real-time budget; the
    target is below 0.15), worst_block_index (that block's number, 0 for the first after
    prepare), first_block_share (the first block after prepare, the worst over the runs) and
    audio_thread_minor_faults (from the end of prepare; the target is at most 10). A worst
    block at a different index in each run is the machine's, not the plug-in's. */
void vst3PluginRealtime (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryHome home;
    const auto programme = pinkNoise ((int) (programmeSeconds * hostSampleRate));
    double seconds = 0.0, worstBlock = 0.0, firstBlock = 0.0;
    int worstBlockIndex = 0;
    long faults = 0;

    for (auto _ : state)
    {
        juce::String error;
        auto plugin = HostedPlugin::load (HostedPlugin::Format::vst3, juce::File (QVN_VST3_PLUGIN_PATH), error);

        if (plugin == nullptr || ! plugin->setParameterText (plugin->findParameter ("PickupType"), "Pickup: Hifi")
            || ! plugin->setParameterText (plugin->findParameter ("Quality"), "Precise"))
        {
            state.SkipWithError (error.isEmpty() ? "the plug-in does not take its settings" : error.toRawUTF8());
            return;
        }

        plugin->setNonRealtime (false);
        plugin->prepare (hostSampleRate, hostBlockFrames);

        const auto run = runAudioThread (*plugin, programme);
        state.SetIterationTime (run.seconds);
        seconds += run.seconds;
        firstBlock = std::max (firstBlock, run.firstBlockSeconds);

        if (run.worstBlockSeconds > worstBlock)
        {
            worstBlock = run.worstBlockSeconds;
            worstBlockIndex = run.worstBlock;
        }
        faults = std::max (faults, run.minorFaults);

        plugin->release();
    }

    const auto audioSeconds = (double) state.iterations() * (double) (programme.getNumSamples() / hostBlockFrames * hostBlockFrames) / hostSampleRate;
    state.counters["realtime_factor"] = audioSeconds / seconds;
    state.counters["worst_block_share"] = worstBlock / (hostBlockFrames / hostSampleRate);
    state.counters["worst_block_index"] = worstBlockIndex;
    state.counters["first_block_share"] = firstBlock / (hostBlockFrames / hostSampleRate);
    state.counters["audio_thread_minor_faults"] = (double) faults;
}
} // namespace

BENCHMARK (vst3PluginRealtime)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
