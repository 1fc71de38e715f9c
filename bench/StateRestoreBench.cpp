#include "BenchDisplay.h"
#include "BenchTiming.h"
#include "common/MessageLoop.h"
#include "common/TemporaryHome.h"
#include "dsp/disc/SideBlockStatistics.h"
#include "framework/state/StateChunk.h"
#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"
#include "processor/TimeText.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

// The costliest state a host can hand over within the product's bounds, restored with the editor
// open on its lathe page: eight sides of two hours, each with the most track marks a side keeps
// (the last near its end), without and with as much analysis as a state carries. Reported: the restore's own
// time, the longest the message loop was late meanwhile and while the side models followed
// (goal: under 100 ms), and the most memory the process took on top of what it held before.
namespace
{
constexpr double restoreRate = 48000.0;
constexpr int restoreBlock = 512;
constexpr int numSides = 8;
constexpr double sideSeconds = 7200.0;
constexpr int marksPerSide = 99;
constexpr int loopTickMs = 5;
constexpr int settleMs = 4000;

juce::String analysisOf (double seconds)
{
    SideBlockStatistics statistics;
    const auto blocks = (int) (seconds * SideBlockStatistics::blocksPerSecond);
    statistics.resize (blocks);

    for (int i = 0; i < blocks; ++i)
    {
        BlockRecord record;
        const auto swing = 0.2f + 0.1f * std::sin (0.001f * (float) i);
        record.values = { -swing, swing, 0.5f * swing, -0.5f * swing, 3000.0f * swing, 2000.0f * swing };
        statistics.commitBlock (i, record);
    }

    const auto bytes = statistics.saveToFloats();
    return juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding();
}

juce::MemoryBlock worstState (bool withAnalysis)
{
    QvnCorvantaVmAudioProcessor source;
    source.prepareToPlay (restoreRate, restoreBlock);
    juce::MemoryBlock saved;
    source.getStateInformation (saved);
    auto root = StateChunk::read (saved.getData(), (int) saved.getSize());
    auto* param = root->getChildByName ("param");
    auto* sides = param->getChildByName ("disc_sides");
    const auto entry = *sides->getChildElement (0);
    sides->deleteAllChildElements();

    // The analysis a state can carry: what fits the chunk's room for it.
    const juce::String analysis[] = { withAnalysis ? analysisOf (sideSeconds) : "0.", withAnalysis ? analysisOf (sideSeconds / 3.0) : "0." };

    for (int i = 0; i < numSides; ++i)
    {
        auto* side = new juce::XmlElement (entry);
        const auto start = i * (sideSeconds + 1.0);
        side->setAttribute ("entry_index", i);
        side->setAttribute ("project_begin_time_sec", TimeText::format (start));
        side->setAttribute ("project_end_time_sec", TimeText::format (start + sideSeconds));

        juce::StringArray marks;

        for (int m = 1; m <= marksPerSide; ++m)
            marks.add (TimeText::format (sideSeconds * m / (marksPerSide + 1) + (m == marksPerSide ? 60.0 : 0.0)));

        side->setAttribute ("markers", marks.joinIntoString (" "));
        side->setAttribute ("audio_slots_v1", i < 2 ? analysis[i] : juce::String ("0."));
        sides->prependChildElement (side);
    }

    param->setAttribute ("side_count", numSides);
    juce::MemoryBlock chunk;
    StateChunk::write (*root, chunk);
    return chunk;
}

/** Runs the message loop for a while, as a host's would. */
void runMessageLoop (int milliseconds)
{
    const auto end = Clock::now() + std::chrono::milliseconds (milliseconds);

    while (Clock::now() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** The longest gap between two ticks of a fast timer on the message thread. */
struct LoopWatch : juce::Timer
{
    LoopWatch() { startTimer (loopTickMs); }
    ~LoopWatch() override { stopTimer(); }

    void timerCallback() override
    {
        const auto now = Clock::now();

        if (ticked)
            longest = juce::jmax (longest, std::chrono::duration<double> (now - last).count());

        ticked = true;
        last = now;
    }

    Clock::time_point last;
    bool ticked = false;
    double longest = 0.0;
};
} // namespace

static void stateRestoreWorstWithEditorOpen (benchmark::State& state)
{
    if (skippedWithoutDisplay (state))
        return;

    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryHome home;
    // Argument 2: the marks alone, restored while the disc statistics show.
    const auto statisticsShow = state.range (0) == 2;
    const auto chunk = worstState (state.range (0) == 1);
    double restoreSeconds = 0.0, longestLate = 0.0, peakMb = 0.0;

    for (auto _ : state)
    {
        QvnCorvantaVmAudioProcessor processor;
        processor.prepareToPlay (restoreRate, restoreBlock);
        auto editor = std::make_unique<QvnCorvantaVmAudioProcessorEditor> (processor);
        editor->addToDesktop (0);
        editor->setVisible (true);

        if (statisticsShow)
            editor->showPage (2);

        runMessageLoop (500);

        const auto before = statusMegabytes ("VmRSS");

        if (! resetPeakMemory())
            state.SkipWithError ("the peak memory cannot be reset here");

        LoopWatch watch;
        double restore = 0.0;
        runMessageLoop (50); // the watch ticks before the restore is posted

        juce::MessageManager::callAsync ([&]
                                         {
                                             const auto start = Clock::now();
                                             processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
                                             restore = secondsSince (start); });

        const auto start = Clock::now();
        runMessageLoop (settleMs);
        state.SetIterationTime (secondsSince (start));

        if (processor.getSideCount() != numSides)
            state.SkipWithError ("the state was not restored");

        restoreSeconds = juce::jmax (restoreSeconds, restore);
        longestLate = juce::jmax (longestLate, watch.longest - loopTickMs / 1000.0);
        peakMb = juce::jmax (peakMb, statusMegabytes ("VmHWM") - before);
        editor.reset();
    }

    state.counters["restore ms"] = 1000.0 * restoreSeconds;
    state.counters["loop late ms"] = 1000.0 * longestLate;
    state.counters["peak MB"] = peakMb;
    state.counters["state MB"] = (double) chunk.getSize() / (1 << 20);
}

// Argument 0: the marks alone (a state of some 60 KB); 1: with the analysis a state can carry;
// 2: the marks alone while the disc statistics show.
BENCHMARK (stateRestoreWorstWithEditorOpen)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (2)->Arg (0)->Arg (1)->Arg (2);
