#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"

#include "gui/shell/overlays/DynamicHelpOverlay.h"

#include "framework/parameters/NumberText.h"
#include "gui/editor/feed/DiscStatistics.h"
#include "gui/editor/live/RequestPlan.h"
#include "processor/DiscDimensions.h"
#include "processor/GrooveFinishing.h"
#include "processor/ParameterTable.h"

// The inspection page's feed: which page shows, the groove capture the microscope opens on,
// the disc statistics of the active side, and the page's play head following the host.

namespace
{
constexpr int byEditor = 0;

// Outlives every editor: the microscope may point at it after its editor has gone.
const CoarseRecord noCoarseRecords[1] {};
} // namespace

//==============================================================================
void QvnCorvantaVmAudioProcessorEditor::showPage (int index)
{
    inspectionPage.getProjectNameEditor().setText (latheProcessor.getProjectName(), false);

    if (index == latheProcessor.getEditorPage())
        return;

    latheProcessor.setEditorPage (index);

    // The capture holds still while the microscope shows it.
    sendCommandValue (GuiControlId::setCaptureEnabled, index != 1);

    const auto inspection = index == 1 || index == 2;
    lathePage.setVisible (index == 0);
    inspectionPage.setVisible (inspection);
    background.setInspectionMode (inspection);

    if (inspection)
        inspectionPage.setMode (index == 1);

    if (index == 1)
        loadGrooveCapture();
    else if (index == 2)
        loadDiscStatistics (false);

    if (auto* help = dynamic_cast<DynamicHelpOverlay*> (getOverlay()))
        registerHelpRegions (*help);
}

void QvnCorvantaVmAudioProcessorEditor::loadGrooveCapture()
{
    auto& microscope = inspectionPage.getMicroscope();
    inspectionPage.clearStats();

    // The host time the page's play head stood at, to find it again in the new capture.
    const auto previousStart = microscope.getGrooveStartTime();
    const auto playheadTime = previousStart + inspectionPage.getPlayheadTime();

    // Everything that points into the capture shown before lets go of it first: the fetch
    // then fills that one snapshot again instead of allocating seconds of groove anew.
    microscope.setGrooveData (nullptr, 0, previousStart);
    microscope.holdSceneUntilGroove();
    shownGrooveWindow = {};
    captureBuffer = nullptr;

    // The copy and the finish take long: the page shows its controls meanwhile, and the
    // groove once it is ready. A newer load, or another page, makes this one's result void.
    const auto generation = ++grooveCaptureGeneration;
    const auto unevenness = getParamController().getParameter (lacquerUnevennessIndex).getValue() / 100.0;
    ++grooveCaptureLoads;

    grooveCaptureLoader.addJob ([safeThis = juce::Component::SafePointer<QvnCorvantaVmAudioProcessorEditor> (this), &processor = latheProcessor, onCopied = onCaptureChunkCopied, generation, unevenness, playheadTime]
                                {
                                    auto handle = processor.fetchGrooveCapture (onCopied);

                                    if (auto* capture = handle != nullptr ? handle->object.get() : nullptr; capture != nullptr && GrooveFinishing::hasCapture (*capture))
                                        GrooveFinishing::finish (*capture, unevenness);

                                    juce::MessageManager::callAsync ([safeThis, handle, generation, playheadTime]
                                                                     {
                                                                         if (safeThis != nullptr)
                                                                             safeThis->showGrooveCapture (generation, handle, playheadTime); }); });
}

void QvnCorvantaVmAudioProcessorEditor::showGrooveCapture (int generation, QvnCorvantaVmAudioProcessor::GrooveCaptureHandle::Ptr handle, double playheadTime)
{
    --grooveCaptureLoads;

    if (generation != grooveCaptureGeneration || latheProcessor.getEditorPage() != 1)
        return;

    auto& microscope = inspectionPage.getMicroscope();
    captureBuffer = std::move (handle);
    auto* capture = captureBuffer != nullptr ? captureBuffer->object.get() : nullptr;

    // Without records or a rate nothing can be timed: no capture.
    if (capture == nullptr || ! GrooveFinishing::hasCapture (*capture))
    {
        captureBuffer = nullptr;
        microscopeButton.setButtonText ("...");
        microscope.releaseScene();
        return;
    }

    const auto count = (int) juce::jmin<uint64_t> (capture->validCount, capture->records.size());
    const auto rate = capture->sampleRate;
    microscopeButton.setButtonText ("Inspect last " + detail::formatFixed ((double) count / rate, 1) + " sec");
    microscope.setSampleRate (rate);

    const auto start = (double) (capture->lastSampleIndex - count + 1) / rate;
    float* channels[] = { capture->lateralTrace.data(), capture->verticalTrace.data() };
    const juce::AudioBuffer<float> audio (channels, 2, count);

    microscope.markStaticMeshesDirty();
    microscope.setGrooveData (capture->records.data(), count, start, captureBuffer->object);
    shownGrooveWindow = { start, count, 1.0 / rate };
    inspectionPage.setCapturedAudio (audio, rate, start, captureBuffer->object);

    const auto stillCovered = start <= playheadTime && playheadTime <= (double) capture->lastSampleIndex / rate;
    inspectionPage.setPlayheadTime (stillCovered ? playheadTime - start : 0.0, byEditor);

    const auto& e = capture->extremes;
    inspectionPage.setStats (e[GrooveExtremes::land], e[GrooveExtremes::excursion], e[GrooveExtremes::narrowestWidth], e[GrooveExtremes::widestWidth], e[GrooveExtremes::velocity], rate);
    microscope.refresh (false, true);
}

//==============================================================================
void QvnCorvantaVmAudioProcessorEditor::loadDiscStatistics (bool keepPagePlayhead)
{
    auto& params = getParamController();
    const auto request = statisticsLoad.startRequest();
    statisticsLoad.playheadPlaced = inspectionPage.getPlayheadTime();
    statisticsLoad.playhead = keepPagePlayhead ? statisticsLoad.playheadPlaced : lastRelativePosition;

    if (! params.getValueAsBool (hostPlayHeadSyncIndex) || currentModel == nullptr)
    {
        statisticsLoad.wanted.reset();
        presentDiscStatistics (std::make_shared<DiscStatistics::Built>(), request);
        return;
    }

    const DiscStatistics::Inputs inputs { currentModel,
                                          CoarsePlacementModel::blocksPerRevolution (currentDiscSpeedRpm (params)),
                                          DiscStatistics::nominalFor (currentCutSettings (params)).width };

    // Already shown: nothing to build, and a build under way for other inputs is void.
    if (inputs == shownStatistics->inputs)
    {
        statisticsLoad.wanted.reset();

        if (keepPagePlayhead)
            statisticsLoad.shownRequest = request;
        else
            presentDiscStatistics (shownStatistics, request);

        return;
    }

    // An opening page shows what was built last until the new build lands; a build under way
    // still counts as newer than that. Its waveform stays empty: a heat map still loading when
    // the build lands would hold the message thread until its turn ends.
    if (! keepPagePlayhead)
        presentDiscStatistics (shownStatistics, statisticsLoad.shownRequest, false);

    if (statisticsLoad.building)
    {
        statisticsLoad.want (inputs, request);
        return;
    }

    buildDiscStatistics (inputs, request);
}

void QvnCorvantaVmAudioProcessorEditor::buildDiscStatistics (const DiscStatistics::Inputs& inputs, int request)
{
    // A side of hours takes a third of a second to build.
    statisticsLoad.building = true;
    ++statisticsLoad.builds;

    grooveCaptureLoader.addJob ([safeThis = juce::Component::SafePointer<QvnCorvantaVmAudioProcessorEditor> (this), inputs, request]
                                {
                                    auto built = std::make_shared<DiscStatistics::Built>();
                                    built->inputs = inputs;
                                    DiscStatistics::build (*inputs.model, inputs.blocksPerRevolution, inputs.nominalWidth, built->records, built->heatMap);

                                    juce::MessageManager::callAsync ([safeThis, built = std::shared_ptr<const DiscStatistics::Built> (std::move (built)), request]
                                                                     {
                                                                         if (safeThis != nullptr)
                                                                             safeThis->discStatisticsBuilt (request, built); }); });
}

void QvnCorvantaVmAudioProcessorEditor::discStatisticsBuilt (int request, std::shared_ptr<const DiscStatistics::Built> built)
{
    statisticsLoad.building = false;

    if (latheProcessor.getEditorPage() != 2)
    {
        statisticsLoad.wanted.reset();
        return;
    }

    // Asked for again while it was being built: it is that load's.
    if (statisticsLoad.wanted.has_value() && *statisticsLoad.wanted == built->inputs)
    {
        request = statisticsLoad.wantedRequest;
        statisticsLoad.wanted.reset();
    }

    // Newer than what shows, even when newer still is wanted: a model that changes faster than
    // it builds still shows each build that lands.
    if (request > statisticsLoad.shownRequest)
        presentDiscStatistics (std::move (built), request);

    if (const auto next = statisticsLoad.takeWanted())
        buildDiscStatistics (*next, statisticsLoad.wantedRequest);
}

void QvnCorvantaVmAudioProcessorEditor::presentDiscStatistics (std::shared_ptr<const DiscStatistics::Built> built, int request, bool withHeatMap)
{
    auto& microscope = inspectionPage.getMicroscope();
    statisticsLoad.shownRequest = request;

    // The views let go of the statistics shown before, then the loader thread frees them: a
    // side of hours holds some 90 MB, which take tens of milliseconds to give back.
    auto previous = std::exchange (shownStatistics, std::move (built));
    const juce::ScopeGuard freeElsewhere { [this, &previous]
                                           {
                                               if (previous != shownStatistics)
                                                   grooveCaptureLoader.addJob ([last = std::move (previous)] {});
                                           } };
    const auto& shown = *shownStatistics;
    microscope.setSampleRate (DiscStatistics::blocksPerSecond);
    microscope.setCoarseData (shown.records.empty() ? noCoarseRecords : shown.records.data(), (int) shown.records.size(), shownStatistics);
    microscope.markStaticMeshesDirty();

    if (withHeatMap && shown.heatMap.getNumSamples() > 0)
        inspectionPage.setCapturedAudio (shown.heatMap, DiscStatistics::blocksPerSecond, sideStart, shownStatistics);
    else
        inspectionPage.setCapturedAudio (juce::AudioBuffer<float>(), DiscStatistics::blocksPerSecond, sideStart);

    if (shown.inputs.model == nullptr)
    {
        inspectionPage.clearStats();
        placeStatisticsPlayhead (0.0);
        return;
    }

    const auto nominal = DiscStatistics::nominalFor (currentCutSettings (getParamController()));
    const auto& extremes = shown.inputs.model->getExtremes();

    inspectionPage.setWidthLegendRange (extremes[GrooveExtremes::narrowestWidth].getBest().value, nominal.width, extremes[GrooveExtremes::widestWidth].getBest().value);
    inspectionPage.setLandLegendRange (nominal.landThreshold);
    inspectionPage.setExcursionLegendRange (extremes[GrooveExtremes::excursion].getBest().value);
    inspectionPage.updateLegend();

    // The user moved the play head since the editor placed it: it stays there.
    if (const auto onPage = inspectionPage.getPlayheadTime(); onPage != statisticsLoad.playheadPlaced)
        statisticsLoad.playhead = onPage;

    placeStatisticsPlayhead (statisticsLoad.playhead);
    inspectionPage.setStats (extremes[GrooveExtremes::land], extremes[GrooveExtremes::excursion], extremes[GrooveExtremes::narrowestWidth], extremes[GrooveExtremes::widestWidth], extremes[GrooveExtremes::velocity], DiscStatistics::blocksPerSecond);

    latheProcessor.flushAndUpdateHostDisplay();
    microscope.refresh (false, true);

    if (onDiscStatisticsShown != nullptr)
        onDiscStatisticsShown (shown);
}

void QvnCorvantaVmAudioProcessorEditor::placeStatisticsPlayhead (double seconds)
{
    inspectionPage.setPlayheadTime (seconds, byEditor);
    statisticsLoad.playheadPlaced = inspectionPage.getPlayheadTime();
}

void QvnCorvantaVmAudioProcessorEditor::refreshDiscStatistics()
{
    const auto id = (int) GuiDataId::coarseModel;

    if (! latheProcessor.requestData (id))
        return;

    const auto& value = latheProcessor.getSlotValue (id);

    if (! value.isObject())
        return;

    currentModel = takeModelOutOf (value);

    if (currentModel != nullptr)
        loadDiscStatistics (true);
}

std::shared_ptr<const CoarsePlacementModel> QvnCorvantaVmAudioProcessorEditor::takeModelOutOf (const juce::var& value)
{
    // Moved out, not copied: the handle goes back to the processor empty, so the audio thread
    // never holds the last reference to a model when it recycles the handle.
    auto* handle = dynamic_cast<QvnCorvantaVmAudioProcessor::CoarseModelHandle*> (value.getObject());
    return handle != nullptr ? std::move (handle->object) : nullptr;
}

//==============================================================================
void QvnCorvantaVmAudioProcessorEditor::followPlayheadOnInspectionPage()
{
    auto& params = getParamController();
    const auto hostSync = params.getValueAsBool (hostPlayHeadSyncIndex);
    const auto positionValid = latheProcessor.isSlotValid ((int) GuiDataId::hostPosition);

    if (! hostSync || ! positionValid)
        return;

    const auto time = readElement (GuiDataId::hostPosition, 0);
    const auto relative = time - sideStart;

    if (relative != lastRelativePosition)
    {
        lastRelativePosition = relative;
        const auto revolution = 60.0 / currentDiscSpeedRpm (params);
        const auto groove = inspectionPage.isGrooveMode();
        const auto preroll = revolution * inspectionPage.getPreroll (groove);

        if (inspectionPage.isReadOn())
        {
            if (! groove)
            {
                // Kept unclamped: the statistics on their way may be longer than those shown.
                statisticsLoad.playhead = preroll + relative;
                placeStatisticsPlayhead (statisticsLoad.playhead);
            }
            else if (shownGrooveWindow.contains (time))
                inspectionPage.setPlayheadTime (preroll + (time - shownGrooveWindow.start), byEditor);
        }
    }

    requestValues (RequestPlan::State { false, hostSync, false, false, positionValid });
}
