#include "common/TemporaryHome.h"
#include "gui/shell/editor/QuendrelLabsEditor.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
/** The editor base on the product's processor, past its start-up ticks, its clock stopped:
    the benchmark runs the ticks.
*/
struct BenchEditor : QuendrelLabsEditor
{
    explicit BenchEditor (QuendrelLabsAudioProcessor& processorToEdit)
        : QuendrelLabsEditor (processorToEdit)
    {
        timerThread.stopThread (clockStopWaitMs);
        baseWidth = 1000;
        baseHeight = 600;
        setUiScale (scale);

        while (getTickCount() < tickCountLimit)
            timerTick();
    }
};
} // namespace

// One tick of the editor base: idle (nothing changed since the last), or with every parameter
// marked for dispatch and for the editor, as after a preset load: the tick then dispatches all
// of them to the engine under the free callback lock.
static void editorBaseTick (benchmark::State& state)
{
    const auto allMarked = state.range (0) != 0;
    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryHome home;

    {
        QvnCorvantaVmAudioProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        BenchEditor editor (processor);
        auto& controller = processor.getParamController();

        for (auto _ : state)
        {
            if (allMarked)
            {
                state.PauseTiming();

                for (int index = 0; index < controller.getNumParameters(); ++index)
                    controller.markChanged (index);

                controller.markAllForEditor();
                state.ResumeTiming();
            }

            editor.timerTick();
        }

        state.counters["ticks/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
    }
}

BENCHMARK (editorBaseTick)->ArgName ("allMarked")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
