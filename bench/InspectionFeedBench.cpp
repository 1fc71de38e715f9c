#include "BenchTiming.h"
#include "common/MessageLoop.h"
#include "common/TemporaryHome.h"
#include "dsp/disc/CoarsePlacementModel.h"
#include "dsp/disc/SideBlockStatistics.h"
#include "dsp/disc/SideCutParameters.h"
#include "gui/editor/feed/DiscStatistics.h"
#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"
#include "processor/GrooveFinishing.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

// What opening the inspection page costs the message thread, and what it must not cost the
// audio thread. Targets: finishing the largest capture (18 s at the lathe's rate for a
// 192 kHz host) under 50 ms, its read reported apart; the statistics of a 20-minute side
// (234,000 blocks) under 30 ms; the audio thread's longest block while the microscope opens,
// reported; the longest the message thread is held while the disc statistics open on the
// longest side (two hours), goal under 100 ms.
namespace
{
/** The lathe's rate for a 192 kHz host, at the quality a real-time host runs. */
double largestLatheRate()
{
    const TemporaryHome home;
    QvnCorvantaVmAudioProcessor processor;
    processor.prepareToPlay (192000.0, 512);
    return processor.getEngine().getLathe().getLatheRate();
}

/** A full history of a groove swinging about a spiral: 18 s at the rate. */
struct FullCapture
{
    FullCapture()
    {
        buffer.setSampleRate (rate);
        const auto frames = (int64_t) GrooveBuffer::capacityFor (rate);
        const double recordsPerRevolution = 1.8 * rate;

        for (int64_t i = 0; i < frames; ++i)
        {
            const double base = 0.146 - 77.5e-6 * (double) i / recordsPerRevolution;
            const double swing = 2.0e-5 * std::sin (0.003 * (double) i);
            buffer.write (base + swing - 32.5e-6, base + swing + 32.5e-6, base, swing, 0.0, i, GrooveBuffer::Mode::hostSynchronised);
        }
    }

    const double rate = largestLatheRate();
    GrooveBuffer buffer;
};

std::shared_ptr<CoarsePlacementModel> twentyMinuteModel (int minutes = 20)
{
    SideLayout layout;
    layout.cutParametersSet = true;

    SideBlockStatistics statistics;
    const int blocks = minutes * 60 * 195;
    statistics.resize (blocks);

    for (int k = 0; k < blocks; ++k)
    {
        const auto level = 0.5f + 0.4f * std::sin (0.01f * (float) k);
        BlockRecord r;
        r.values = { -level, 0.8f * level, 0.3f * level, -0.2f * level, 2000.0f * level, 1000.0f * level };
        statistics.commitBlock (k, r);
    }

    auto model = std::make_shared<CoarsePlacementModel>();
    model->build (layout, statistics);
    return model;
}
} // namespace

// The read refills the snapshot let go of before, as the editor's fetch does.
static void grooveCaptureReadLargest (benchmark::State& state)
{
    FullCapture capture;

    for (auto _ : state)
    {
        const auto start = Clock::now();
        auto snapshot = capture.buffer.read();
        state.SetIterationTime (secondsSince (start));
        benchmark::DoNotOptimize (snapshot->records.data());
    }

    state.counters["records"] = (double) GrooveBuffer::capacityFor (capture.rate);
}

static void grooveCaptureFinishLargest (benchmark::State& state)
{
    FullCapture capture;
    auto snapshot = capture.buffer.read();

    for (auto _ : state)
    {
        snapshot->reserved = 0;
        const auto start = Clock::now();
        GrooveFinishing::finish (*snapshot, 1.0);
        state.SetIterationTime (secondsSince (start));
    }

    state.counters["records"] = (double) snapshot->records.size();
}

static void discStatisticsTwentyMinuteSide (benchmark::State& state)
{
    const auto model = twentyMinuteModel();
    std::vector<CoarseRecord> records;
    juce::AudioBuffer<float> heatMap;

    for (auto _ : state)
    {
        const auto start = Clock::now();
        DiscStatistics::build (*model, CoarsePlacementModel::blocksPerRevolution (100.0 / 3.0), 65.0e-6, records, heatMap);
        state.SetIterationTime (secondsSince (start));
    }

    state.counters["blocks"] = (double) model->getBlockCount();
}

// The audio thread runs 48 kHz blocks of 512 while the microscope opens on a capture of 10 s;
// the longest block of those during the openings, and the longest before any, are reported.
static void audioBlockWhileTheMicroscopeOpens (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryHome home;
    QvnCorvantaVmAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto editor = std::make_unique<QvnCorvantaVmAudioProcessorEditor> (processor);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    const auto block = [&]
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, 0.3f * std::sin (0.05f * (float) i));

        const auto start = Clock::now();
        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (buffer, midi);
        }
        return secondsSince (start);
    };

    for (int b = 0; b < 10 * 48000 / 512; ++b)
        block();

    std::atomic<bool> stop { false }, opening { false };
    std::atomic<double> longestOpening { 0.0 }, longestOtherwise { 0.0 };

    std::thread audio ([&]
                       {
                           while (! stop.load())
                           {
                               const auto during = opening.load();
                               const auto seconds = block();
                               auto& longest = during ? longestOpening : longestOtherwise;

                               if (seconds > longest.load())
                                   longest = seconds;
                           } });

    for (auto _ : state)
    {
        opening = true;
        const auto start = Clock::now();
        editor->showPage (1);

        while (editor->isLoadingGrooveCapture())
            dispatchPendingMessages();

        state.SetIterationTime (secondsSince (start));
        opening = false;

        editor->showPage (0);
    }

    stop = true;
    audio.join();
    editor.reset();

    state.counters["longestBlockOpeningMs"] = longestOpening.load() * 1000.0;
    state.counters["longestBlockOtherwiseMs"] = longestOtherwise.load() * 1000.0;
}

static void discStatisticsOpenOnTheLongestSide (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryHome home;
    QvnCorvantaVmAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto editor = std::make_unique<QvnCorvantaVmAudioProcessorEditor> (processor);

    // Two sides in turn: each opening builds, while the page shows the other one meanwhile.
    const auto minutes = (int) (QvnCorvantaVmAudioProcessor::maxSideSeconds / 60.0);
    const std::shared_ptr<const CoarsePlacementModel> sides[] = { twentyMinuteModel (minutes), twentyMinuteModel (minutes) };
    double longestHeld = 0.0;
    int opening = 0;

    for (auto _ : state)
    {
        editor->currentModel = sides[opening++ % 2];
        const auto start = Clock::now();
        editor->showPage (2);
        longestHeld = juce::jmax (longestHeld, secondsSince (start));

        while (editor->isLoadingDiscStatistics())
        {
            const auto step = Clock::now();
            dispatchPendingMessages();
            longestHeld = juce::jmax (longestHeld, secondsSince (step));
        }

        state.SetIterationTime (secondsSince (start));
        editor->showPage (0);
    }

    editor.reset();
    state.counters["longestHeldMs"] = longestHeld * 1000.0;
}

BENCHMARK (grooveCaptureReadLargest)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (grooveCaptureFinishLargest)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (discStatisticsTwentyMinuteSide)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (discStatisticsOpenOnTheLongestSide)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (audioBlockWhileTheMicroscopeOpens)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10);
