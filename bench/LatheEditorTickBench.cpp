#include "BenchTiming.h"
#include "common/RepaintRecorder.h"
#include "common/ScriptedPeer.h"
#include "common/TemporaryHome.h"
#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"
#include "gui/editor/main/ToneCut.h"
#include "processor/GuiDataId.h"
#include "processor/ParameterTable.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"
#include "processor/SideEntry.h"
#include "processor/TimeText.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <utility>

// The lathe editor's tick at UI scale 1.5 with every value it asks for valid and changing,
// each tick a display tick (target: under 0.5 ms), and the painting of what that tick changed
// (under 5 ms). The disc model and the response curves go out once, as the processor sends
// them only when they change.
namespace
{
/** A DSP on the other side of the channel: every request gets values that moved since the
    last one; the disc model and the curves go out once. */
struct MovingPeer : ScriptedPeer
{
    MovingPeer() { notesRequests = false; }

    /** The frequencies, then four response curves: they change only with the filters. */
    static juce::var makeCurves()
    {
        juce::Array<juce::var> values;

        for (int i = 0; i < 500; ++i)
            values.add (i < 100 ? 20.0 * std::pow (1000.0, i / 99.0) : -0.1 * (i % 100));

        return values;
    }

    bool send (juce::int32 messageId, const juce::var& data) override
    {
        if (messageId == AudioProcessorRemoteDSP::requestMessage)
            x = 0.001 * (double) (++requestCount % 100);

        return ScriptedPeer::send (messageId, data);
    }

    juce::var answer (int slot) override
    {
        const auto pair = [] (double a, double b)
        { return juce::var (juce::Array<juce::var> { a, b }); };

        switch ((GuiDataId) slot)
        {
            case GuiDataId::hostPosition:
                return juce::Array<juce::var> { 5.0 + 10.0 * x, true, 1 };
            case GuiDataId::coarseModel:
                return std::exchange (model, {});
            case GuiDataId::previewBufferFill:
                return 0.5 + x;
            case GuiDataId::captureSeconds:
                return 3.0 + x;
            case GuiDataId::phaseCorrelation:
                return 0.5 + x;
            case GuiDataId::stereoWidthLevels:
                return pair (0.5 + x, 0.2);
            case GuiDataId::cutPeakLevels:
                return pair (0.5 + x, 0.4);
            case GuiDataId::cutVuLevels:
                return pair (0.2 + x, 0.1);
            case GuiDataId::outputPeakLevels:
                return pair (0.6 + x, 0.5);
            case GuiDataId::grooveVelocityRange:
                return pair (0.2 + x, 0.3);
            case GuiDataId::headCurrents:
                return pair (0.3 + x, 0.2);
            case GuiDataId::grooveWidth:
                return -(30.0 + 5.0 * x) * 1.0e-6; // the width envelope is negative
            case GuiDataId::groovePitch:
                return (100.0 + 10.0 * x) * 1.0e-6;
            case GuiDataId::distortion:
                return 0.01 + x;
            case GuiDataId::noiseRatio:
                return 0.001 + x;
            case GuiDataId::headTemperature:
                return 40.0 + x;
            case GuiDataId::breakerTripped:
                return false;
            case GuiDataId::hostBypassed:
                return false;
            case GuiDataId::geometryCurves:
                return std::exchange (curves, {});
            case GuiDataId::grooveCapture:
            case GuiDataId::sideRanges:
            case GuiDataId::pendingPair:
            case GuiDataId::discPosition:
            case GuiDataId::discRotation:
            case GuiDataId::consumptionRatio:
            case GuiDataId::manualPlayheadTime:
            case GuiDataId::cutProgress:
                break;
        }

        return {};
    }

    juce::var model, curves = makeCurves();
    int requestCount = 0;
    double x = 0.0;
};

/** The editor at 1.5 on a processor with a cut minute, past its start-up ticks, answered by
    the moving peer on a clock that moves a display interval per tick. */
struct LiveEditorHost
{
    LiveEditorHost()
    {
        auto& params = processor.getParamController();
        params.setSetting ("ui_scale", "scale", "1.50");
        processor.prepareToPlay (48000.0, 512);
        params.applyChangesWithHistory ({ { SideEntry::keys().begin, TimeText::format (0.0) }, { SideEntry::keys().end, TimeText::format (60.0) } }, false);
        params.markChanged (discSpeedRPMIndex);
        processor.dispatchAllParameterChanges();
        peer.model = cutToneForModel (processor);

        editor = std::make_unique<QvnCorvantaVmAudioProcessorEditor> (processor);
        editor->setVisible (true);
        processor.setPeerChannel (&peer);
        editor->getRefreshClock().setTimeSource ([this]
                                                 { return now; });

        for (int i = 0; i < 10; ++i)
            tick();
    }

    ~LiveEditorHost()
    {
        editor.reset();
        processor.setPeerChannel (nullptr);
    }

    void tick()
    {
        now += RefreshClock::displayIntervalMs;
        editor->timerTick();
    }

    const TemporaryHome home;
    QvnCorvantaVmAudioProcessor processor;
    MovingPeer peer;
    std::unique_ptr<QvnCorvantaVmAudioProcessorEditor> editor;
    juce::uint32 now = 100000;
};
} // namespace

static void latheEditorLiveTick (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    LiveEditorHost host;

    for (auto _ : state)
        host.tick();

    state.counters["ticks/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

static void latheEditorLivePaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    LiveEditorHost host;
    auto& editor = *host.editor;
    auto& recorder = RepaintRecorder::installOn (editor);
    juce::Image window (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());

    // The window as the host showed it before: first paints fill caches the ticks then reuse.
    {
        juce::Graphics g (window);
        editor.paintEntireComponent (g, true);
    }

    for (auto _ : state)
    {
        recorder.clear();
        host.tick();

        juce::RectangleList<int> changed;

        for (auto& area : recorder.areas)
            changed.add (area);

        if (recorder.wholeRepaints > 0)
            changed.add (editor.getLocalBounds());

        const auto start = Clock::now();
        {
            juce::Graphics g (window);
            g.reduceClipRegion (changed);
            editor.paintEntireComponent (g, true);
        }
        state.SetIterationTime (secondsSince (start));
    }

    state.counters["paints/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK (latheEditorLiveTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (latheEditorLivePaint)->UseManualTime()->Unit (benchmark::kMillisecond);

// A side's text with 10,000 track marks, as a hostile share code or state brings it: a tick
// that holds it (the text is not read again), and a tick that takes a new one in (read, the
// first marks kept, the panel's rows made), each under a frame of 40 ms.
namespace
{
juce::String markerText (int count, double offset)
{
    MarkerSet markers;

    for (int i = 0; i < count; ++i)
        markers.insert (offset + i * 0.5);

    return TimeText::formatMarkers (markers);
}
} // namespace

static void latheEditorTickHoldingManyMarkers (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    LiveEditorHost host;
    host.processor.getParamController().applyChangesWithHistory ({ { SideEntry::keys().markers, markerText (10000, 0.0) } }, false);
    host.tick();

    for (auto _ : state)
        host.tick();

    state.counters["ticks/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

static void latheEditorTickTakingManyMarkers (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    LiveEditorHost host;
    auto& params = host.processor.getParamController();
    const juce::String texts[] = { markerText (10000, 0.0), markerText (10000, 0.25) };
    int next = 0;

    for (auto _ : state)
    {
        params.applyChangesWithHistory ({ { SideEntry::keys().markers, texts[next ^= 1] } }, false);

        const auto start = Clock::now();
        host.tick();
        state.SetIterationTime (secondsSince (start));
    }

    state.counters["ticks/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK (latheEditorTickHoldingManyMarkers)->Unit (benchmark::kMicrosecond);
BENCHMARK (latheEditorTickTakingManyMarkers)->UseManualTime()->Unit (benchmark::kMillisecond);
