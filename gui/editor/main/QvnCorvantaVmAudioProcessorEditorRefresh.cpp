/*
 * Brings the editor up to date with the processor on each timer tick. timerTick() reads the
 * selected side, mirrors changed parameters into the controls and then refreshes whichever page is
 * showing; for the lathe page it ends by marking the values it wants as pending. Values arrive in
 * numbered slots that may not be valid yet, so the readers check a slot first and leave the
 * display as it is when there is nothing new. Members such as sideStart, shownMarkers,
 * currentModel and setupMode carry results from one step to the next, which makes the order of the
 * calls matter. Controls are set without notification, so showing a value does not write it back
 * to its parameter.
 */
#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"

#include "framework/parameters/BaseDistanceParameter.h"
#include "framework/parameters/NumberText.h"
#include "gui/editor/live/DiscReadouts.h"
#include "gui/editor/live/RequestPlan.h"
#include "gui/editor/live/SideState.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "processor/DiscDimensions.h"
#include "processor/ParameterTable.h"

namespace
{
// Text colours of the read-outs: white for a normal value, warningRed for one out of range, grey
// for a host position that is not valid.
const juce::Colour white { 0xffffffff };
const juce::Colour warningRed { 0xfffe8fb5 };
const juce::Colour grey { 0xff848484 };

// A span counts as usable strictly between 1 and 2100 seconds, that is 35 minutes. An unusable one
// forces setup mode and disables the coarse model button.
constexpr double shortestSpanSeconds = 1.0;
constexpr double longestSpanSeconds = 2100.0;
constexpr double markerLengthSeconds = 2.0;

// Sets the text without telling listeners. A JUCE label ignores a text equal to the one it shows,
// so calling this on every tick is cheap.
void setText (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
}

void setText (juce::Label& label, const juce::String& text, juce::Colour colour)
{
    label.setColour (juce::Label::textColourId, colour);
    label.setText (text, juce::dontSendNotification);
}

// Expects the number of marks found in the text, not the number dropped; the subtraction is done
// here. It makes sense just for a count above TimeText::maxMarkers.
juce::String markersLeftOutNote (int numRead)
{
    const auto kept = juce::String (TimeText::maxMarkers);
    return "A side held " + juce::String (numRead) + " track marks, and a side keeps at most " + kept + ".\r\n\r\nThe first "
           + kept + " are kept; the " + juce::String (numRead - TimeText::maxMarkers) + " after them were left out.";
}

/** The model's blocks as the read-outs ask for them, its worked-out tail included. */
DiscReadouts::BlockAt blocksOf (const CoarsePlacementModel& model)
{
    // The returned function holds a reference, so the model has to outlive it. The callers here
    // pass it straight into one DiscReadouts call while currentModel keeps the model alive.
    return [&model] (int block)
    { return model.blockInside (block); };
}

// Types 2 to 4 count as pickups. Type 0, for which the marker countdown runs, and type 1 do not.
bool isPickupType (int type) noexcept
{
    return type >= 2 && type <= 4;
}

int asInt (GuiDataId id) noexcept
{
    return (int) id;
}
} // namespace

//==============================================================================
bool QvnCorvantaVmAudioProcessorEditor::readDouble (GuiDataId id, double& out) const
{
    // Leaves out untouched when the slot is not valid, so a caller's starting value doubles as its
    // default: refreshLathePage() starts the buffer fill at 1.0, which hides the label until a
    // real value comes.
    if (! latheProcessor.isSlotValid (asInt (id)))
        return false;

    out = (double) latheProcessor.getSlotValue (asInt (id));
    return true;
}

// Gives 0.0 when the slot holds no array or a shorter one, which cannot be told from a real 0.0.
// Callers that must know the difference check isSlotValid() first. The index must not be negative,
// as only its upper end is checked.
double QvnCorvantaVmAudioProcessorEditor::readElement (GuiDataId id, int index) const
{
    const auto& value = latheProcessor.getSlotValue (asInt (id));
    return value.isArray() && index < value.size() ? (double) value[index] : 0.0;
}

//==============================================================================
void QvnCorvantaVmAudioProcessorEditor::timerTick()
{
    const juce::ScopedNoDenormals noDenormals;
    auto& params = getParamController();
    // The side is read once and handed on, so the steps of this tick that take it work with the
    // same start, end, count and marker text.
    const auto side = SideState::read (latheProcessor);

    // This sets sideStart and sideEnd, and refreshSideButtons() sets shownSideIndex and
    // shownSideCount. The marker and position refreshes further down rely on these members, so
    // both calls have to stay ahead of them.
    refreshSideSpan (side);
    followLoadedState();
    refreshSideButtons (side);
    refreshSyncMode();
    mirrorParameters();

    auto clocks = refreshClock.advance();

    // The change bit is cleared by asking, so a change of units is handled once. Setting
    // clocks.display makes the meters renew their numbers in this same tick, not leaving old units
    // standing until the next display tick.
    if (params.testAndClearChangeBits (imperialDistancesIndex, Parameter::changeEditor))
    {
        switchUnits();
        clocks.display = true;
    }

    latheProcessor.pollReplies();

    // While the lathe page is hidden the tick ends here: its meters are not refreshed, its values
    // are not requested and the base class's tick does not run. What must go on behind the
    // inspection page belongs above this point.
    if (! lathePage.isVisible())
    {
        followPlayheadOnInspectionPage();
        refreshHeader();
        return;
    }

    // The page is drawn from what has already arrived, and new values are asked for afterwards, so
    // an answer to this request shows on a later tick.
    refreshLathePage (side, clocks);
    requestValues (RequestPlan::State { true, params.getValueAsBool (hostPlayHeadSyncIndex), params.getValueAsBool (latheActiveIndex), latheProcessor.canEditHostRegions(), false });
    QuendrelLabsEditor::timerTick();
}

//==============================================================================
void QvnCorvantaVmAudioProcessorEditor::refreshSideSpan (const SideState& side)
{
    // Both are times in the project. Subtracting sideStart from the host's time gives the position
    // on the side that the rest of this code uses.
    sideStart = side.start;
    sideEnd = side.end;
    setText (discStartValue, side.beginText);
    setText (discEndValue, side.endText);

    const auto span = side.span();
    markerPanel.setSideLength (span);
    playheadProgressBar.setSideLength (span);
    playheadProgressBar.setSideStart (side.start);
}

// Rebuilds the row of side buttons when the selection or the count changes, and remembers both in
// shownSideIndex and shownSideCount, from which layoutSideButtons() and the marker export take
// them.
void QvnCorvantaVmAudioProcessorEditor::refreshSideButtons (const SideState& side)
{
    if (side.selected != shownSideIndex || side.count != shownSideCount)
    {
        shownSideIndex = side.selected;
        shownSideCount = side.count;

        // Goes through all buttons, not just those in use, so that ones beyond the count are
        // hidden. Letters follow the index: 0 is A, 1 is B.
        for (int i = 0; i < (int) discSideButtons.size(); ++i)
        {
            auto& button = discSideButtons[(size_t) i];
            auto& pageButton = inspectionPage.getDiscSideButton (i);
            const auto text = juce::String::charToString ((juce::juce_wchar) ('A' + i));

            button.setVisible (i < side.count);
            button.setToggleState (i == side.selected, juce::dontSendNotification);
            pageButton.setToggleState (i == side.selected, juce::dontSendNotification);
            button.setButtonText (text);
            pageButton.setButtonText (text);
        }

        // A disc has up to two sides here, so adding stops at a count of 2 and deleting needs at
        // least 1. With a count of 0 there are no sides and the labels speak of the disc.
        addDiscSideButton.setEnabled (side.count < 2);
        deleteDiscSideButton.setEnabled (side.count > 0);
        setText (discStartTitle, side.count > 0 ? "Side Start" : "Disc Start");
        setText (discEndTitle, side.count > 0 ? "Side End" : "Disc End");
        // The add and delete buttons stand behind the last side, so a new count moves them.
        layoutSideButtons();

        if (inspectionPage.isVisible() && ! inspectionPage.isGrooveMode())
            refreshDiscStatistics();
    }

    // Outside the test above because the groove mode can change while the side and the count stay
    // the same.
    for (int i = 0; i < InspectionPage::numDiscSideButtons; ++i)
        inspectionPage.getDiscSideButton (i).setVisible (i < side.count && ! inspectionPage.isGrooveMode());
}

// Notices a newly installed state and reloads the statistics page for it, then keeps refreshing
// that page until the side's models are final. statisticsLoad remembers the last state handled and
// whether a model is still awaited.
void QvnCorvantaVmAudioProcessorEditor::followLoadedState()
{
    const auto showing = inspectionPage.isVisible() && ! inspectionPage.isGrooveMode();

    // Counted once the state's sides are in place: a host loads states on a thread of its own.
    if (const auto installed = latheProcessor.getInstalledStateCount(); installed != statisticsLoad.installedStates)
    {
        // The count is stored before the work, so one installed state is handled once. The false
        // keeps the name's editor from sending a change message, which would look like typing.
        statisticsLoad.installedStates = installed;
        inspectionPage.getProjectNameEditor().setText (latheProcessor.getProjectName(), false);

        // What the page shows is the old state's side: it empties until the restored side's
        // model comes. Another page loads its model when it is opened.
        if (showing)
        {
            // Dropping the model first keeps the old state's disc from being shown as the new
            // one's. awaitModel then makes the lower half of this method ask again on each tick.
            currentModel = nullptr;
            loadDiscStatistics (false);
            statisticsLoad.awaitModel = true;
        }
    }

    if (! showing)
    {
        statisticsLoad.awaitModel = false;
        return;
    }

    // A loaded side's models come one after another: the side as it was until the refresh
    // thread builds it anew, the side without its analysis, the side with it once the
    // background decode lands. The page shows each, and keeps asking until the last is in,
    // also when it was opened meanwhile.
    const auto current = latheProcessor.areSideModelsCurrent();

    // Stops when nothing is awaited and the models are final. Either condition alone is not
    // enough: a page opened in the middle of a load has not set awaitModel, but its models are not
    // current yet.
    if (! statisticsLoad.awaitModel && current)
        return;

    // The wait is judged by the value of current read before the refresh. If the last model lands
    // in between, current is still false and the page is refreshed once more on the next tick, so
    // that model is not missed.
    refreshDiscStatistics();
    statisticsLoad.awaitModel = ! current || currentModel == nullptr;
}

void QvnCorvantaVmAudioProcessorEditor::refreshSyncMode()
{
    // The change bit is tested first, so it is cleared even when syncRefreshPending alone would
    // have been reason enough, and the same change does not cause a second run.
    if (! getParamController().testAndClearChangeBits (hostPlayHeadSyncIndex, Parameter::changeEditor) && ! syncRefreshPending)
        return;

    syncRefreshPending = false;
    updateSyncModeVisibility();
    meterClicked (&latheMeterVelocity);

    if (! getParamController().getValueAsBool (hostPlayHeadSyncIndex))
        warningBubble.setVisible (false);

    // Called by hand, since JUCE calls it only when the size changes and a change of mode does not
    // alter the size.
    resized();
}

// Copies parameters whose editor change bit is set into their controls. Asking clears the bit, so
// each parameter may be tested in one place only: a second test in the same tick would find
// nothing. A parameter with several displays has to update them all inside its one block.
void QvnCorvantaVmAudioProcessorEditor::mirrorParameters()
{
    auto& params = getParamController();
    const auto changed = [&params] (int index)
    { return params.testAndClearChangeBits (index, Parameter::changeEditor); };
    // The slider works on the normalised value, passed through its own snapping first, so it rests
    // where a user could have put it.
    const auto slider = [&params] (juce::Slider& s, int index)
    { s.setValue (s.snapValue (params.getNormalisedValue (index), juce::Slider::notDragging), juce::dontSendNotification); };
    const auto toggle = [&params] (juce::Button& b, int index)
    { b.setToggleState (params.getValueAsBool (index), juce::dontSendNotification); };
    // JUCE keeps item id 0 for no selection, so value 0 is item 1, value 1 is item 2 and so on.
    // The combo's ids have to be numbered to match.
    const auto comboId = [&params] (juce::ComboBox& c, int index)
    { c.setSelectedId (params.getValueAsInt (index) + 1, juce::dontSendNotification); };
    // Selects by position in the list, counted from 0, whatever ids the items have. Such a combo's
    // order must equal the order of the parameter's values.
    const auto comboIndex = [&params] (juce::ComboBox& c, int index)
    { c.setSelectedItemIndex (params.getValueAsInt (index), juce::dontSendNotification); };

    // The normalised value becomes a percentage with one decimal: 0.425 shows as 42.5 %.
    if (changed (hostPlayheadDiscPosIndex))
    {
        const auto normalised = params.getNormalisedValue (hostPlayheadDiscPosIndex);
        setText (fixedPositionLabel, detail::formatFixed (normalised * 10.0 * 10.0, 1) + " %");
        slider (fixedPositionSlider, hostPlayheadDiscPosIndex);
    }

    if (changed (qualityIndex))
        qualityButton.setButtonText (params.getCurrentValueText (qualityIndex));

    if (changed (processorActiveIndex))
        toggle (preprocessorActiveButton, processorActiveIndex);

    if (changed (inputTrimIndex))
        slider (inputTrimSlider, inputTrimIndex);

    if (changed (excursionHPActiveIndex))
        toggle (excursionHPFActiveButton, excursionHPActiveIndex);

    if (changed (hpFreqIndex))
        slider (excursionHPFreqSlider, hpFreqIndex);

    if (changed (hpSlopeIndex))
        comboId (excursionSlopeCombo, hpSlopeIndex);

    if (changed (ellipticalHPActiveIndex))
        toggle (ellipticalHPFActiveButton, ellipticalHPActiveIndex);

    if (changed (ellipticalHPFreqIndex))
        slider (ellipticalHPFreqSlider, ellipticalHPFreqIndex);

    if (changed (ellipticalHPSlopeIndex))
        comboId (ellipticalSlopeCombo, ellipticalHPSlopeIndex);

    if (changed (velocityLPActiveIndex))
        toggle (velocityLPFActiveButton, velocityLPActiveIndex);

    if (changed (velocityLPFreqIndex))
        slider (velocityLPFreqSlider, velocityLPFreqIndex);

    if (changed (velocityLPSlopeIndex))
        comboId (velocitySlopeCombo, velocityLPSlopeIndex);

    if (changed (grooveWidthPresetIndex))
        comboId (grooveWidthCombo, grooveWidthPresetIndex);

    if (changed (pitchModePresetIndex))
        comboId (pitchModeCombo, pitchModePresetIndex);

    if (changed (bypassIndex))
        toggle (bypassButton, bypassIndex);

    if (changed (latheActiveIndex))
        toggle (latheActiveButton, latheActiveIndex);

    if (changed (pickupDustActiveIndex))
        toggle (dustActiveButton, pickupDustActiveIndex);

    if (changed (pickupWearActiveIndex))
        toggle (wearActiveButton, pickupWearActiveIndex);

    if (changed (pickupClicksAmountIndex))
        slider (clicksSlider, pickupClicksAmountIndex);

    if (changed (pickupCrackleAmountIndex))
        slider (crackleSlider, pickupCrackleAmountIndex);

    if (changed (pickupNoiseActiveIndex))
        toggle (noiseActiveButton, pickupNoiseActiveIndex);

    if (changed (pickupNoiseLevelIndex))
        slider (noiseSlider, pickupNoiseLevelIndex);

    if (changed (pickupRIAADecodeIndex))
        comboIndex (riaaDecoderCombo, pickupRIAADecodeIndex);

    if (changed (pickupTypeIndex))
    {
        // Exactly the buttons whose type equals the value are lit. A value that belongs to no
        // button leaves them all off.
        const auto type = params.getValueAsInt (pickupTypeIndex);

        for (const auto& [button, typeOfButton] : monitorButtons())
            button->setToggleState (typeOfButton == type, juce::dontSendNotification);
    }

    if (changed (pickupDeltaIndex))
        toggle (pickupDeltaButton, pickupDeltaIndex);

    if (changed (discDiameterTypeIndex))
    {
        // The scales are the diameters divided by the largest: 175 / 300 is 0.5833333 and 250 /
        // 300 is 0.8333333. The two tables go together, and the index is clamped to 0 to 2 so that
        // neither is read beyond its end.
        static constexpr float discScales[] = { 0.5833333f, 0.8333333f, 1.0f };
        static constexpr float diametersMm[] = { 175.0f, 250.0f, 300.0f };
        const auto size = juce::jlimit (0, 2, params.getValueAsInt (discDiameterTypeIndex));
        comboIndex (discDiameterCombo, discDiameterTypeIndex);
        turntable.setDiscScale (discScales[size]);
        inspectionPage.getMicroscope().setDiscSize (size);
        inspectionPage.getMicroscope().setDiscDiameter (diametersMm[size]);
    }

    if (changed (discSpeedRPMIndex))
    {
        comboIndex (discRPMCombo, discSpeedRPMIndex);
        // The speed is worked out from the parameters, not from the combo's index, which is just a
        // place in a list.
        inspectionPage.getMicroscope().setRpm (currentDiscSpeedRpm (params));
    }

    if (changed (latheGainIndex))
        slider (latheGainSlider, latheGainIndex);

    if (changed (latheWidthIndex))
        slider (latheStereoSlider, latheWidthIndex);

    if (changed (latheMeterPitchTypeIndex))
        updateMeterScales (latheMeterPitch);

    if (changed (pickupDustLevelIndex))
        slider (dustSlider, pickupDustLevelIndex);

    if (changed (pickupWearAmountIndex))
        slider (wearSlider, pickupWearAmountIndex);

    if (changed (pickupDefectActiveIndex))
        toggle (defectsActiveButton, pickupDefectActiveIndex);

    // The button stands for the manual setting, so it shows the opposite of the parameter. The
    // slider and the label have the same bounds, so one must be hidden whenever the other shows.
    if (changed (pickupTrackingAngleAutoIndex))
    {
        const auto automatic = params.getValueAsBool (pickupTrackingAngleAutoIndex);
        trackingManualButton.setToggleState (! automatic, juce::dontSendNotification);
        trackingAngleSlider.setVisible (! automatic);
        trackingAngleLabel.setVisible (automatic);
    }

    if (changed (pickupTrackingAngleValueIndex))
        slider (trackingAngleSlider, pickupTrackingAngleValueIndex);
}

// Switches the parameters first and the controls that show them afterwards, so that updateText()
// works with parameters already in the new units. The meters come last, with updateMeterScales().
void QvnCorvantaVmAudioProcessorEditor::switchUnits()
{
    auto& params = getParamController();
    const auto imperial = params.getValueAsBool (imperialDistancesIndex);

    metricImperialButton.setButtonText (imperial ? "Imperial" : "Metric");

    // The cast yields null for parameters that are not distances, and these are passed over. A new
    // distance parameter is picked up here by its type, without a list to extend.
    for (int i = 0; i < params.getNumParameters(); ++i)
        if (auto* distance = dynamic_cast<BaseDistanceParameter*> (&params.getParameter (i)))
            distance->setImperial (imperial);

    sineToGeometryGraph.setImperial (imperial);
    sineToGeometryLegend.setImperial (imperial);
    inspectionPage.setImperial (imperial);
    inspectionPage.getMicroscope().setImperialUnits (imperial);

    // The values themselves have not changed, so nothing else would renew these controls: the text
    // is rebuilt and the repaint asked for by hand.
    for (auto* control : controls)
        if (dynamic_cast<BaseDistanceParameter*> (&params.getParameter (control->getParameterIndex())) != nullptr)
        {
            control->updateText();
            control->repaint();
        }

    for (auto* meter : std::initializer_list<GenericMeter*> { &latheMeterWidth, &latheMeterPitch, &latheMeterVelocity, &latheMeterBoxTemp })
        updateMeterScales (*meter);
}

//==============================================================================
void QvnCorvantaVmAudioProcessorEditor::requestValues (const RequestPlan::State& state)
{
    for (auto id : RequestPlan (state))
        latheProcessor.markPending (asInt (id));
}

//==============================================================================
void QvnCorvantaVmAudioProcessorEditor::refreshLathePage (const SideState& side, RefreshClock::Tick clocks)
{
    // The order carries data. refreshMarkers() fills shownMarkers before takeCoarseModel() draws
    // rings from it, and the model has to be in currentModel before refreshHostPosition() uses it.
    // The position refresh fills cutDiameter for the tracking angle and sets the button state that
    // the progress bar copies at the end.
    auto& params = getParamController();
    const auto hostSync = params.getValueAsBool (hostPlayHeadSyncIndex);

    // the preview buffer shows only while it fills.
    auto fill = 1.0;
    readDouble (GuiDataId::previewBufferFill, fill);
    previewBufferLabel.setVisible (fill != 1.0);

    // A fill of 0.25 shows as 25 %, without decimals.
    if (fill != 1.0)
        setText (previewBufferLabel, "Preview Buffer\n" + detail::formatFixed (fill * 100.0, 0) + " %");

    refreshMarkers (side, hostSync);

    // Stays 0.0 when no position is known, which refreshTrackingAngle() takes as a sign to leave
    // its text alone.
    auto cutDiameter = 0.0;

    if (hostSync)
    {
        takeCoarseModel();
        refreshHostPosition (cutDiameter);
    }
    else
    {
        refreshManualPosition (cutDiameter);
    }

    refreshMeters (clocks);
    refreshBreakerWarning();
    refreshTrackingAngle (cutDiameter);
    refreshHostRegions();
    modelProgressBar.setEnabled (coarseModelButton.isEnabled());
}

// Takes over the side's markers when their text has changed, collects notes for the user and shows
// a waiting one, then passes changed markers to the panel, the bar and the host's project.
void QvnCorvantaVmAudioProcessorEditor::refreshMarkers (const SideState& side, bool hostSync)
{
    // Starts from the markers on show, so when the text is not read again the comparison further
    // down finds no change.
    auto markers = shownMarkers;

    // A side's text is read again only when it changed: it may be long. A copy of the text
    // shown shares its characters, and so is the same without comparing them.
    if (side.markersText.getCharPointer() != shownMarkersText.getCharPointer() && side.markersText != shownMarkersText)
    {
        shownMarkersText = side.markersText;
        int numRead = 0;
        markers = TimeText::parseMarkers (side.markersText, numRead);

        if (numRead > TimeText::maxMarkers)
            noteMarkers (markersLeftOutNote (numRead));
    }

    // This and the refusal below are handed out by calls that take them, so the answer has to be
    // turned into a note at once. There is room for one note: a later one replaces an earlier one,
    // so a refused state wins over marks left out.
    if (const auto numRead = latheProcessor.takeMarkersCutOnRestore(); numRead > 0)
        noteMarkers (markersLeftOutNote (numRead));

    if (const auto refusal = latheProcessor.takeStateRefusal(); refusal.isNotEmpty())
        noteMarkers ("The state the host handed over could not be read: " + refusal + ".\r\n\r\nEvery setting stays as it was.");

    // The note points at the marker controls; while none shows (host sync off) it waits.
    auto* const noteTarget = editMarkerButton.isShowing()      ? static_cast<juce::Component*> (&editMarkerButton)
                             : playheadProgressBar.isShowing() ? static_cast<juce::Component*> (&playheadProgressBar)
                                                               : nullptr;

    // The pending flag is cleared as the note is shown, so it appears once. With no control on
    // screen to point at, the flag stays set and the next tick tries again.
    if (markerNotePending && noteTarget != nullptr)
    {
        markerNotePending = false;
        juce::AttributedString text;
        text.append (markerNote, FontRegistry::getInstance().getRegularFont (18.0f), juce::Colour (0xff000000));
        showWarningBubble (text, *noteTarget);
    }

    editMarkerButton.setButtonText ("Track Marks (" + juce::String ((int) markers.size()) + ")");
    editMarkerButton.setEnabled (! markerPanel.getMarkers().empty() && hostSync);

    // Unchanged markers still go through refreshHostMarkers(), because the side may have moved in
    // the project while its markers stayed the same.
    if (markers == shownMarkers)
    {
        refreshHostMarkers (false);
        return;
    }

    // shownMarkers is set before refreshHostMarkers (true), which exports that member and not the
    // local copy. The panel and the bar get the marker length first, then the list.
    shownMarkers = markers;
    markerPanel.setMarkerLength (markerLengthSeconds);
    playheadProgressBar.setMarkerLength (markerLengthSeconds);
    markerPanel.setMarkers (markers);
    playheadProgressBar.setMarkers (markers);
    refreshHostMarkers (true);
}

// Takes a newly arrived coarse model, makes it the current one and updates what depends on the
// model alone: use of the disc, groove band, marker rings and progress bar.
void QvnCorvantaVmAudioProcessorEditor::takeCoarseModel()
{
    const auto id = asInt (GuiDataId::coarseModel);

    if (! latheProcessor.isSlotValid (id))
        return;

    auto taken = takeModelOutOf (latheProcessor.getSlotValue (id));

    // A valid slot need not hold a model to take. The one in currentModel then stays in use, along
    // with all that was drawn from it.
    if (taken == nullptr)
        return;

    // From here on currentModel holds the model. The reference below is good until currentModel is
    // next replaced, so it must not be kept beyond this call.
    currentModel = std::move (taken);
    const auto& model = *currentModel;
    const auto usage = DiscReadouts::computeUsage (model.getOuterRadius(), model.getInnerRadius(), model.getPlacedFinalRadius());
    const auto shownUsage = DiscReadouts::usageReadout (usage);

    turntable.setUsedFraction ((float) usage.used);
    // The model's radii are in metres and the turntable wants diameters in millimetres: 0.146 m
    // becomes 2 * 1000 * 0.146 = 292. The inner one goes first.
    turntable.setGrooveBand ((float) (2.0 * 1000.0 * model.getInnerRadius()), (float) (2.0 * 1000.0 * model.getOuterRadius()));
    setText (discConsumptionLabel, shownUsage.text, shownUsage.warning ? warningRed : white);

    const auto rings = DiscReadouts::markerRings (blocksOf (model), model.getBlockCount(), shownMarkers);
    turntable.setMarkerRings (rings.startDiametersMm, rings.endDiametersMm);
    updateModelProgressBar();
}

// Compares the model's segments with the states last shown in modelSegments and passes them to the
// bar if one differs, so calling it without news costs no redraw.
void QvnCorvantaVmAudioProcessorEditor::updateModelProgressBar()
{
    if (currentModel == nullptr)
        return;

    auto& segments = modelSegments;
    bool changed = false;

    for (int i = 0; i < CoarsePlacementModel::numSegments; ++i)
    {
        const auto state = currentModel->getSegmentState (i);
        // A segment beyond the end of the vector counts as 0, so one whose state is 0 needs no
        // entry.
        const auto shown = (size_t) i < segments.size() ? segments[(size_t) i] : 0;

        if (shown == state)
            continue;

        // Grows just far enough and fills the gap with 0. If segment 3 is the first to differ in
        // an empty vector, the size becomes 4 and entries 0 to 2 are 0.
        if ((size_t) i >= segments.size())
            segments.resize ((size_t) i + 1, 0);

        segments[(size_t) i] = state;
        changed = true;
    }

    if (changed)
        modelProgressBar.setSegmentStates (segments);
}

// Shows where the host's playhead stands on the side. The slot holds the time, whether the host
// plays and whether the time is valid, in that order. Labels, cut and turntable need a model as
// well, while the marker panel and the bar follow the position without one.
void QvnCorvantaVmAudioProcessorEditor::refreshHostPosition (double& cutDiameter)
{
    if (! latheProcessor.isSlotValid (asInt (GuiDataId::hostPosition)))
        return;

    auto& params = getParamController();
    const auto time = readElement (GuiDataId::hostPosition, 0);
    const auto playing = readElement (GuiDataId::hostPosition, 1) != 0.0;
    const auto valid = readElement (GuiDataId::hostPosition, 2) != 0.0;
    const auto imperial = params.getValueAsBool (imperialDistancesIndex);

    setText (positionLabel, TimeText::format (time), valid ? white : grey);

    // A side that starts at 600 s with the host at 725.5 s gives 125.5. Before the side's start
    // the result is negative.
    const auto rel = time - sideStart;
    const auto span = (sideEnd - sideStart);
    const auto spanUsable = span > shortestSpanSeconds && span < longestSpanSeconds;
    lastRelativePosition = rel;
    discEndValue.setColour (juce::Label::textColourId, span > shortestSpanSeconds && span <= longestSpanSeconds ? white : warningRed);

    if (currentModel != nullptr)
    {
        const auto& model = *currentModel;
        // Both ends belong to the side, so a marker can be added at exactly 0 and at exactly the
        // span.
        const auto onSide = rel >= 0.0 && rel <= span;

        discPositionLabel.setColour (juce::Label::textColourId, onSide ? white : warningRed);
        addMarkerButton.setEnabled (onSide);

        // Set before updateSyncModeVisibility(), which reads it and brings up the fields for the
        // start and the end. A usable span does not switch setup mode off again here.
        if (! spanUsable)
            setupMode = true;

        updateSyncModeVisibility();
        setActiveLook (discTimeConfirm, spanUsable);
        discTimeSetup.setVisible (! setupMode && ! positionTitle.isVisible());

        // locateCut() works in metres, and the result goes back to the caller for the tracking
        // angle. The turntable gets millimetres.
        const auto cut = DiscReadouts::locateCut (blocksOf (model), model.getBlockCount(), rel, span);
        cutDiameter = cut.diameterMetres;
        turntable.setInsideSide (cut.outside ? 0.0f : 1.0f);
        turntable.setCutDiameter ((float) (cutDiameter * 1000.0));

        // The disc stands still only if three things hold together: the position is off the side,
        // the breaker warning has been shown and the breaker parameter is above 1. In all other
        // cases it turns with the position.
        if (! (! onSide && breakerWarningShown && params.getValueAsInt (circuitBreakerIndex) > 1))
            turntable.setRotation ((float) DiscReadouts::rotationDegrees (rel, model.getRpm()));

        setText (discPositionLabel, TimeText::format (rel));
        setText (discPositionDiameterLabel, DiscReadouts::diameterText (cutDiameter, imperial));
        setText (discDurationLabel, span > shortestSpanSeconds ? TimeText::format (span) : juce::String ("-"));
        setText (discDurationDiameterLabel, DiscReadouts::diameterText (2.0 * model.getFinalRadius(), imperial));

        const auto usage = DiscReadouts::computeUsage (model.getOuterRadius(), model.getInnerRadius(), model.getPlacedFinalRadius());
        const auto remaining = DiscReadouts::remainingReadout (usage, span);
        setText (discCapacityValueLabel, remaining.text, remaining.warning ? warningRed : white);
        // A width along the radius, so it is not doubled like the diameters above: 0.080 m less
        // 0.060 m leaves 0.020 m.
        setText (remainingBandLabel, DiscReadouts::diameterText (model.getFinalRadius() - model.getInnerRadius(), imperial));
    }

    markerPanel.highlightPosition (rel);
    playheadProgressBar.setPlayPosition (rel);

    // The countdown runs for pickup type 0 while the host plays. Otherwise the label is emptied,
    // so no old count stays behind when the host stops.
    if (params.getValueAsInt (pickupTypeIndex) == 0 && playing)
    {
        const auto countdown = DiscReadouts::markerCountdown (DiscReadouts::nearestMarkerOffset (shownMarkers, rel));
        setText (markerCountdownLabel, countdown.text);
        markerCountdownLabel.setAlpha (countdown.alpha);
    }
    else
    {
        setText (markerCountdownLabel, {});
    }

    coarseModelButton.setEnabled (spanUsable);
}

// The counterpart of refreshHostPosition() without host sync: radius, rotation and time come from
// slots of their own, each shown if it is valid. What needs the host's position is switched off or
// cleared.
void QvnCorvantaVmAudioProcessorEditor::refreshManualPosition (double& cutDiameter)
{
    auto& params = getParamController();
    coarseModelButton.setEnabled (false);

    if (auto radius = 0.0; readDouble (GuiDataId::discPosition, radius))
    {
        cutDiameter = 2.0 * radius;
        turntable.setCutDiameter ((float) (cutDiameter * 1000.0));
        setText (discPositionDiameterLabel, DiscReadouts::diameterText (cutDiameter, false));
    }

    if (auto degrees = 0.0; readDouble (GuiDataId::discRotation, degrees)
                            && ! (breakerWarningShown && params.getValueAsInt (circuitBreakerIndex) > 1))
        turntable.setRotation ((float) -degrees);

    // Exactly 0 seconds stands for a time not yet known and shows as dots.
    if (auto seconds = 0.0; readDouble (GuiDataId::manualPlayheadTime, seconds))
        setText (discCapacityValueLabel, seconds == 0.0 ? juce::String ("...") : TimeText::formatMinutesSeconds (seconds) + ".000");

    // Clears what host sync may have left behind: the rings, and the position in the panel and the
    // bar, for which -1.0 lies before the side's start.
    turntable.setMarkerRings ({}, {});
    markerPanel.highlightPosition (-1.0);
    playheadProgressBar.setPlayPosition (-1.0);
    addMarkerButton.setEnabled (false);
}

// Feeds the meters from their slots, each group only if its slot is valid. The positions move on
// each tick, while the numbers of the width and pitch meters change when clocks.display is set;
// the other meters are handed that flag with their value.
void QvnCorvantaVmAudioProcessorEditor::refreshMeters (RefreshClock::Tick clocks)
{
    using namespace LevelReadouts;
    auto& params = getParamController();
    const auto display = clocks.display;

    // stereo correlation and width.
    if (auto correlation = 0.0; readDouble (GuiDataId::phaseCorrelation, correlation))
        latheStereoMeter.pushValue ((float) correlation, false);

    // The ratio of the second level to the first, capped at 1.5 and scaled to 0 to 1: levels 0.5
    // and 0.3 give 0.6 / 1.5 = 0.4. The lower limit of 1e-6 prevents a division by zero in
    // silence.
    if (latheProcessor.isSlotValid (asInt (GuiDataId::stereoWidthLevels)))
    {
        const auto e0 = readElement (GuiDataId::stereoWidthLevels, 0);
        const auto e1 = readElement (GuiDataId::stereoWidthLevels, 1);
        latheStereoSlider.setVURange (0.0f, (float) (juce::jmin (1.5, e1 / juce::jmax (e0, 1e-6)) / 1.5));
    }

    // the capture the microscope would show.
    if (! inspectionPage.isVisible())
    {
        // Stays 0 when the slot is not valid, so the button is then disabled; more than half a
        // second of capture enables it.
        auto seconds = 0.0;
        readDouble (GuiDataId::captureSeconds, seconds);
        microscopeButton.setButtonText (DiscReadouts::inspectButtonText (seconds));
        microscopeButton.setEnabled (seconds > 0.5);
    }

    // response curves, 100 frequencies then four curves of 100.
    if (const auto& curves = latheProcessor.getSlotValue (asInt (GuiDataId::geometryCurves));
        latheProcessor.isSlotValid (asInt (GuiDataId::geometryCurves)) && curves.isArray())
    {
        // Starts as zeros and copies no more than 500 values, so a shorter array leaves the rest
        // at 0 and a longer one is cut off.
        std::array<double, 500> values {};

        for (int i = 0; i < juce::jmin ((int) values.size(), curves.size()); ++i)
            values[(size_t) i] = (double) curves[i];

        sineToGeometryGraph.setCurves (values.data(), values.data() + 100, values.data() + 200, values.data() + 300, values.data() + 400, 100);
        sineToGeometryLegend.repaint();
    }

    // groove meters and cut levels.
    latheOutputMeter.updatePeakHolds();
    const auto units = getMeterUnits();

    if (auto halfWidth = 0.0; readDouble (GuiDataId::grooveWidth, halfWidth))
    {
        // The needle's position does not depend on the units, the number does. That is why the two
        // come from different functions.
        latheMeterWidth.setValue ((float) MeterUnits::grooveWidthPosition (halfWidth));

        if (display)
            latheMeterWidth.showValue ((float) units.grooveWidthShown (halfWidth));
    }

    if (auto pitch = 0.0; readDouble (GuiDataId::groovePitch, pitch))
    {
        latheMeterPitch.setValue ((float) MeterUnits::groovePitchPosition (pitch));

        if (display)
            latheMeterPitch.showValue ((float) units.groovePitchShown (pitch));
    }

    if (latheProcessor.isSlotValid (asInt (GuiDataId::cutPeakLevels)) && latheProcessor.isSlotValid (asInt (GuiDataId::cutVuLevels)))
    {
        const auto restart = clocks.peakRestart;
        const auto vuLeft = levelDb (readElement (GuiDataId::cutVuLevels, 0));
        const auto vuRight = levelDb (readElement (GuiDataId::cutVuLevels, 1));
        const auto peakLeft = levelDb (readElement (GuiDataId::cutPeakLevels, 0));
        const auto peakRight = levelDb (readElement (GuiDataId::cutPeakLevels, 1));
        // The held levels are updated before the array below is built, so it contains this tick's
        // values. A restart is passed on to both holds together.
        heldVuLevels.update (vuLeft, vuRight, restart);
        heldPpmLevels.update (peakLeft, peakRight, restart);

        // The order is fixed by the channel index of setLevel(): VU left and right, their held
        // values, peak left and right, their held values. levelsChanged() follows once, after all
        // eight are in.
        const float levels[] = { (float) vuLeft, (float) vuRight, (float) heldVuLevels.left, (float) heldVuLevels.right, (float) peakLeft, (float) peakRight, (float) heldPpmLevels.left, (float) heldPpmLevels.right };

        for (int i = 0; i < 8; ++i)
            latheOutputMeter.setLevel (i, levels[i]);

        latheOutputMeter.levelsChanged();
        ppmCutBox.pushValue ((float) heldPpmLevels.louder(), display);
        vuCutBox.pushValue ((float) heldVuLevels.louder(), display);
    }

    // the output overshoot LED.
    if (latheProcessor.isSlotValid (asInt (GuiDataId::outputPeakLevels)))
    {
        const auto led = overshootLed (readElement (GuiDataId::outputPeakLevels, 0), readElement (GuiDataId::outputPeakLevels, 1), heldOvershootDb);
        outputOverLED.setBrightness (led.brightness);
        outputOverLED.setColourIndex (led.colourIndex);
        outputOverLED.setTooltip (led.tooltip);
    }

    // velocity, head and playback meters.
    if (latheProcessor.isSlotValid (asInt (GuiDataId::grooveVelocityRange)))
        latheMeterVelocity.pushValuePair ((float) (readElement (GuiDataId::grooveVelocityRange, 0) * 100.0), (float) (readElement (GuiDataId::grooveVelocityRange, 1) * 100.0), display);

    if (latheProcessor.isSlotValid (asInt (GuiDataId::headCurrents)))
    {
        // Currents swing both ways; the box shows their size without the sign.
        latheMeterBoxCurrentL.pushValue ((float) std::abs (readElement (GuiDataId::headCurrents, 0)), display);
        latheMeterBoxCurrentR.pushValue ((float) std::abs (readElement (GuiDataId::headCurrents, 1)), display);
    }

    const auto pickup = isPickupType (params.getValueAsInt (pickupTypeIndex));

    if (auto distortion = 0.0; readDouble (GuiDataId::distortion, distortion))
    {
        // Anything below levelFloor, zero included, is shown as silentLevelDb and is not converted
        // to decibels.
        const auto shown = distortion >= levelFloor ? gainToDb (distortion) : silentLevelDb;
        latheMeterBoxTHD.pushValue ((float) shown, display);

        if (! pickup)
            setActiveLook (latheMeterBoxTHD, shown != silentLevelDb);
    }

    if (auto noise = 0.0; readDouble (GuiDataId::noiseRatio, noise))
    {
        // Without a pickup the box is set to silence, and the true renews its number at once, not
        // waiting for a display tick.
        if (pickup)
            latheMeterBoxSNR.pushValue ((float) levelDb (noise), display);
        else
            latheMeterBoxSNR.pushValue ((float) silentLevelDb, true);
    }

    if (auto temperature = 0.0; readDouble (GuiDataId::headTemperature, temperature))
        latheMeterBoxTemp.pushValue ((float) temperature, display);
}

void QvnCorvantaVmAudioProcessorEditor::refreshBreakerWarning()
{
    // Once the warning has been shown the flag ends this method early, so the bubble does not come
    // back on each tick while the breaker stays tripped. The flag also feeds the test that stops
    // the disc.
    if (breakerWarningShown || ! latheProcessor.isSlotValid (asInt (GuiDataId::breakerTripped)))
        return;

    breakerWarningShown = (bool) latheProcessor.getSlotValue (asInt (GuiDataId::breakerTripped));

    if (! breakerWarningShown)
        return;

    juce::AttributedString text;
    text.append ("Warning: The circuit breaker will now activate.\r\n\r\nReduce the input gain and check that the head temperature / current stays within reasonable limits.",
                 FontRegistry::getInstance().getRegularFont (18.0f),
                 juce::Colour (0xff000000));
    showWarningBubble (text, latheMeterBoxTemp);
}

// Three outcomes: a dash when no pickup is selected or the angle is set by hand, the angle worked
// out from the cut's radius, or the old text when the diameter is 0 and so unknown.
void QvnCorvantaVmAudioProcessorEditor::refreshTrackingAngle (double cutDiameter)
{
    auto& params = getParamController();
    const auto type = params.getValueAsInt (pickupTypeIndex);

    if (! isPickupType (type) || ! params.getValueAsBool (pickupTrackingAngleAutoIndex))
    {
        setText (trackingAngleLabel, "-");
        return;
    }

    // The two bytes are the degree sign in UTF-8; they need fromUTF8() because a juce::String
    // built from plain characters expects ASCII.
    if (cutDiameter != 0.0)
        setText (trackingAngleLabel, detail::formatFixed (DiscDimensions::trackingAngleForPickup (type, cutDiameter * 0.5), 1) + juce::String::fromUTF8 ("\xc2\xb0") + " (auto)");
}

//==============================================================================
void QvnCorvantaVmAudioProcessorEditor::updateSyncModeVisibility()
{
    // Sorts the transport controls into three modes: no host sync, host sync, and host sync in
    // setup mode. Each of the three lists belongs to one mode, so controls that share a place do
    // not show together.
    const auto sync = getParamController().getValueAsBool (hostPlayHeadSyncIndex);
    const auto setup = setupMode;

    manualSyncButton.setToggleState (! sync, juce::dontSendNotification);
    dawSyncButton.setToggleState (sync, juce::dontSendNotification);

    for (auto* c : std::initializer_list<juce::Component*> { &fixedPositionLabel, &fixedPositionSlider })
        c->setVisible (! sync);

    for (auto* c : std::initializer_list<juce::Component*> { &markerCountdownLabel, &editMarkerButton, &addMarkerButton, &discPositionLabel, &discTimeSetup, &discDurationLabel, &discConsumptionTitle, &discConsumptionLabel, &remainingBandLabel, &discCapacityValueLabel, &discCapacityTitle, &discDurationDiameterLabel })
        c->setVisible (sync && ! setup);

    for (auto* c : std::initializer_list<juce::Component*> { &positionLabel, &discTimeConfirm, &positionTitle, &discStartTitle, &discStartValue, &discEndTitle, &discEndValue, &setStartButton, &setEndButton })
        c->setVisible (sync && setup);

    playheadProgressBar.setVisible (sync);
    // Hidden in setup mode alone, where discStartTitle stands in its place.
    discPositionDiameterLabel.setVisible (! (sync && setup));
    // setupMode shifts the controls at the side's end, so they are placed anew together with the
    // change of visibility.
    layoutTransportArea();
}

// Only stores the note. refreshMarkers() shows it once a control it can point at is on screen, and
// a second note before then replaces the first.
void QvnCorvantaVmAudioProcessorEditor::noteMarkers (const juce::String& note)
{
    markerNote = note;
    markerNotePending = true;
}

void QvnCorvantaVmAudioProcessorEditor::showWarningBubble (const juce::AttributedString& text, const juce::Component& target)
{
    // The bubble is a window of its own, made the first time it shows.
    if (! warningBubble.isOnDesktop())
        warningBubble.addToDesktop (0);

    // Screen coordinates, because the bubble is a desktop window and not a child of the editor.
    // The 0 sets no time limit, true lets a click close it, and false keeps it from deleting
    // itself: it is a member and is used again, so a new warning replaces the one showing.
    warningBubble.showAt (target.getScreenBounds(), text, 0, true, false);
}
