/*
 * Keeps the editor's controls and meters in step with its state and answers the events they raise.
 * A snapshot of one processor slot, one parameter, a flag and the button toggles goes into
 * ControlStates, whose results decide which groups of controls are drawn at full strength or
 * faded. Meter clicks clear held readings, while right-click handlers build a menu and pass it to
 * showContextMenu. Marker edits are stored and then announced, and action ids are offered to the
 * base editor before being handled here.
 */
#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"

#include "framework/host/QuendrelLabsAudioPlayHead.h"
#include "gui/editor/live/ControlStates.h"
#include "gui/editor/live/LatheMenus.h"
#include "processor/ParameterTable.h"

//==============================================================================
void QvnCorvantaVmAudioProcessorEditor::setActiveLook (juce::Component& component, bool active)
{
    auto enabled = true;

    // Walks from the component up to the top-level parent and stops at the first disabled one, so
    // a control inside a disabled panel fades even when active is true.
    for (auto* c = &component; c != nullptr && enabled; c = c->getParentComponent())
        enabled = c->isEnabled();

    // Only the opacity changes: a faded control at 0.3 still takes mouse clicks unless it is
    // disabled separately.
    component.setAlpha (active && enabled ? 1.0f : 0.3f);
}

void QvnCorvantaVmAudioProcessorEditor::updateControlStates()
{
    ControlStates::Inputs in;
    in.hostBypassed = (bool) latheProcessor.getSlotValue ((int) GuiDataId::hostBypassed);
    in.bypass = bypassButton.getToggleState();
    in.preprocessors = preprocessorActiveButton.getToggleState();
    in.lathe = latheActiveButton.getToggleState();
    in.tripped = breakerWarningShown;
    in.pickupType = getParamController().getValueAsInt (pickupTypeIndex);
    // Either of monitors A and B is enough; C, D and E have no part in this input.
    in.latheMonitored = monitorAButton.getToggleState() || monitorBButton.getToggleState();
    in.elliptical = ellipticalHPFActiveButton.getToggleState();
    in.excursion = excursionHPFActiveButton.getToggleState();
    in.velocity = velocityLPFActiveButton.getToggleState();
    in.defects = defectsActiveButton.getToggleState();
    in.trackingManual = trackingManualButton.getToggleState();
    in.wear = wearActiveButton.getToggleState();
    in.dust = dustActiveButton.getToggleState();
    in.noise = noiseActiveButton.getToggleState();

    // Evaluates the inputs once, so every field of the snapshot has to be filled in before this
    // line.
    const ControlStates states (in);
    const auto apply = [this] (std::initializer_list<juce::Component*> components, bool active)
    {
        for (auto* c : components)
            setActiveLook (*c, active);
    };

    apply ({ &excursionHPFActiveButton, &ellipticalHPFActiveButton, &velocityLPFActiveButton, &sineToGeometryGraph, &sineToGeometryLegend, &preprocessorsTitle }, states.filterSwitches);
    apply ({ &ellipticalHPFreqSlider, &ellipticalSlopeCombo }, states.ellipticalFilter);
    apply ({ &excursionHPFreqSlider, &excursionSlopeCombo }, states.excursionFilter);
    apply ({ &velocityLPFreqSlider, &velocitySlopeCombo }, states.velocityFilter);
    apply ({ &latheModelButton, &latheOutputMeter, &latheOutputScale, &latheMeterPitch, &latheMeterWidth, &latheMeterVelocity, &ppmCutBox, &vuCutBox, &monitorTitle, &monitorAButton, &monitorBButton, &monitorCButton, &monitorDButton, &monitorEButton },
           states.latheSection);
    apply ({ &latheMeterBoxTemp }, states.temperatureBox);
    apply ({ &latheMeterBoxCurrentL, &latheMeterBoxCurrentR }, states.currentBoxes);
    apply ({ &latheMeterBoxSNR }, states.noiseRatioBox);

    // An empty optional means no decision, and the box then keeps whatever opacity it had before.
    if (states.distortionBox.has_value())
        setActiveLook (latheMeterBoxTHD, *states.distortionBox);

    apply ({ &defectsActiveButton, &pickupDeltaButton }, states.pickupSwitches);
    apply ({ &defectsEditButton }, states.defectsEdit);
    apply ({ &trackingAngleSlider }, states.trackingAngle);
    apply ({ &wearSlider }, states.wearAmount);
    apply ({ &dustSlider, &clicksTitle, &clicksSlider, &crackleTitle, &crackleSlider }, states.dustAmounts);
    apply ({ &noiseSlider }, states.noiseLevel);
    apply ({ &preprocessorActiveButton, &discCutTitle, &latheGainSlider, &latheStereoSlider, &latheStereoMeter, &previewBufferLabel }, states.cutControls);
    apply ({ &latheActiveButton }, states.latheSwitch);
    // These do not depend on the snapshot; they fade only when they or a parent are disabled.
    apply ({ &microscopeButton, &coarseModelButton, &editMarkerButton }, true);
}

//==============================================================================
void QvnCorvantaVmAudioProcessorEditor::meterClicked (GenericMeter*)
{
    latheOutputMeter.resetPeakHolds();
    latheOutputMeter.levelsChanged();

    // The clicked meter is ignored, so a click on one resets the whole group.
    for (auto* meter : std::initializer_list<GenericMeter*> { &latheMeterPitch, &latheMeterWidth, &latheMeterVelocity, &ppmCutBox, &latheMeterBoxTemp, &latheMeterBoxCurrentL, &latheMeterBoxCurrentR, &latheMeterBoxTHD })
        meter->resetExtremes (true);
}

void QvnCorvantaVmAudioProcessorEditor::meterMenuRequested (const juce::MouseEvent& event, GenericMeter* meter)
{
    juce::PopupMenu menu;

    // Only the pitch meter gets items here; for other meters the menu is handed on empty.
    if (meter == &latheMeterPitch)
    {
        menu.setLookAndFeel (&lookCustom);
        LatheMenus::addPitchMeterItems (menu, getParamController());
    }

    showContextMenu (event, menu);
}

void QvnCorvantaVmAudioProcessorEditor::levelMeterMenuRequested (LevelMeterComponent*, const juce::MouseEvent& event)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookCustom);
    showContextMenu (event, menu);
}

void QvnCorvantaVmAudioProcessorEditor::legendRightClicked (CVPlotLegend*, const juce::MouseEvent& event)
{
    juce::PopupMenu menu;
    showContextMenu (event, menu);
}

void QvnCorvantaVmAudioProcessorEditor::markersChanged()
{
    const auto& markers = markerPanel.getContent().getMarkers();
    markerPanel.setVisible (! markers.empty());
    // Stored before the command goes out, so that a handler reading the parameters finds the new
    // list.
    storeMarkers (markers, getParamController());
    sendCommand (GuiControlId::markersChanged);
}

void QvnCorvantaVmAudioProcessorEditor::jumpToMarker (int markerNumber)
{
    // The cast gives null when the current play head is of another type or there is none, and the
    // jump is then dropped.
    auto* playHead = dynamic_cast<QuendrelLabsAudioPlayHead*> (latheProcessor.getPlayHead());

    // Marker numbers start at 1. With three markers, 1 to 3 pass while 0 and 4 are ignored, which
    // keeps std::next below from stepping outside the container.
    if (playHead == nullptr || ! playHead->canControlTransport() || markerNumber < 1 || markerNumber > (int) shownMarkers.size())
        return;

    const auto time = *std::next (shownMarkers.begin(), markerNumber - 1);

    // Marker times count from sideStart: a time of 12.5 with sideStart at 600 moves the transport
    // to 612.5. Negative times cause no jump.
    if (time >= 0.0)
        playHead->setPosition (time + sideStart);
}

void QvnCorvantaVmAudioProcessorEditor::performAction (int id)
{
    QuendrelLabsEditor::performAction (id);

    // A true result ends the handling here. Otherwise the id is tried as a pitch display, where 0
    // is a valid choice and a negative value means no match.
    if (performPartialStateAction (id))
        return;

    // The pitch menu's ids reach the editor only from its own meter's menu.
    if (const auto display = LatheMenus::pitchDisplayForAction (id); display >= 0)
        setChoice (latheMeterPitchTypeIndex, display);
}
