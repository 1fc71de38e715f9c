#include "BenchTiming.h"
#include "common/MessageLoop.h"
#include "common/TemporaryHome.h"
#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"
#include "gui/inspection/waveform/ThumbnailComponent.h"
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
// answer for that long; "first longest ms" the same for the first opening in the process alone,
// which meets the first use of the GL driver, the fonts and the page's pictures. "groove ms" is
// the time from the click to the end of the first frame that drew the groove. Target: no
// callback over 100 ms. Needs a display.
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

/** A minute of programme, the editor's clock running on its lathe page meanwhile; then a quiet
    moment, the host stopped and the editor caught up.
*/
void playAMinute (QvnCorvantaVmAudioProcessor& processor, PlayingHost& host)
{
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

    host.playing = false;
    runMessagesFor (1000.0);
}

/** Watches what the waveform paints: the time of the first paint that shows the whole
    content, drawn up to the right edge.
*/
class WholeWaveformWatch : public juce::ImageEffectFilter
{
public:
    explicit WholeWaveformWatch (ThumbnailComponent& viewToWatch)
        : view (viewToWatch)
    {
        view.setComponentEffect (this);
    }
    ~WholeWaveformWatch() override { view.setComponentEffect (nullptr); }

    void applyEffect (juce::Image& image, juce::Graphics& g, float, float alpha) override
    {
        g.setOpacity (alpha);
        g.drawImageAt (image, 0, 0);

        if (wholeAt != 0.0 || ! view.getThumbnail().isFullyLoaded())
            return;

        // Any ink in the last columns: the waveform reaches the right edge.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int x = juce::jmax (0, pixels.width - 3); x < pixels.width; ++x)
            for (int y = 0; y < pixels.height; ++y)
                if (pixels.getPixelColour (x, y).getAlpha() > 0)
                {
                    wholeAt = millisecondsNow();
                    return;
                }
    }

    double wholeAt = 0.0;

private:
    ThumbnailComponent& view;
};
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

    playAMinute (processor, host);

    auto& microscope = editor->inspectionPage.getMicroscope();
    std::atomic<double> grooveDrawnAt { 0.0 };
    microscope.setFrameObserver ([&]
                                 {
                                     if (microscope.getGrooveIndicesDrawn() > 0 && grooveDrawnAt.load() == 0.0)
                                         grooveDrawnAt = millisecondsNow(); });
    double longest = 0.0, firstLongest = 0.0, grooveMs = 0.0, clickMs = 0.0;

    for (auto _ : state)
    {
        grooveDrawnAt = 0.0;
        const auto start = millisecondsNow();
        editor->showPage (1);
        const auto click = millisecondsNow() - start;
        clickMs += click;
        auto opening = click;

        opening = juce::jmax (opening, runMessagesFor (60000.0, [&]
                                                       { return grooveDrawnAt.load() != 0.0; }));

        if (grooveDrawnAt.load() == 0.0)
            state.SkipWithError ("the groove was never drawn");

        grooveMs += grooveDrawnAt.load() - start;
        state.SetIterationTime ((grooveDrawnAt.load() - start) * 0.001);
        opening = juce::jmax (opening, runMessagesFor (afterwardsMs));

        if (firstLongest == 0.0)
            firstLongest = opening;

        longest = juce::jmax (longest, opening);

        editor->showPage (0);
        runMessagesFor (1000.0);
    }

    microscope.setFrameObserver (nullptr);
    editor->setVisible (false);
    editor->removeFromDesktop();
    editor.reset();

    state.counters["longest ms"] = longest;
    state.counters["first longest ms"] = firstLongest;
    state.counters["click ms"] = clickMs / (double) state.iterations();
    state.counters["groove ms"] = grooveMs / (double) state.iterations();
}

BENCHMARK (microscopeOpening)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);

// Opening the inspection page after a minute of playback, until its waveform shows the whole
// content: the groove microscope (page 1, the capture of the last seconds) and the disc
// statistics (page 2, the side's level data). "whole ms" is the time from the click to the
// end of the first paint of the waveform that reaches its right edge with everything loaded;
// "longest ms" the longest message callback meanwhile and for a second after, the click's
// included. Goal: whole under 1000 ms, no callback over 100 ms. Needs a display.
static void waveformOpening (benchmark::State& state)
{
    const auto page = (int) state.range (0);
    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryHome home;
    PlayingHost host;
    QvnCorvantaVmAudioProcessor processor;
    processor.setPlayHead (&host);
    processor.prepareToPlay (hostRate, hostBlock);

    auto editor = std::make_unique<QvnCorvantaVmAudioProcessorEditor> (processor);
    editor->addToDesktop (0);
    editor->setVisible (true);
    playAMinute (processor, host);

    auto& waveform = editor->inspectionPage.waveform;
    double longest = 0.0, wholeMs = 0.0, clickMs = 0.0;

    for (auto _ : state)
    {
        WholeWaveformWatch watch (waveform);
        const auto start = millisecondsNow();
        editor->showPage (page);
        const auto click = millisecondsNow() - start;
        clickMs += click;
        longest = juce::jmax (longest, click);
        longest = juce::jmax (longest, runMessagesFor (60000.0, [&]
                                                       { return watch.wholeAt != 0.0; }));

        if (watch.wholeAt == 0.0)
            state.SkipWithError ("the whole waveform was never drawn");

        wholeMs += watch.wholeAt - start;
        state.SetIterationTime ((watch.wholeAt - start) * 0.001);
        longest = juce::jmax (longest, runMessagesFor (1000.0));

        editor->showPage (0);
        runMessagesFor (1000.0);
    }

    editor->setVisible (false);
    editor->removeFromDesktop();
    editor.reset();

    state.counters["longest ms"] = longest;
    state.counters["click ms"] = clickMs / (double) state.iterations();
    state.counters["whole ms"] = wholeMs / (double) state.iterations();
}

BENCHMARK (waveformOpening)->Arg (1)->Arg (2)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
