#include "BenchTiming.h"
#include "common/MessageLoop.h"
#include "common/TemporaryHome.h"
#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

// Opening the groove microscope in the product editor, on a window of its own, after a host
// has played a minute of programme (the capture then holds all it keeps). Each opening is the
// click's own call, then every message the message thread runs until the microscope has drawn
// its first frame with the groove in it, and on for two seconds more, each timed on its own.
// "longest ms" is the longest of those callbacks, the click's included: the editor does not
// answer for that long. "groove ms" is the time from the click to the end of the first frame
// that drew the groove. Target: no callback over 100 ms. Needs a display.
namespace
{
constexpr double hostRate = 48000.0;
constexpr int hostBlock = 512;
constexpr double afterwardsMs = 2000.0;

class PlayingHost : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSeconds (seconds);
        info.setTimeInSamples ((juce::int64) (seconds * hostRate));
        info.setIsPlaying (playing);
        return info;
    }

    std::atomic<double> seconds { 0.0 };
    std::atomic<bool> playing { true };
};

double millisecondsNow() { return juce::Time::getMillisecondCounterHiRes(); }

/** Runs the messages that arrive for the given time, each timed; returns the longest. */
double runMessagesFor (double milliseconds, const std::function<bool()>& until = {})
{
    double longest = 0.0;
    const auto end = millisecondsNow() + milliseconds;

    while (millisecondsNow() < end && (until == nullptr || ! until()))
    {
        const auto start = millisecondsNow();

        if (juce::dispatchNextMessageOnSystemQueue (true))
            longest = juce::jmax (longest, millisecondsNow() - start);
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return longest;
}
} // namespace

static void microscopeOpening (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryHome home;
    PlayingHost host;
    QvnCorvantaVmAudioProcessor processor;
    processor.setPlayHead (&host);
    processor.prepareToPlay (hostRate, hostBlock);

    auto editor = std::make_unique<QvnCorvantaVmAudioProcessorEditor> (processor);
    editor->addToDesktop (0);
    editor->setVisible (true);

    // A minute of programme, the editor's clock running on its lathe page meanwhile.
    juce::AudioBuffer<float> buffer (2, hostBlock);
    juce::MidiBuffer midi;
    int phase = 0;

    for (int b = 0; b < (int) (60.0 * hostRate / hostBlock); ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < hostBlock; ++i)
                buffer.setSample (c, i, 0.3f * std::sin (0.05f * (float) (phase + i)));

        phase += hostBlock;

        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (buffer, midi);
        }

        host.seconds = host.seconds.load() + hostBlock / hostRate;

        if (b % 16 == 0)
            runMessagesFor (0.0);
    }

    // A quiet moment: the host stopped, the editor caught up.
    host.playing = false;
    runMessagesFor (1000.0);

    auto& microscope = editor->inspectionPage.getMicroscope();
    std::atomic<double> grooveDrawnAt { 0.0 };
    microscope.setFrameObserver ([&]
                                 {
                                     if (microscope.getGrooveIndicesDrawn() > 0 && grooveDrawnAt.load() == 0.0)
                                         grooveDrawnAt = millisecondsNow(); });
    double longest = 0.0, grooveMs = 0.0, clickMs = 0.0;

    for (auto _ : state)
    {
        grooveDrawnAt = 0.0;
        const auto start = millisecondsNow();
        editor->showPage (1);
        const auto click = millisecondsNow() - start;
        clickMs += click;
        longest = juce::jmax (longest, click);

        longest = juce::jmax (longest, runMessagesFor (60000.0, [&]
                                                       { return grooveDrawnAt.load() != 0.0; }));

        if (grooveDrawnAt.load() == 0.0)
            state.SkipWithError ("the groove was never drawn");

        grooveMs += grooveDrawnAt.load() - start;
        state.SetIterationTime ((grooveDrawnAt.load() - start) * 0.001);
        longest = juce::jmax (longest, runMessagesFor (afterwardsMs));

        editor->showPage (0);
        runMessagesFor (1000.0);
    }

    microscope.setFrameObserver (nullptr);
    editor->setVisible (false);
    editor->removeFromDesktop();
    editor.reset();

    state.counters["longest ms"] = longest;
    state.counters["click ms"] = clickMs / (double) state.iterations();
    state.counters["groove ms"] = grooveMs / (double) state.iterations();
}

BENCHMARK (microscopeOpening)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
