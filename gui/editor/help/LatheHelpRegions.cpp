/*
 * Turns the editor's widgets and a few state flags into an ordered list of hover areas and passes
 * them on to the help overlay. The work happens in one pass through build(), where the flags
 * choose which groups of areas go in; addTo() runs that pass and forwards each result. The order
 * of the calls is the lookup priority, so moving a line can change which help text appears where
 * areas overlap. Nothing is kept between calls, so a changed layout or flag shows up only after
 * another build.
 */
#include "gui/editor/help/LatheHelpRegions.h"

#include "gui/editor/help/HelpRegionList.h"
#include "gui/shell/overlays/DynamicHelpOverlay.h"

namespace
{
using Side = HelpRegion::Side;

// A missing widget counts as hidden. This reads the widget's own flag only, so a visible widget
// inside a hidden parent still passes.
bool isVisible (const juce::Component* widget)
{
    return widget != nullptr && widget->isVisible();
}
} // namespace

// Areas are appended from the most specific to the most general. Each key is a literal written
// separately from the widget's name, so renaming a member leaves its key as it was.
juce::Array<HelpRegion> LatheHelpRegions::build (const Widgets& w, const State& state)
{
    HelpRegionList list (w.editor, state.scale);

    list.add (w.qualityButton, "qualityButton", Side::below);
    list.add (w.metricImperialButton, "metricImperialButton", Side::below);

    // Leaves with just the two areas added so far, which the toolbar keeps on both pages. An area
    // that must also exist during inspection has to be added above this return; the reset button,
    // for one, is added below it and so belongs to the lathe page alone.
    if (state.inspectionShowing)
        return list.regions;

    // An open panel's areas must precede those of the page, or a page control lying under the
    // panel would answer for it.
    if (state.simpleConfigShowing)
    {
        list.add ({ w.grooveWidthCombo, w.grooveWidthTitle }, "grooveWidthPreset", Side::right);
        list.add ({ w.pitchModeCombo, w.pitchModeTitle }, "pitchModePreset", Side::right);
        // The whole panel comes after its own controls and catches what they leave over. Over the
        // groove width combo the first match is "grooveWidthPreset"; were this line first,
        // "simpleConfigPanel" would win there.
        list.add (list.panelArea (w.simpleConfigPanel, 2 * list.scaled (30)), "simpleConfigPanel", Side::right);
    }

    // Tested independently of the settings panel: with both flags set, both groups go in and the
    // settings panel wins any overlap.
    if (state.defectsShowing)
    {
        list.add ({ w.trackingAngleSlider, w.trackingManualButton }, "trackingAngle", Side::right);
        list.add ({ w.wearSlider, w.wearActiveButton }, "wear", Side::right);
        list.add ({ w.dustSlider, w.dustActiveButton }, "dust", Side::right);
        list.add ({ w.crackleSlider, w.crackleTitle }, "dustCrackle", Side::right);
        list.add ({ w.clicksSlider, w.clicksTitle }, "dustClick", Side::right);
        list.add ({ w.noiseSlider, w.noiseActiveButton }, "noise", Side::right);
        list.add ({ w.riaaDecoderCombo, w.riaaDecoderTitle }, "riaaDecoder", Side::right);
        // Last in its group for the same reason as the settings panel's area: the sliders inside
        // it must be found first.
        list.add (list.panelArea (w.defectsPanel, 0), "defectsPanel", Side::right);
    }

    // The title's flag decides for the pair; the label's own flag is not looked at.
    if (isVisible (w.discConsumptionTitle))
        list.add ({ w.discConsumptionTitle, w.discConsumptionLabel }, "discConsumptionLabel", Side::below);

    if (isVisible (w.discCapacityTitle))
    {
        list.add ({ w.discCapacityTitle, w.discCapacityValueLabel }, "discCapacityLabel", Side::below);
        list.add (w.discCapacityValueLabel, "discCapacityValueLabel", Side::below);
    }

    // The margin follows the UI scale and is added on all four sides, which makes the progress bar
    // easier to hit: with a margin of 4, a bar 10 high gets an area 18 high.
    const auto grow = list.scaled (4);
    list.add (w.previewBufferLabel, "previewBufferLabel", Side::below);
    list.add (w.bypassButton, "bypassButton", Side::right);
    list.add (list.areaOf (w.modelProgressBar).expanded (grow), "modelProgressBar", Side::below);
    list.add (w.discDiameterCombo, "discDiameterCombo", Side::below);
    list.add (w.discRPMCombo, "discRPMCombo", Side::below);
    // Both side buttons share one area and one key, and a gap between them belongs to it too.
    list.add ({ w.discSideButtonA, w.discSideButtonB }, "discSideButton", Side::below);
    list.add (w.addDiscSideButton, "addDiscSideButton", Side::right);
    list.add (w.deleteDiscSideButton, "deleteDiscSideButton", Side::right);
    list.add (w.dawSyncButton, "dawSyncButton", Side::above);
    list.add (w.manualSyncButton, "manualSyncButton", Side::above);
    list.add (w.microscopeButton, "microscopeButton", Side::below);
    list.add (w.coarseModelButton, "coarseModelButton", Side::below);

    // The transport areas come in three sets: host sync in normal use, host sync during setup, and
    // fixed position. Exactly one set is added per build.
    if (state.hostSync)
    {
        list.add (w.playheadProgressBar, "playheadProgressBar", Side::below);

        if (! state.setupMode)
        {
            list.add (w.editMarkerButton, "editMarkerButton", Side::below);
            list.add (w.addMarkerButton, "addMarkerButton", Side::below);
            // The position label serves two keys: here it joins the disc position label, during
            // setup it joins its title under "positionLabel". The branches exclude each other, so
            // one build holds only one of the two.
            list.add ({ w.positionLabel, w.discPositionLabel }, "discPositionLabel", Side::below);
            list.add (w.discPositionDiameterLabel, "discPositionDiameterLabel", Side::below);
            list.add (w.discDurationDiameterLabel, "discDurationDiameterLabel", Side::below);
            list.add (w.discDurationLabel, "discDurationLabel", Side::below);
            list.add (w.discTimeSetup, "discTimeSetup", Side::below);
        }
        else
        {
            list.add (w.discTimeConfirm, "discTimeConfirm", Side::below);
            // Title, value and set button form one area, so the same help shows over any of the
            // three.
            list.add ({ w.discStartTitle, w.discStartValue, w.setStartButton }, "discStart", Side::below);
            list.add ({ w.discEndTitle, w.discEndValue, w.setEndButton }, "discEnd", Side::below);
            list.add ({ w.positionTitle, w.positionLabel }, "positionLabel", Side::below);
        }
    }
    else
    {
        // Without host sync the setup flag has no influence. The diameter label below is repeated
        // from the normal host sync set because it has an area in both.
        list.add ({ w.fixedPositionLabel, w.fixedPositionSlider }, "fixedPositionSlider", Side::below);
        list.add (w.discPositionDiameterLabel, "discPositionDiameterLabel", Side::below);
    }

    // From here on no flag is consulted, so a control that is merely dimmed keeps its help.
    list.add (w.preprocessorActiveButton, "preprocessorActiveButton", Side::above);
    list.add (w.ellipticalHPFActiveButton, "ellipticalHPFActiveButton", Side::above);
    list.add (w.ellipticalHPFreqSlider, "ellipticalHPFreqSlider", Side::left);
    list.add (w.ellipticalSlopeCombo, "ellipticalSlopeCombo", Side::left);
    list.add (w.excursionHPFActiveButton, "excursionHPFActiveButton", Side::above);
    list.add (w.excursionHPFreqSlider, "excursionHPFreqSlider", Side::left);
    list.add (w.excursionSlopeCombo, "excursionSlopeCombo", Side::left);
    list.add (w.velocityLPFActiveButton, "velocityLPFActiveButton", Side::above);
    list.add (w.velocityLPFreqSlider, "velocityLPFreqSlider", Side::left);
    list.add (w.velocitySlopeCombo, "velocitySlopeCombo", Side::left);
    list.add (w.latheActiveButton, "latheActiveButton", Side::below);
    // The key differs from the widget's name: the legend's bounds supply the area for the graph's
    // help.
    list.add (w.sineToGeometryLegend, "sineToGeometryGraph", Side::below);
    list.add (w.latheModelButton, "latheModelButton", Side::below);
    list.add (w.inputTrimSlider, "inputTrimSlider", Side::above);
    list.add (w.latheGainSlider, "latheGainSlider", Side::right);
    list.add (w.latheStereoSlider, "latheStereoSlider", Side::right);
    list.add (w.latheStereoMeter, "latheStereoMeter", Side::right);
    list.add (w.latheMeterPitch, "latheMeterPitch", Side::right);
    list.add (w.latheMeterWidth, "latheMeterWidth", Side::right);
    list.add (w.latheMeterVelocity, "latheMeterVelocity", Side::right);
    list.add ({ w.outputOverLED, w.outputOverTitle }, "outputOverLED", Side::above);
    list.add (w.latheMeterBoxTemp, "latheMeterBoxTemp", Side::above);
    list.add (w.latheMeterBoxCurrentL, "latheMeterBoxCurrentL", Side::above);
    list.add (w.latheMeterBoxCurrentR, "latheMeterBoxCurrentR", Side::above);
    list.add (w.latheMeterBoxTHD, "latheMeterBoxTHD", Side::above);
    list.add (w.latheMeterBoxSNR, "latheMeterBoxSNR", Side::above);
    // One rectangle spans the scale, the meter and both boxes, so the space between these parts
    // gives the meter's help as well.
    list.add ({ w.latheOutputScale, w.latheOutputMeter, w.vuCutBox, w.ppmCutBox }, "latheOutputMeter", Side::right);
    list.add (w.pickupDeltaButton, "pickupDeltaButton", Side::right);
    list.add (w.defectsActiveButton, "defectsActiveButton", Side::right);
    list.add (w.defectsEditButton, "defectsEditButton", Side::right);
    list.add (w.monitorAButton, "monitorAButton", Side::right);
    list.add (w.monitorBButton, "monitorBButton", Side::right);
    list.add (w.monitorCButton, "monitorCButton", Side::right);
    list.add (w.monitorDButton, "monitorDButton", Side::right);
    list.add (w.monitorEButton, "monitorEButton", Side::right);
    list.add (w.resetButton, "resetButton", Side::above);
    // Kept at the end so that any control lying over the turntable is found before it.
    list.add (w.turntable, "turntable", Side::above);

    return list.regions;
}

// Only adds: areas already in the overlay are not removed here, and the new ones follow them in
// the same order as in the list.
void LatheHelpRegions::addTo (DynamicHelpOverlay& overlay, const Widgets& widgets, const State& state)
{
    for (const auto& region : build (widgets, state))
        overlay.addRegion (region.area, region.key, region.side);
}
