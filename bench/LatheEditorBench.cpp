#include "BenchTiming.h"
#include "common/TemporaryHome.h"
#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

// The product editor at UI scale 1.5, as a host opens it: its construction (targets: under
// 150 ms), and its first paint of the whole window into an image (under 60 ms), each on a
// fresh editor so that no cached picture helps.
namespace
{
/** A prepared product processor whose stored scale opens editors at 1.5. */
struct EditorHost
{
    EditorHost()
    {
        processor.prepareToPlay (48000.0, 512);
        processor.getParamController().setSetting ("ui_scale", "scale", "1.50");
    }

    const TemporaryHome home;
    QvnCorvantaVmAudioProcessor processor;
};
} // namespace

static void latheEditorConstruction (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    EditorHost host;

    for (auto _ : state)
    {
        const auto start = Clock::now();
        auto editor = std::make_unique<QvnCorvantaVmAudioProcessorEditor> (host.processor);
        state.SetIterationTime (secondsSince (start));

        if (editor->getWidth() != 1644)
            state.SkipWithError ("the editor did not open at 1.5");

        editor.reset();
    }

    state.counters["editors/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

static void latheEditorFirstPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    EditorHost host;

    for (auto _ : state)
    {
        auto editor = std::make_unique<QvnCorvantaVmAudioProcessorEditor> (host.processor);
        juce::Image window (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());

        const auto start = Clock::now();
        {
            juce::Graphics g (window);
            editor->paintEntireComponent (g, true);
        }
        state.SetIterationTime (secondsSince (start));
        editor.reset();
    }

    state.counters["paints/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK (latheEditorConstruction)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (latheEditorFirstPaint)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
