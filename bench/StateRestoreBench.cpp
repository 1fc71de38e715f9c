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

#include <atomic>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

// The costliest state a host can hand over within the product's bounds, restored with the editor
// open while audio runs at 512 frames and 48 kHz: eight sides of two hours, each with the most
// track marks a side keeps (the last near its end), without and with as much analysis as a state
// carries, spread over all eight sides and saved by the product itself. With the analysis the
// editor shows the disc statistics, which copy the restored side once more. Reported: the restore's
// own time, the longest audio block (budget 10.7 ms) with the transport stopped or cutting into
// a restored side, the longest the message loop was late besides the host's call (goal: under
// 100 ms), and the most memory the process took on top of what it held before.
namespace
{
constexpr double restoreRate = 48000.0;
constexpr int restoreBlock = 512;
constexpr int numSides = 8;
constexpr double sideSeconds = 7200.0;
constexpr double sideGapSeconds = 1.0;
constexpr int marksPerSide = 99;
constexpr int loopTickMs = 5;
constexpr int settleMs = 4000;
constexpr int settleLimitMs = 60000;

// Played from each side's start: together as much as the state's room for analysis holds.
constexpr double analysedSeconds = 1200.0;

// Where the cutting audio plays: inside the first side's analysed part.
constexpr double cutStartSeconds = 600.0;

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

double sideStart (int side) { return side * (sideSeconds + sideGapSeconds); }

/** Every side holds a statistics record at its first block, and the side its full length. */
bool holdsAllAnalysis (QvnCorvantaVmAudioProcessor& processor)
{
    if (processor.getSideCount() != numSides || processor.isAnalysisPending())
        return false;

    const juce::ScopedLock lock (processor.getEngineLock());
    auto& lathe = processor.getEngine().getLathe();

    if (lathe.getNumSides() != numSides)
        return false;

    for (int i = 0; i < numSides; ++i)
    {
        SideBlockStatistics copy;
        lathe.getSide (i).copyStatisticsInto (copy);

        if (copy.getBlockCount() < (int) (sideSeconds * SideBlockStatistics::blocksPerSecond) - 1 || ! copy.hasData (0)
            || ! copy.hasData ((int) ((analysedSeconds - 1.0) * SideBlockStatistics::blocksPerSecond)))
            return false;
    }

    return true;
}

/** The layout by hand, its analysis installed in a processor, and the state that processor
    saves: what a host holds after a session with such a disc. */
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

    const auto analysis = withAnalysis ? analysisOf (analysedSeconds) : juce::String ("0.");

    for (int i = 0; i < numSides; ++i)
    {
        auto* side = new juce::XmlElement (entry);
        const auto start = sideStart (i);
        side->setAttribute ("ActiveDiscSide", i);
        side->setAttribute ("project_begin_time_sec", TimeText::format (start));
        side->setAttribute ("project_end_time_sec", TimeText::format (start + sideSeconds));

        juce::StringArray marks;

        for (int m = 1; m <= marksPerSide; ++m)
            marks.add (TimeText::format (sideSeconds * m / (marksPerSide + 1) + (m == marksPerSide ? 60.0 : 0.0)));

        side->setAttribute ("markers", marks.joinIntoString (" "));
        side->setAttribute ("audio_slots_v1", analysis);
        sides->addChildElement (side);
    }

    param->setAttribute ("side_count", numSides);
    juce::MemoryBlock handMade;
    StateChunk::write (*root, handMade);

    source.setStateInformation (handMade.getData(), (int) handMade.getSize());
    source.finishHeldAnalysis();

    if (withAnalysis && ! holdsAllAnalysis (source))
        return {};

    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);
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

/** The host's transport: stopped, or playing on from a position. */
struct Transport : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        const auto samples = position.load();
        info.setIsPlaying (playing);
        info.setTimeInSamples (samples);
        info.setTimeInSeconds ((double) samples / restoreRate);
        return info;
    }

    bool playing = false;
    std::atomic<juce::int64> position { 0 };
};

/** A host's audio thread: a block every 512 frames' time, processed under the callback lock as
    the wrappers do; keeps the longest block, the lock's wait included. */
class AudioCallback : public juce::Thread
{
public:
    AudioCallback (QvnCorvantaVmAudioProcessor& p, Transport& t)
        : juce::Thread ("audio")
        , processor (p)
        , transport (t)
    {
        buffer.clear();
        RealtimeOptions options;
        options.priority = 8;

        // Without the right to real-time scheduling, as high as an ordinary thread goes.
        if (! startRealtimeThread (options))
            startThread (Priority::highest);
    }

    ~AudioCallback() override { stopThread (10000); }

    void run() override
    {
        const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (restoreBlock / restoreRate));
        auto next = Clock::now();

        while (! threadShouldExit())
        {
            std::this_thread::sleep_until (next);
            next += period;
            const auto start = Clock::now();

            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.processBlock (buffer, midi);
            }

            longest = juce::jmax (longest.load(), secondsSince (start));

            if (transport.playing)
                transport.position += restoreBlock;

            // A late block is not made up for by a burst of blocks.
            next = juce::jmax (next, Clock::now());
        }
    }

    std::atomic<double> longest { 0.0 };

private:
    QvnCorvantaVmAudioProcessor& processor;
    Transport& transport;
    juce::AudioBuffer<float> buffer { 2, restoreBlock };
    juce::MidiBuffer midi;
};

enum class Restore
{
    marksAlone,
    analysisWhileStatisticsShow,
    marksWhileStatisticsShow,
    analysisCuttingWhileStatisticsShow
};

bool showsStatistics (Restore kind) { return kind != Restore::marksAlone; }

/** The editor shows the disc statistics page. */
bool statisticsPageShows (QvnCorvantaVmAudioProcessorEditor& editor)
{
    return editor.getLatheProcessor().getEditorPage() == 2 && editor.inspectionPage.isShowing() && ! editor.inspectionPage.isGrooveMode();
}
} // namespace

static void stateRestoreWorstWithEditorOpen (benchmark::State& state)
{
    if (skippedWithoutDisplay (state))
        return;

    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryHome home;
    const auto kind = (Restore) state.range (0);
    const auto withAnalysis = kind == Restore::analysisWhileStatisticsShow || kind == Restore::analysisCuttingWhileStatisticsShow;
    const auto chunk = worstState (withAnalysis);

    if (chunk.isEmpty())
    {
        state.SkipWithError ("the product did not take the analysis to save");
        return;
    }

    double restoreSeconds = 0.0, longestLate = 0.0, longestBlock = 0.0, peakMb = 0.0, settledSeconds = 0.0;

    for (auto _ : state)
    {
        QvnCorvantaVmAudioProcessor processor;
        Transport transport;
        processor.setPlayHead (&transport);
        processor.prepareToPlay (restoreRate, restoreBlock);
        auto editor = std::make_unique<QvnCorvantaVmAudioProcessorEditor> (processor);
        editor->addToDesktop (0);
        editor->setVisible (true);

        if (showsStatistics (kind))
            editor->showPage (2);

        if (kind == Restore::analysisCuttingWhileStatisticsShow)
        {
            transport.position = (juce::int64) (cutStartSeconds * restoreRate);
            transport.playing = true;
        }

        auto audio = std::make_unique<AudioCallback> (processor, transport);
        runMessageLoop (500);

        const auto before = statusMegabytes ("VmRSS");

        if (! resetPeakMemory())
            state.SkipWithError ("the peak memory cannot be reset here");

        LoopWatch watch;
        double restore = 0.0;
        runMessageLoop (50); // the watch ticks before the restore is posted
        audio->longest = 0.0;

        juce::MessageManager::callAsync ([&]
                                         {
                                             const auto start = Clock::now();
                                             processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
                                             restore = secondsSince (start);

                                             // The host's own call is reported as the restore's time, not as a hold.
                                             watch.ticked = false; });

        const auto start = Clock::now();
        runMessageLoop (settleMs);

        // With analysis: until it is in place, then as long again for the models that follow.
        while (withAnalysis && processor.isAnalysisPending() && secondsSince (start) * 1000.0 < settleLimitMs)
            runMessageLoop (100);

        const auto settled = secondsSince (start);

        if (withAnalysis)
            runMessageLoop (settleMs);

        state.SetIterationTime (secondsSince (start));
        audio->stopThread (10000);
        const auto late = watch.longest - loopTickMs / 1000.0;

        // Read back after the watch: the check itself takes the engine lock on this thread.
        if (processor.getSideCount() != numSides || (withAnalysis && ! holdsAllAnalysis (processor)))
            state.SkipWithError ("the state was not restored with all its analysis");

        if (showsStatistics (kind) && ! statisticsPageShows (*editor))
            state.SkipWithError ("the disc statistics page did not show");

        longestBlock = juce::jmax (longestBlock, audio->longest.load());
        audio.reset();
        restoreSeconds = juce::jmax (restoreSeconds, restore);
        settledSeconds = juce::jmax (settledSeconds, settled);
        longestLate = juce::jmax (longestLate, late);
        peakMb = juce::jmax (peakMb, statusMegabytes ("VmHWM") - before);
        editor.reset();
        processor.setPlayHead (nullptr);
    }

    state.counters["restore ms"] = 1000.0 * restoreSeconds;
    state.counters["analysis in s"] = settledSeconds;
    state.counters["audio block ms"] = 1000.0 * longestBlock;
    state.counters["loop late ms"] = 1000.0 * longestLate;
    state.counters["peak MB"] = peakMb;
    state.counters["state MB"] = (double) chunk.getSize() / (1 << 20);
}

// Argument 0: the marks alone (a state of some 60 KB), transport stopped; 1: with the analysis a
// state can carry, transport stopped, while the disc statistics show; 2: the marks alone while
// the disc statistics show; 3: with the analysis, while the disc statistics show and the audio
// cuts into the first restored side.
BENCHMARK (stateRestoreWorstWithEditorOpen)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (2)->Arg (0)->Arg (1)->Arg (2)->Arg (3);
