#include "../main/LiveEditorRig.h"
#include "SyntheticModel.h"
#include "common/AllocationCounter.h"
#include "common/Watchdog.h"
#include "framework/parameters/NumberText.h"
#include "gui/inspection/page/HeatLegend.h"
#include "gui/inspection/page/InspectionViewSettings.h"
#include "gui/shell/overlays/DynamicHelpOverlay.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
/** An editor whose help button the test can press. */
struct HelpfulEditor : ProbeEditor
{
    using ProbeEditor::ProbeEditor;
    using QuendrelLabsEditor::helpButton;
};

/** Blocks of a host that plays on without a seek: the play head stands half a sample past
    each block's start, so that no rounding moves its sample position by one. */
void playOn (EditorRig& rig, int numBlocks)
{
    for (int b = 0; b < numBlocks; ++b)
    {
        rig.process (1, 0.3f);
        const auto next = std::floor (rig.playHead.seconds.load() * EditorRig::sampleRate) + EditorRig::blockSize + 0.5;
        rig.playHead.seconds = next / EditorRig::sampleRate;
    }
}

juce::String widthMinimumText (ProbeEditor& e)
{
    return e.inspectionPage.statsRows[InspectionPage::widthRow]->getText (StatsRow::min);
}

bool hasRegion (const AbstractOverlay* overlay, const juce::String& key)
{
    const auto* help = dynamic_cast<const DynamicHelpOverlay*> (overlay);

    if (help == nullptr)
        return false;

    for (const auto& region : help->getRegions())
        if (region.key == key)
            return true;

    return false;
}
} // namespace

// Each switch stores the page, pauses the capture exactly while the microscope shows, shows
// one page in the mode asked for and registers the help again; the page shown already only
// takes the project name.
TEST (EditorFeed, ShowPageSwitchesPagesTheCaptureAndTheHelp)
{
    EditorRig rig;
    rig.setLiveSpan (0.0, 60.0);
    HelpfulEditor e (rig.processor);
    e.helpButton.setToggleState (true, juce::dontSendNotification);
    e.QvnCorvantaVmAudioProcessorEditor::buttonClicked (&e.helpButton);
    ASSERT_TRUE (hasRegion (e.getOverlay(), "modelProgressBar"));

    struct Step
    {
        int index;
        bool capturing, lathe, inspection, groove;
    } steps[] = {
        { 1, false, false, true, true },
        { 2, true, false, true, false },
        { 0, true, true, false, false },
    };

    for (const auto& s : steps)
    {
        e.showPage (s.index);
        SCOPED_TRACE (testing::Message() << "page " << s.index);
        EXPECT_EQ (rig.processor.getEditorPage(), s.index);
        EXPECT_EQ (rig.captureGrows(), s.capturing);
        EXPECT_EQ (e.lathePage.isVisible(), s.lathe);
        EXPECT_EQ (e.inspectionPage.isVisible(), s.inspection);
        EXPECT_EQ (e.background.isInspectionMode(), s.inspection);

        if (s.inspection)
        {
            EXPECT_EQ (e.inspectionPage.isGrooveMode(), s.groove);
        }

        // The lathe page's regions exist only while it shows.
        EXPECT_EQ (hasRegion (e.getOverlay(), "modelProgressBar"), s.lathe);
    }

    // Asking for the page that shows: the project name follows, nothing else moves.
    rig.processor.sendControl ((int) GuiControlId::setProjectName, juce::String ("Side Two"));
    rig.processor.sendControl ((int) GuiControlId::setCaptureEnabled, false);
    e.showPage (0);
    EXPECT_EQ (e.inspectionPage.getProjectNameEditor().getText(), "Side Two");
    EXPECT_FALSE (rig.captureGrows());
    EXPECT_TRUE (e.lathePage.isVisible());
}

// The microscope opens on the capture finished once, timed by the capture's own rate; the
// capture holds still meanwhile, and a reopened microscope finds the host time its play head
// stood at when the new capture still holds it.
TEST (EditorFeed, TheMicroscopeOpensOnTheFinishedCaptureAndKeepsItsHostTime)
{
    struct Case
    {
        const char* name;
        bool emptiedBetween;
        double playheadAfter;
    } cases[] = {
        { "the new capture covers the play head", false, 1.0 },
        { "the host moved on while the microscope showed", true, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorRig rig;
        rig.setLiveSpan (0.0, 60.0);
        auto& e = rig.open();
        playOn (rig, 200);

        showMicroscope (e);
        ASSERT_NE (e.captureBuffer, nullptr);
        const auto& capture = *e.captureBuffer->object;
        const auto rate = capture.sampleRate;
        const auto count = (int) capture.validCount;
        const auto start = (double) (capture.lastSampleIndex - count + 1) / rate;
        auto& microscope = e.inspectionPage.getMicroscope();

        EXPECT_NE (capture.reserved, 0);
        EXPECT_EQ (microscope.getGrooveRecordCount(), count);
        EXPECT_EQ (microscope.getGrooveRecords(), capture.records.data());
        EXPECT_EQ (microscope.getSampleRate(), rate);
        EXPECT_EQ (microscope.getGrooveStartTime(), start);
        EXPECT_EQ (e.inspectionPage.getCaptureOffset(), start);
        EXPECT_EQ (e.shownGrooveWindow.timeBase, 1.0 / rate);
        EXPECT_EQ (e.microscopeButton.getButtonText(), "Inspect last " + detail::formatFixed ((double) count / rate, 1) + " sec");
        EXPECT_NE (widthMinimumText (e), "-");

        e.inspectionPage.setPlayheadTime (1.0);

        if (c.emptiedBetween)
        {
            // Paused while shown: the host moving on meanwhile starts the capture again.
            const auto seconds = rig.capturedSeconds();
            playOn (rig, 10);
            EXPECT_EQ (rig.capturedSeconds(), seconds);
        }

        e.showPage (0);

        playOn (rig, 100);
        showMicroscope (e);
        EXPECT_DOUBLE_EQ (e.inspectionPage.getPlayheadTime(), c.playheadAfter);
    }
}

// Without records, or without a rate to time them by, nothing is loaded: the statistics stay
// cleared, the microscope shows no groove and the button shows no length.
TEST (EditorFeed, NoCaptureLoadsNothing)
{
    struct Case
    {
        const char* name;
        bool emptied, peer;
    } cases[] = {
        { "an emptied capture", true, false },
        { "a peer's editor", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorRig rig;
        rig.setLiveSpan (0.0, 60.0);
        auto& e = rig.open();
        rig.play (200);
        showMicroscope (e);
        ASSERT_NE (widthMinimumText (e), "-");
        e.showPage (0);

        if (c.emptied)
            rig.processor.sendControl ((int) GuiControlId::clearCapture, {});

        ScriptedPeer peer;

        if (c.peer)
            rig.processor.setPeerChannel (&peer);

        showMicroscope (e);
        EXPECT_EQ (e.captureBuffer, nullptr);
        EXPECT_EQ (e.inspectionPage.getMicroscope().getGrooveRecordCount(), 0);
        EXPECT_EQ (e.microscopeButton.getButtonText(), "...");
        EXPECT_EQ (widthMinimumText (e), "-");
        EXPECT_FALSE (e.shownGrooveWindow.contains (e.shownGrooveWindow.start));

        rig.close();
        rig.processor.setPeerChannel (nullptr);
    }
}

//==============================================================================
// The disc statistics of a model: records and heat maps for the microscope and the waveform,
// legend ranges from the model's extremes and the cut settings, the play head at the host's
// place, and an empty view without host sync.
TEST (EditorFeed, DiscStatisticsOfASyntheticModel)
{
    EditorRig rig;
    auto& e = rig.open();
    const int blocks = 60 * 195;
    e.currentModel = makeSyntheticModel (blocks, 65.0e-6, true);
    e.lastRelativePosition = 12.5;
    showDiscStatistics (e);

    auto& microscope = e.inspectionPage.getMicroscope();
    const auto& extremes = e.currentModel->getExtremes();
    EXPECT_EQ ((int) e.shownStatistics->records.size(), blocks);
    EXPECT_EQ (microscope.getCoarseRecords(), e.shownStatistics->records.data());
    EXPECT_EQ (microscope.getCoarseRecordCount(), blocks);
    EXPECT_EQ (microscope.getSampleRate(), 195.0);
    EXPECT_EQ (e.shownStatistics->heatMap.getNumChannels(), 4);
    EXPECT_EQ (e.shownStatistics->heatMap.getNumSamples(), blocks);
    EXPECT_DOUBLE_EQ (e.inspectionPage.getPlayheadTime(), 12.5);
    EXPECT_EQ (e.inspectionPage.getCaptureOffset(), e.sideStart);

    // Legends: the width between the model's extremes about the nominal width, the land
    // threshold of the cut, the excursion up to the model's largest.
    const auto width = HeatLegend::widthRamp (extremes[GrooveExtremes::narrowestWidth].getBest().value, 65.0e-6, extremes[GrooveExtremes::widestWidth].getBest().value);
    const auto shownWidth = microscope.getHeatRamp (MicroscopeComponent::widthHeat);
    EXPECT_EQ (e.inspectionPage.getWidthLegendOffset(), 65.0e-6);
    EXPECT_EQ (shownWidth.low1, width.low1);
    EXPECT_EQ (shownWidth.high2, width.high2);
    EXPECT_EQ (microscope.getHeatRamp (MicroscopeComponent::landHeat).low1, 12.5e-6f);
    EXPECT_EQ (microscope.getHeatRamp (MicroscopeComponent::excursionHeat).high2, (float) extremes[GrooveExtremes::excursion].getBest().value);

    // The statistics, the diameter from the records.
    const auto& rows = e.inspectionPage.statsRows;
    EXPECT_NE (rows[InspectionPage::diameterRow]->getText (StatsRow::min), "...");
    EXPECT_NE (rows[InspectionPage::excursionRow]->getText (StatsRow::max), "-");

    // Without host sync the view empties and the play head goes to the start.
    e.showPage (0);
    rig.params.setParameterFromEditor (hostPlayHeadSyncIndex, 0.0f);
    e.showPage (2);
    EXPECT_EQ (microscope.getCoarseRecordCount(), 0);
    EXPECT_EQ (e.inspectionPage.getPlayheadTime(), 0.0);
    EXPECT_EQ (e.shownStatistics->heatMap.getNumSamples(), 0);
    EXPECT_EQ (rows[InspectionPage::excursionRow]->getText (StatsRow::max), "-");
}

// A two-hour side on a 12-inch disc at 33 1/3 holds more than the disc: its groove ends at the
// inner programme radius, and so does the smallest diameter the statistics show. Its land is
// that of the revolutions that fit; where the groove is held at that radius, an hour and a half
// in, there is none.
TEST (EditorFeed, DiscStatisticsOfASideLongerThanItsDiscEndAtTheInnerRadius)
{
    EditorRig rig;
    auto& e = rig.open();
    const int blocks = 2 * 60 * 60 * 195;
    e.currentModel = makeUnplayedModel (blocks);
    e.lastRelativePosition = 90.0 * 60.0;
    showDiscStatistics (e);

    ASSERT_EQ (e.inspectionPage.getMicroscope().getCoarseRecordCount(), blocks);
    const auto& rows = e.inspectionPage.statsRows;
    EXPECT_EQ (rows[InspectionPage::diameterRow]->getText (StatsRow::min), "106.4");
    EXPECT_EQ (rows[InspectionPage::diameterRow]->getText (StatsRow::max), "292.6");
    EXPECT_EQ (rows[InspectionPage::landRow]->getText (StatsRow::min), "12.5");
    EXPECT_EQ (rows[InspectionPage::landRow]->getText (StatsRow::head), "...");

    const auto& records = e.shownStatistics->records;
    const auto innermost = std::min_element (records.begin(), records.end(), [] (const CoarseRecord& a, const CoarseRecord& b)
                                             { return a.centreRadius < b.centreRadius; });
    EXPECT_EQ (innermost->centreRadius, e.currentModel->getInnerRadius());
}

// A side's statistics are built off the message thread, one build at a time: the page asks,
// and shows each build as it lands, the newest last. What shows or is being built is not built
// again; a build asked for before the page was emptied, or left, never shows.
TEST (EditorFeed, DiscStatisticsBuildOneAtATimeOffTheMessageThread)
{
    EditorRig rig;
    auto& e = rig.open();
    const auto older = makeSyntheticModel (60 * 195, 65.0e-6, true);
    const auto newer = makeSyntheticModel (30 * 195, 65.0e-6, true);
    auto& microscope = e.inspectionPage.getMicroscope();

    // Each model the page comes to show, in order.
    std::vector<const CoarsePlacementModel*> shownModels;
    e.onDiscStatisticsShown = [&shownModels] (const DiscStatistics::Built& built)
    { shownModels.push_back (built.inputs.model.get()); };

    e.currentModel = older;
    e.showPage (2);
    EXPECT_TRUE (e.isLoadingDiscStatistics());
    EXPECT_TRUE (e.shownStatistics->records.empty());
    EXPECT_EQ (microscope.getCoarseRecordCount(), 0);

    // A model that changes faster than it builds: the build under way still shows, then the
    // newest, asked for twice, is built once.
    e.currentModel = newer;
    e.loadDiscStatistics (true);
    e.loadDiscStatistics (true);
    awaitDiscStatistics (e);
    EXPECT_EQ (shownModels, (std::vector<const CoarsePlacementModel*> { older.get(), newer.get() }));
    EXPECT_EQ (e.statisticsLoad.builds, 2);
    EXPECT_EQ ((int) e.shownStatistics->records.size(), newer->getBlockCount());
    EXPECT_EQ (microscope.getCoarseRecords(), e.shownStatistics->records.data());

    // Shown already: a refresh or a page opened again builds nothing.
    const auto shown = e.shownStatistics;
    e.loadDiscStatistics (true);
    e.showPage (0);
    e.showPage (2);
    EXPECT_FALSE (e.isLoadingDiscStatistics());
    EXPECT_EQ (e.statisticsLoad.builds, 2);
    EXPECT_EQ (e.shownStatistics, shown);
    EXPECT_EQ (microscope.getCoarseRecords(), shown->records.data());

    struct Case
    {
        const char* name;
        bool modelGoes, pageGoes;
        int shownAfter;
    } cases[] = {
        { "a restore empties the page meanwhile", true, false, 0 },
        { "another page opens meanwhile", false, true, 30 * 195 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        e.currentModel = newer;
        showDiscStatistics (e);
        e.loadDiscStatistics (true);
        awaitDiscStatistics (e);
        e.currentModel = older;
        e.loadDiscStatistics (true);

        if (c.modelGoes)
        {
            e.currentModel = nullptr;
            e.loadDiscStatistics (false);
        }

        if (c.pageGoes)
            e.showPage (0);

        awaitDiscStatistics (e);
        EXPECT_EQ ((int) e.shownStatistics->records.size(), c.shownAfter);
        EXPECT_EQ (microscope.getCoarseRecordCount(), c.shownAfter);
    }
}

// The page's refresh asks the processor for its model at once and keeps the page's play head.
TEST (EditorFeed, RefreshingTheDiscStatisticsKeepsThePlayhead)
{
    EditorRig rig;
    rig.setLiveSpan (0.0, 60.0);
    auto& e = rig.open();
    rig.play (40);

    {
        const juce::ScopedLock lock (rig.processor.getEngineLock());
        rig.processor.getEngine().refreshSideModels (rig.processor.getEngine().getLathe().getActiveSideIndex());
    }

    e.lastRelativePosition = 3.0;
    e.showPage (2);
    EXPECT_EQ (e.currentModel, nullptr);
    EXPECT_EQ (e.inspectionPage.getPlayheadTime(), 0.0);

    e.refreshDiscStatistics();
    awaitDiscStatistics (e);
    ASSERT_NE (e.currentModel, nullptr);
    EXPECT_EQ ((int) e.shownStatistics->records.size(), e.currentModel->getBlockCount());

    // Asked for again, the model comes back and the play head stays.
    e.inspectionPage.setPlayheadTime (20.0);
    e.sendCommand (GuiControlId::resendCoarseModel);
    e.refreshDiscStatistics();
    awaitDiscStatistics (e);
    EXPECT_EQ (e.shownStatistics->inputs.model, e.currentModel);
    EXPECT_EQ ((int) e.shownStatistics->records.size(), e.currentModel->getBlockCount());
    EXPECT_DOUBLE_EQ (e.inspectionPage.getPlayheadTime(), 20.0);

    // Unchanged, the model is not handed over again and nothing is built.
    const auto builds = e.statisticsLoad.builds;
    e.refreshDiscStatistics();
    EXPECT_FALSE (e.isLoadingDiscStatistics());
    EXPECT_EQ (e.statisticsLoad.builds, builds);
}

// A state loaded while the disc statistics show: the page takes the restored side's model at
// once, and never goes on showing the side of the state before.
TEST (EditorFeed, ALoadedStateRefreshesTheShownDiscStatistics)
{
    EditorRig rig;
    const auto modelOfASide = [&rig] (double seconds)
    {
        rig.setLiveSpan (0.0, seconds);
        rig.play (40);
        const juce::ScopedLock lock (rig.processor.getEngineLock());
        rig.processor.getEngine().refreshSideModels (rig.processor.getEngine().getLathe().getActiveSideIndex());
    };

    modelOfASide (15.5);
    juce::MemoryBlock shortSide;
    rig.processor.getStateInformation (shortSide);
    modelOfASide (60.0);

    auto& e = rig.open();
    e.tickByHand();
    e.showPage (2);
    e.refreshDiscStatistics();
    e.timerTick();
    awaitDiscStatistics (e);
    ASSERT_NE (e.currentModel, nullptr);
    EXPECT_GE ((int) e.shownStatistics->records.size(), 60 * 195);

    // The restore leaves the models to the refresh thread's next round, done here at once.
    rig.processor.setStateInformation (shortSide.getData(), (int) shortSide.getSize());

    {
        const juce::ScopedLock lock (rig.processor.getEngineLock());
        rig.processor.getEngine().refreshSideModels (-1);
    }

    e.timerTick();
    awaitDiscStatistics (e);
    ASSERT_NE (e.currentModel, nullptr);
    const auto& shown = *e.shownStatistics;
    EXPECT_EQ ((int) shown.records.size(), e.currentModel->getBlockCount());
    EXPECT_LT ((int) shown.records.size(), 20 * 195);
    EXPECT_EQ (shown.heatMap.getNumSamples(), (int) shown.records.size());
}

namespace
{
/** An editor whose header the test reads. */
struct HeaderEditor : ProbeEditor
{
    using ProbeEditor::ProbeEditor;
    using QuendrelLabsEditor::presetBox;
    using QuendrelLabsEditor::stateBButton;
};

/** What the editor shows of a loaded state, on the disc statistics and in the header. */
std::map<std::string, std::string> shownState (HeaderEditor& e)
{
    auto& page = e.inspectionPage;
    const auto row = [&page] (int index, StatsRow::Column column)
    { return page.statsRows[index]->getText (column).toStdString(); };
    const auto& heat = e.shownStatistics->heatMap;
    double heatSum = 0.0;

    for (int c = 0; c < heat.getNumChannels(); ++c)
        for (int i = 0; i < heat.getNumSamples(); ++i)
            heatSum += heat.getSample (c, i);

    return {
        { "length", page.positionEndLabel.getText().toStdString() },
        { "revolutions", page.revolutionEndLabel.getText().toStdString() },
        { "diameter min", row (InspectionPage::diameterRow, StatsRow::min) },
        { "diameter max", row (InspectionPage::diameterRow, StatsRow::max) },
        { "excursion max", row (InspectionPage::excursionRow, StatsRow::max) },
        { "width min", row (InspectionPage::widthRow, StatsRow::min) },
        { "velocity max", row (InspectionPage::velocityRow, StatsRow::max) },
        { "heat lane", juce::String (page.waveform.getTotalLength(), 3).toStdString() + " s, sum " + juce::String (heatSum, 3).toStdString() },
        { "project", page.getProjectNameEditor().getText().toStdString() },
        { "refresh", page.coarseModelRefreshButton.isEnabled() && page.coarseModelRefreshButton.isVisible() ? "on" : "off" },
        { "preset", e.presetBox.getText().toStdString() },
        { "A/B", e.stateBButton.isVisible() ? "B" : "A" },
    };
}
} // namespace

// A host loads a state while the disc statistics show: on a thread of its own while audio
// runs, over a side of the same index, and the side's analysis arrives from the background
// decode after the call has returned. The page and the header come to show the loaded state:
// what leaving and opening the page again shows, without doing so.
TEST (EditorFeed, AStateTheHostLoadsShowsOnTheDiscStatisticsAndTheHeader)
{
    const Watchdog watchdog;

    struct Case
    {
        const char* name;
        int shownProgram, loadedProgram;
        double shownSeconds, loadedSeconds;
    } cases[] = {
        { "12 inch over 7 inch", 3, 2, 13.0, 60.0 },
        { "7 inch over 12 inch", 2, 3, 60.0, 13.0 },
        { "the default program's 12 inch over 7 inch", 3, 0, 13.0, 30.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorRig rig;

        const auto stateOf = [&rig] (int program, double seconds, const char* project)
        {
            rig.processor.setCurrentProgram (program);
            rig.setLiveSpan (0.0, seconds);
            rig.processor.sendControl ((int) GuiControlId::setProjectName, juce::String (project));
            rig.playHead.seconds = 0.0;
            rig.play (200);
            juce::MemoryBlock state;
            rig.processor.getStateInformation (state);
            return state;
        };

        const auto loaded = stateOf (c.loadedProgram, c.loadedSeconds, "Loaded");
        const auto shown = stateOf (c.shownProgram, c.shownSeconds, "Shown");
        rig.processor.setStateInformation (shown.getData(), (int) shown.getSize());
        rig.processor.finishHeldAnalysis();
        rig.playHead.playing = false;

        {
            const juce::ScopedLock lock (rig.processor.getEngineLock());
            rig.processor.getEngine().refreshSideModels (-1);
        }

        HeaderEditor e (rig.processor);
        e.tickByHand();
        const auto tick = [&e]
        {
            e.timerTick();
            dispatchPendingMessages();
            awaitDiscStatistics (e);
        };

        // The lathe page takes the shown state's model; the user switches to B and opens the
        // disc statistics.
        for (int t = 0; t < 30 && e.currentModel == nullptr; ++t)
            tick();

        ASSERT_NE (e.currentModel, nullptr);
        rig.params.switchToB();
        tick();
        e.showPage (2);
        awaitDiscStatistics (e);
        const auto before = shownState (e);
        ASSERT_EQ (before.at ("A/B"), "B");

        std::atomic<bool> stop { false }, gateOpen { false };
        std::thread audio ([&]
                           {
                               juce::AudioBuffer<float> buffer (2, EditorRig::blockSize);
                               juce::MidiBuffer midi;

                               while (! stop.load())
                               {
                                   buffer.clear();
                                   const juce::ScopedLock lock (rig.processor.getCallbackLock());
                                   rig.processor.processBlock (buffer, midi);
                               } });

        rig.processor.setAnalysisGate ([&gateOpen]
                                       {
                                           while (! gateOpen.load())
                                               std::this_thread::yield(); });

        std::atomic<bool> loadDone { false };
        std::thread host ([&]
                          {
                              rig.processor.setStateInformation (loaded.getData(), (int) loaded.getSize());
                              loadDone = true; });

        while (! loadDone.load())
            tick();

        host.join();

        // The editor takes a model of the side before the analysis comes.
        for (int t = 0; t < 100 && e.currentModel == nullptr; ++t)
            tick();

        gateOpen = true;

        while (rig.processor.isAnalysisPending())
            std::this_thread::yield();

        // The refresh thread's next round, done here at once.
        {
            const juce::ScopedLock lock (rig.processor.getEngineLock());
            rig.processor.getEngine().refreshSideModels (-1);
        }

        for (int t = 0; t < 5; ++t)
            tick();

        const auto after = shownState (e);

        // What a user would see after leaving the page and opening it again.
        e.showPage (0);

        for (int t = 0; t < 5; ++t)
            tick();

        e.showPage (2);
        awaitDiscStatistics (e);
        const auto reopened = shownState (e);

        stop = true;
        audio.join();
        rig.processor.setAnalysisGate ({});

        EXPECT_EQ (after, reopened);
        EXPECT_NE (after.at ("length"), before.at ("length"));
        EXPECT_NE (after.at ("diameter max"), before.at ("diameter max"));
        EXPECT_EQ (after.at ("project"), "Loaded");
        EXPECT_EQ (after.at ("A/B"), "A");
        EXPECT_EQ (after.at ("preset"), rig.params.getProgramName (c.loadedProgram).toStdString());
    }
}

//==============================================================================
// Read on, the page follows the host: in the disc statistics over the side, in the microscope
// inside the capture's window on the groove's time base; the pre-roll comes first. Without
// Read, or outside the window, the page stays; without host sync nothing is even asked for.
TEST (EditorFeed, ThePageFollowsTheHostWhileReadIsOn)
{
    constexpr double revolution = 1.8; // 33 1/3 RPM
    constexpr double grooveRate = 192000.0; // the lathe's, four times the host's

    struct Case
    {
        const char* name;
        bool groove, read, sync;
        int preroll;
        double host;
        double expected; // negative: the play head stays
    } cases[] = {
        { "disc, read", false, true, true, 0, 10.0, 10.0 },
        { "disc, read, two revolutions of pre-roll", false, true, true, 2, 10.0, 10.0 + 2 * revolution },
        { "disc, no read", false, false, true, 0, 10.0, -1.0 },
        { "groove, read, inside", true, true, true, 1, 9.0, 4.0 + revolution },
        { "groove, read, at the window's end", true, true, true, 0, 5.0 + 4.0, 4.0 },
        { "groove, read, past the window", true, true, true, 0, 9.5, -1.0 },
        { "groove, no read", true, false, true, 0, 9.0, -1.0 },
        { "no host sync", false, true, false, 0, 10.0, -1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LiveEditorRig rig;
        auto& e = *rig.editor;
        InspectionViewSettings::writeFlag (rig.params, c.groove, InspectionViewSettings::readKey (c.groove), c.read);
        InspectionViewSettings::writePreroll (rig.params, c.groove, c.preroll);

        if (! c.sync)
            rig.params.setParameterFromEditor (hostPlayHeadSyncIndex, 0.0f);

        rig.set (GuiDataId::hostPosition, LiveEditorRig::position (c.host, true));
        rig.tick();

        e.currentModel = dynamic_cast<QvnCorvantaVmAudioProcessor::CoarseModelHandle*> (rig.model.getObject())->object;
        e.showPage (c.groove ? 1 : 2);
        awaitDiscStatistics (e);

        if (c.groove)
        {
            // Twelve seconds of audio from 5 s; the window holds four of them, at the lathe's rate.
            juce::AudioBuffer<float> audio (2, 12 * 48000);
            audio.clear();
            e.inspectionPage.setCapturedAudio (audio, 48000.0, 5.0);
            e.shownGrooveWindow = { 5.0, (int) (4.0 * grooveRate), 1.0 / grooveRate };
        }

        e.inspectionPage.setPlayheadTime (0.5);
        const auto before = e.inspectionPage.getPlayheadTime();
        const auto requests = rig.peer.requests.size();
        rig.tick();

        EXPECT_DOUBLE_EQ (e.inspectionPage.getPlayheadTime(), c.expected < 0.0 ? before : c.expected);

        if (! c.sync)
        {
            EXPECT_EQ (rig.peer.requests.size(), requests);
        }
    }
}

// The host or the user moves the page's play head while the statistics build: it stays where
// they moved it once the build lands, whatever the page showed meanwhile.
TEST (EditorFeed, APlayheadMovedWhileTheStatisticsBuildStaysWhereItWasMoved)
{
    struct Case
    {
        const char* name;
        bool refresh, byUser;
        double expected;
    } cases[] = {
        { "the page opens, the host moves meanwhile", false, false, 10.0 },
        { "a refresh, the host moves meanwhile", true, false, 10.0 },
        { "a refresh, the user moves the play head meanwhile", true, true, 20.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorRig rig;
        rig.setLiveSpan (0.0, 60.0);
        auto& e = rig.open();
        e.tickByHand();
        InspectionViewSettings::writeFlag (rig.params, false, InspectionViewSettings::readKey (false), true);

        // The host stops at a place; the editor's ticks ask for it and take it in.
        const auto hostStopsAt = [&] (double seconds)
        {
            rig.playHead.playing = false;
            rig.playHead.seconds = seconds;
            rig.process (1);

            for (int t = 0; t < 4 && e.lastRelativePosition != seconds; ++t)
                e.timerTick();

            ASSERT_EQ (e.lastRelativePosition, seconds);
        };

        hostStopsAt (5.0);
        e.currentModel = makeSyntheticModel (60 * 195, 65.0e-6, true);

        if (c.refresh)
        {
            showDiscStatistics (e);
            ASSERT_EQ (e.inspectionPage.getPlayheadTime(), 5.0);
            e.currentModel = makeSyntheticModel (50 * 195, 65.0e-6, true);
            e.loadDiscStatistics (true);
        }
        else
        {
            e.showPage (2);
        }

        // The build lands only as a message: these moves come first.
        ASSERT_TRUE (e.isLoadingDiscStatistics());

        if (c.byUser)
            e.inspectionPage.setPlayheadTime (20.0, InspectionPage::byOverlayPress);
        else
            hostStopsAt (10.0);

        awaitDiscStatistics (e);
        ASSERT_EQ (e.shownStatistics->inputs.model, e.currentModel);
        EXPECT_DOUBLE_EQ (e.inspectionPage.getPlayheadTime(), c.expected);
    }
}

// The microscope follows the disc size, the speed and the units as the tick mirrors them.
TEST (EditorFeed, TheMicroscopeFollowsDiscSizeSpeedAndUnits)
{
    LiveEditorRig rig;
    auto& e = *rig.editor;
    auto& microscope = e.inspectionPage.getMicroscope();

    struct Case
    {
        int parameter;
        const char* text;
        int discSize;
        float radius;
        double rpm;
        bool imperial;
    } cases[] = {
        { discDiameterTypeIndex, "7", 0, 0.0875f, 100.0 / 3.0, false },
        { discSpeedRPMIndex, "45", 0, 0.0875f, 45.0, false },
        { discDiameterTypeIndex, "10", 1, 0.125f, 45.0, false },
        { imperialDistancesIndex, "Imperial", 1, 0.125f, 45.0, true },
        { discSpeedRPMIndex, "78", 1, 0.125f, 78.0, true },
        { discDiameterTypeIndex, "12", 2, 0.15f, 78.0, true },
    };

    for (const auto& c : cases)
    {
        rig.setText (c.parameter, c.text);
        rig.tick();
        SCOPED_TRACE (c.text);
        EXPECT_EQ (microscope.getDiscSize(), c.discSize);
        EXPECT_FLOAT_EQ (microscope.getDiscRadius(), c.radius);
        EXPECT_DOUBLE_EQ (microscope.getRpm(), c.rpm);
        EXPECT_EQ (microscope.isImperialUnits(), c.imperial);
    }
}

//==============================================================================
// Opening the microscope while audio runs: the fetch copies seconds of groove, and the audio
// thread goes on with its blocks meanwhile, allocating nothing. Decided by order: the copy
// waits inside its first chunk until the audio thread has finished two more blocks.
TEST (EditorFeedRealTime, OpeningTheMicroscopeNeverHoldsUpTheAudioThread)
{
    const Watchdog watchdog;
    EditorRig rig;
    rig.setLiveSpan (0.0, 60.0);
    auto& e = rig.open();
    rig.play (200);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, audioAllocations { -1 };

    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, EditorRig::blockSize);
                           juce::MidiBuffer midi;
                           const AllocationCounter counter;

                           while (! stop.load())
                           {
                               buffer.clear();
                               {
                                   const juce::ScopedLock lock (rig.processor.getCallbackLock());
                                   rig.processor.processBlock (buffer, midi);
                               }
                               rig.playHead.seconds = rig.playHead.seconds.load() + EditorRig::blockSize / EditorRig::sampleRate;
                               ++blocks;
                           }

                           audioAllocations = counter.get(); });

    bool waited = false;
    e.onCaptureChunkCopied = [&] (uint64_t)
    {
        if (waited)
            return;

        const auto before = blocks.load();

        while (blocks.load() < before + 2)
            std::this_thread::yield();

        waited = true;
    };

    showMicroscope (e);
    stop = true;
    audio.join();

    EXPECT_TRUE (waited);
    EXPECT_GT (e.inspectionPage.getMicroscope().getGrooveRecordCount(), 0);
    EXPECT_EQ (audioAllocations.load(), 0);
}
