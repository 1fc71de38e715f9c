#include "BenchDisplay.h"
#include "BenchTiming.h"
#include "common/MessageLoop.h"
#include "common/TemporaryHome.h"
#include "gui/inspection/microscope/MicroscopeComponent.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>

// The microscope as the page shows it (548 x 479 at scale 1) with ten seconds of a capture at
// the Precise rate, drawn by the display's OpenGL: whole frames at each mesh detail, close up
// and far away; the groove mesh's rebuild on the message thread and the memory it takes; and
// how long a frame that repaints the overlay holds the message thread. Needs a display.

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

        while (microscope.isMeshBuildPending())
            std::this_thread::yield();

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
    if (skippedWithoutDisplay (state))
        return;

    const juce::ScopedJuceInitialiser_GUI juce;
    View view ((int) state.range (0), (float) state.range (1));

    for (auto _ : state)
        view.drawOne();

    state.SetLabel (detailName ((int) state.range (0)));
    state.counters["frames/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK (microscopeWholeFrame)->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 32, 700 } })->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);

// The groove mesh built again on the builder's thread, then uploaded and drawn by the next frame.
// Memory, from the process's resident size and its high-water mark: "open MB" the view holds
// once open (context, textures, meshes and the driver's copies), "peak MB" the most it took
// above the size before it opened, "rebuild MB" the most a rebuild takes above the open view.
static void microscopeRebuildAndUpload (benchmark::State& state)
{
    if (skippedWithoutDisplay (state))
        return;

    const juce::ScopedJuceInitialiser_GUI juce;
    tenSecondCapture();
    malloc_trim (0);
    const auto before = statusMegabytes ("VmRSS");

    if (! resetPeakMemory())
        state.SkipWithError ("the resident high-water mark cannot be reset here");

    View view ((int) state.range (0), 700.0f);
    const auto open = statusMegabytes ("VmRSS");
    const auto openPeak = statusMegabytes ("VmHWM");
    resetPeakMemory();
    double rebuildMs = 0.0;

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        view.microscope.refresh (true, true);

        while (view.microscope.isMeshBuildPending())
            std::this_thread::yield();

        rebuildMs += juce::Time::getMillisecondCounterHiRes() - start;
        view.drawOne();
    }

    const auto rebuildPeak = statusMegabytes ("VmHWM");
    state.SetLabel (detailName ((int) state.range (0)));
    state.counters["rebuild ms"] = rebuildMs / (double) state.iterations();
    state.counters["open MB"] = open - before;
    state.counters["peak MB"] = juce::jmax (openPeak, rebuildPeak) - before;
    state.counters["rebuild MB"] = rebuildPeak - open;
}

BENCHMARK (microscopeRebuildAndUpload)->DenseRange (0, 4)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);

// How long the message thread waits on a frame: JUCE renders a frame that also repaints the
// 2-D overlay under the message manager's lock, which the message thread takes in one of its
// messages and holds until the frame is done. Each frame is asked for with the overlay
// repainted (second argument 1) or not (0); the messages that run until it has finished are
// timed one by one. "longest ms" is the longest message, the lock's; "blocked ms" all of them.
// Without the overlay the message thread may still wait: JUCE holds the X display's lock while
// it swaps the buffers, which llvmpipe does only once it has finished drawing, and the message
// thread takes that lock for its X events.
static void microscopeMessageThreadWait (benchmark::State& state)
{
    if (skippedWithoutDisplay (state))
        return;

    const juce::ScopedJuceInitialiser_GUI juce;
    View view ((int) state.range (0), 700.0f);
    const auto overlay = state.range (1) != 0;
    double blockedMs = 0.0, longestMs = 0.0;

    for (auto _ : state)
    {
        const auto begun = view.microscope.getFramesBegun();

        if (overlay)
            view.microscope.repaintOverlay();

        view.microscope.openGLContext.triggerRepaint();

        while (view.finished.load() < begun + 1)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();

            if (juce::dispatchNextMessageOnSystemQueue (true))
            {
                const auto took = juce::Time::getMillisecondCounterHiRes() - start;
                blockedMs += took;
                longestMs = juce::jmax (longestMs, took);
            }
            else
            {
                std::this_thread::yield();
            }
        }
    }

    state.SetLabel (std::string (detailName ((int) state.range (0))) + (overlay ? " overlay" : " scene only"));
    state.counters["blocked ms"] = blockedMs / (double) state.iterations();
    state.counters["longest ms"] = longestMs;
}

BENCHMARK (microscopeMessageThreadWait)->ArgsProduct ({ { 0, 2, 4 }, { 0, 1 } })->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
