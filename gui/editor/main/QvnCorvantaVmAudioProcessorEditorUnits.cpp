/*
 * Connects the lathe page to two helpers: MeterScale, which fits a groove meter to the chosen
 * units, and the help-region builders, which take pointers to the page's widgets and a description
 * of what it is showing. Units, parameters and visibility are read afresh in each call and nothing
 * is cached here. The results are snapshots: after a change of units the meters need
 * updateMeterScales again, and after a change of page, panel or scale the help regions need
 * registerHelpRegions again.
 */
#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"

#include "gui/editor/help/InspectionHelpRegions.h"
#include "gui/editor/help/LatheHelpRegions.h"
#include "gui/editor/units/MeterScale.h"
#include "gui/shell/overlays/DynamicHelpOverlay.h"
#include "processor/ParameterTable.h"

// The units the groove meters read in, and the hover-help areas of the lathe page.

MeterUnits QvnCorvantaVmAudioProcessorEditor::getMeterUnits() const
{
    // Both settings come from the parameters at the moment of the call, so a caller that holds on
    // to the result keeps the units as they were then.
    MeterUnits units;
    units.imperial = paramController.getValueAsBool (imperialDistancesIndex);
    // Index 1 alone selects distance; 0 or any other index falls back to lines, so a further
    // choice in the parameter would need its own case here.
    units.pitchDisplay = paramController.getValueAsInt (latheMeterPitchTypeIndex) == 1 ? MeterUnits::PitchDisplay::distance : MeterUnits::PitchDisplay::lines;
    return units;
}

// Finds out which quantity the meter shows by comparing its address with the editor's own meters,
// then applies the scale for that quantity in the current units. A meter outside the table keeps
// its scale and is only repainted.
void QvnCorvantaVmAudioProcessorEditor::updateMeterScales (GenericMeter& meter)
{
    using Meter = MeterScale::Meter;

    // The table ties each widget to the quantity it displays. A new meter on the page needs an
    // entry here, otherwise it falls through to the plain repaint and gets no scale from this
    // method.
    const std::pair<GenericMeter*, Meter> meters[] = {
        { &latheMeterWidth, Meter::grooveWidth },
        { &latheMeterPitch, Meter::groovePitch },
        { &latheMeterVelocity, Meter::grooveVelocity },
        { &latheMeterBoxTemp, Meter::headTemperature },
        { &latheMeterBoxCurrentL, Meter::headCurrentLeft },
        { &latheMeterBoxCurrentR, Meter::headCurrentRight },
        { &latheMeterBoxTHD, Meter::distortion },
        { &latheMeterBoxSNR, Meter::noiseRatio },
    };

    for (const auto& [known, kind] : meters)
    {
        // Identity decides, not type or name: the pointers are equal only for the very same
        // widget.
        if (known == &meter)
        {
            // The temperature colours are passed for whatever kind matched, not just for the head
            // temperature, so this call stays the same for each row of the table.
            MeterScale::forMeter (kind, getMeterUnits()).applyTo (meter, &temperatureColours);
            return;
        }
    }

    // Reached only when no entry matched, since a match returns from inside the loop.
    meter.repaint();
}

namespace
{
/** Visible with every parent up to the editor: what the user sees once the editor is on the
    screen, and the same before it is, so the regions follow the state headless too.
*/
bool isShownIn (const juce::Component& widget, const juce::Component& editor)
{
    // The walk starts at the widget itself and stops before the editor, whose own visibility is
    // left out on purpose. A visible slider on a hidden page gives false, because the page is one
    // of the parents tested.
    for (auto* c = &widget; c != nullptr && c != &editor; c = c->getParentComponent())
        if (! c->isVisible())
            return false;

    // A widget that is not inside the editor ends the walk at a null parent, so it counts as shown
    // if its whole chain is visible.
    return true;
}
} // namespace

// Collects the widgets and the page state into two plain structs and hands them to the region
// builders. The pointers refer to members of this editor, so they must not be used after it is
// destroyed.
void QvnCorvantaVmAudioProcessorEditor::registerHelpRegions (DynamicHelpOverlay& help)
{
    // The base class adds its regions first; those of the lathe page follow, then those of the
    // inspection page if it is showing.
    QuendrelLabsEditor::registerHelpRegions (help);

    // Each pointer is assigned by name, so the order of these lines does not matter, but a widget
    // new to the struct has to be assigned here as well.
    LatheHelpRegions::Widgets w;
    w.editor = this;
    w.qualityButton = &qualityButton;
    w.metricImperialButton = &metricImperialButton;
    w.resetButton = &resetButton;
    w.simpleConfigPanel = &simpleConfigPanel;
    w.grooveWidthCombo = &grooveWidthCombo;
    w.grooveWidthTitle = &grooveWidthTitle;
    w.pitchModeCombo = &pitchModeCombo;
    w.pitchModeTitle = &pitchModeTitle;
    w.defectsPanel = &defectsPanel;
    w.trackingAngleSlider = &trackingAngleSlider;
    w.trackingManualButton = &trackingManualButton;
    w.wearSlider = &wearSlider;
    w.wearActiveButton = &wearActiveButton;
    w.dustSlider = &dustSlider;
    w.dustActiveButton = &dustActiveButton;
    w.crackleSlider = &crackleSlider;
    w.crackleTitle = &crackleTitle;
    w.clicksSlider = &clicksSlider;
    w.clicksTitle = &clicksTitle;
    w.noiseSlider = &noiseSlider;
    w.noiseActiveButton = &noiseActiveButton;
    w.riaaDecoderCombo = &riaaDecoderCombo;
    w.riaaDecoderTitle = &riaaDecoderTitle;
    w.discConsumptionTitle = &discConsumptionTitle;
    w.discConsumptionLabel = &discConsumptionLabel;
    w.discCapacityTitle = &discCapacityTitle;
    w.discCapacityValueLabel = &discCapacityValueLabel;
    w.previewBufferLabel = &previewBufferLabel;
    w.modelProgressBar = &modelProgressBar;
    w.discDiameterCombo = &discDiameterCombo;
    w.discRPMCombo = &discRPMCombo;
    // The side buttons live in an array in the editor but are separate fields here: element 0 is
    // A, element 1 is B.
    w.discSideButtonA = &discSideButtons[0];
    w.discSideButtonB = &discSideButtons[1];
    w.addDiscSideButton = &addDiscSideButton;
    w.deleteDiscSideButton = &deleteDiscSideButton;
    w.microscopeButton = &microscopeButton;
    w.coarseModelButton = &coarseModelButton;
    w.turntable = &turntable;
    w.dawSyncButton = &dawSyncButton;
    w.manualSyncButton = &manualSyncButton;
    w.playheadProgressBar = &playheadProgressBar;
    w.editMarkerButton = &editMarkerButton;
    w.addMarkerButton = &addMarkerButton;
    w.positionTitle = &positionTitle;
    w.positionLabel = &positionLabel;
    w.discPositionLabel = &discPositionLabel;
    w.discPositionDiameterLabel = &discPositionDiameterLabel;
    w.discDurationDiameterLabel = &discDurationDiameterLabel;
    w.discDurationLabel = &discDurationLabel;
    w.discTimeSetup = &discTimeSetup;
    w.discTimeConfirm = &discTimeConfirm;
    w.discStartTitle = &discStartTitle;
    w.discStartValue = &discStartValue;
    w.setStartButton = &setStartButton;
    w.discEndTitle = &discEndTitle;
    w.discEndValue = &discEndValue;
    w.setEndButton = &setEndButton;
    w.fixedPositionLabel = &fixedPositionLabel;
    w.fixedPositionSlider = &fixedPositionSlider;
    w.preprocessorActiveButton = &preprocessorActiveButton;
    w.ellipticalHPFActiveButton = &ellipticalHPFActiveButton;
    w.ellipticalHPFreqSlider = &ellipticalHPFreqSlider;
    w.ellipticalSlopeCombo = &ellipticalSlopeCombo;
    w.excursionHPFActiveButton = &excursionHPFActiveButton;
    w.excursionHPFreqSlider = &excursionHPFreqSlider;
    w.excursionSlopeCombo = &excursionSlopeCombo;
    w.velocityLPFActiveButton = &velocityLPFActiveButton;
    w.velocityLPFreqSlider = &velocityLPFreqSlider;
    w.velocitySlopeCombo = &velocitySlopeCombo;
    w.sineToGeometryLegend = &sineToGeometryLegend;
    w.latheActiveButton = &latheActiveButton;
    w.latheModelButton = &latheModelButton;
    w.inputTrimSlider = &inputTrimSlider;
    w.latheGainSlider = &latheGainSlider;
    w.latheStereoSlider = &latheStereoSlider;
    w.latheStereoMeter = &latheStereoMeter;
    w.outputOverLED = &outputOverLED;
    w.outputOverTitle = &outputOverTitle;
    w.latheMeterPitch = &latheMeterPitch;
    w.latheMeterWidth = &latheMeterWidth;
    w.latheMeterVelocity = &latheMeterVelocity;
    w.latheMeterBoxTemp = &latheMeterBoxTemp;
    w.latheMeterBoxCurrentL = &latheMeterBoxCurrentL;
    w.latheMeterBoxCurrentR = &latheMeterBoxCurrentR;
    w.latheMeterBoxTHD = &latheMeterBoxTHD;
    w.latheMeterBoxSNR = &latheMeterBoxSNR;
    w.latheOutputScale = &latheOutputScale;
    w.latheOutputMeter = &latheOutputMeter;
    w.vuCutBox = &vuCutBox;
    w.ppmCutBox = &ppmCutBox;
    w.bypassButton = &bypassButton;
    w.pickupDeltaButton = &pickupDeltaButton;
    w.defectsActiveButton = &defectsActiveButton;
    w.defectsEditButton = &defectsEditButton;
    w.monitorAButton = &monitorAButton;
    w.monitorBButton = &monitorBButton;
    w.monitorCButton = &monitorCButton;
    w.monitorDButton = &monitorDButton;
    w.monitorEButton = &monitorEButton;

    LatheHelpRegions::State state;
    state.scale = getUiScale();
    // Visibility goes through isShownIn rather than the widget's own flag, because a panel can be
    // marked visible while the page around it is hidden.
    state.inspectionShowing = isShownIn (inspectionPage, *this);
    state.hostSync = paramController.getValueAsBool (hostPlayHeadSyncIndex); // what the sync button shows
    state.setupMode = setupMode;
    state.simpleConfigShowing = isShownIn (simpleConfigPanel, *this);
    state.defectsShowing = isShownIn (defectsPanel, *this);

    // The state must be complete before this call, as it is what the lathe regions are chosen
    // from.
    LatheHelpRegions::addTo (help, w, state);

    if (state.inspectionShowing)
        InspectionHelpRegions::addTo (help, *this, inspectionPage);
}
