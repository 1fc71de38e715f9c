#include "common/MessageLoop.h"
#include "common/TemporaryHome.h"
#include "gui/inspection/microscope/MicroscopeComponent.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

// The microscope as the page shows it (548 x 479 at scale 1) with ten seconds of a capture at
// the Precise rate, drawn by the display's OpenGL: whole frames at each mesh detail, close up
// and far away, and the groove mesh's rebuild on the message thread. Needs a display.

namespace
{
constexpr double preciseRate = 176400.0;

/** Ten seconds of a groove swinging at 1 kHz on a spiral of 0.1 mm pitch. */
const std::vector<GrooveRecord>& tenSecondCapture()
{
    static const auto records = []
    {
        const auto revolutionsPerSecond = MicroscopeComponent::defaultRpm / 60.0;
        std::vector<GrooveRecord> r ((size_t) (10.0 * preciseRate));

        for (size_t i = 0; i < r.size(); ++i)
        {
            const auto seconds = (double) i / preciseRate;
            const auto revolutions = seconds * revolutionsPerSecond;
            const auto base = 0.12 - 1e-4 * revolutions;
            const auto swing = 2e-5 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * seconds);
            r[i] = { base - 3e-5 + swing, base + 3e-5 + swing, revolutions - std::floor (revolutions), base };
        }

        return r;
    }();

    return records;
}

/** The microscope on a window of its own, counting the frames it finishes. */
struct View
{
    View (int detail, float zoom)
    {
        const auto& capture = tenSecondCapture();
        microscope.setModifierSource ([]
                                      { return juce::ModifierKeys(); });
        microscope.setFrameObserver ([this]
                                     { finished = microscope.getFramesBegun(); });
        microscope.setDiscSize (2);
        microscope.setDiscDiameter (300.0f);
        microscope.setSampleRate (preciseRate);
        microscope.setMeshDetail (detail);
        microscope.setZoom (zoom);
        microscope.setGrooveData (capture.data(), (int) capture.size(), 0.0);
        microscope.setViewTime (5.0, 10.0);
        microscope.setBounds (0, 0, 548, 479);
        microscope.addToDesktop (0);
        microscope.setVisible (true);

        // The view's own refresh builds the mesh; the jump ends its animation at once.
        waitFor (2);
        dispatchPendingMessages();
        microscope.snapAnimation();
        drawOne();
    }

    ~View()
    {
        microscope.setVisible (false);
        microscope.removeFromDesktop();
    }

    void waitFor (int frame)
    {
        while (finished.load() < frame)
        {
            dispatchPendingMessages();
            std::this_thread::yield();
        }
    }

    /** Asks for one frame and waits until it has finished. */
    void drawOne()
    {
        const auto begun = microscope.getFramesBegun();
        microscope.openGLContext.triggerRepaint();
        waitFor (begun + 1);
    }

    TemporaryHome home;
    QvnCorvantaVmAudioProcessor processor;
    std::atomic<int> finished { 0 };
    MicroscopeComponent microscope { processor.getParamController() };
};

const char* detailName (int detail)
{
    static const char* names[] = { "VeryLow", "Low", "Medium", "High", "VeryHigh" };
    return names[juce::jlimit (0, 4, detail)];
}
} // namespace

// One frame, requested and waited for: arguments are the mesh detail (0 Very Low to 4 Very
// High) and the zoom.
static void microscopeWholeFrame (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    View view ((int) state.range (0), (float) state.range (1));

    for (auto _ : state)
        view.drawOne();

    state.SetLabel (detailName ((int) state.range (0)));
    state.counters["frames/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK (microscopeWholeFrame)->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 32, 700 } })->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);

// The groove mesh built again on the message thread, then uploaded and drawn by the next frame.
static void microscopeRebuildAndUpload (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    View view ((int) state.range (0), 700.0f);
    double rebuildMs = 0.0;

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        view.microscope.refresh (true, true);
        rebuildMs += juce::Time::getMillisecondCounterHiRes() - start;
        view.drawOne();
    }

    state.SetLabel (detailName ((int) state.range (0)));
    state.counters["rebuild ms"] = rebuildMs / (double) state.iterations();
}

BENCHMARK (microscopeRebuildAndUpload)->DenseRange (0, 4)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
