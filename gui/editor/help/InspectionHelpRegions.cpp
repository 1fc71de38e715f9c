/*
 * Builds the hover-help regions for the inspection page and hands them to an overlay. Groove mode
 * and the other mode each add their own widgets first, then both share the zoom, angle, jump and
 * playhead controls. The result is a snapshot of mode, bounds and visible side buttons, so it has
 * to be built again when one of these changes.
 */
#include "gui/editor/help/InspectionHelpRegions.h"

#include "gui/editor/help/HelpRegionList.h"
#include "gui/shell/overlays/DynamicHelpOverlay.h"

juce::Array<HelpRegion> InspectionHelpRegions::build (const juce::Component& editor, const InspectionPage& page)
{
    using Side = HelpRegion::Side;
    // Widget bounds are already in pixels, and the scale matters only to scaled() and panelArea(),
    // neither of which is used here, so 1 will do.
    HelpRegionList list (&editor, 1.0f);
    const auto& view = page.getMicroscope();

    if (page.isGrooveMode())
    {
        list.add (&page.wireframeButton, "wireframeButton", Side::left);
        list.add (&page.meshQualityCombo, "meshQualityCombo", Side::left);
        list.add (&page.lightAngleSlider, "lightAngleSlider", Side::left);
        list.add (&page.lightIllustration, "lightIllustration", Side::left);
        list.add (&page.cutterIllustration, "cutterIllustration", Side::below);
        // The waveform, the info area and the view exist in both modes but get a different key in
        // each, so their help text can follow the mode.
        list.add (&page.waveform, "waveformGroove", Side::below);
        list.add (&page.infoArea, "microscopeInfoArea", Side::below);
        list.add (&view, "microscopeView", Side::left);
    }
    else
    {
        list.add (&page.coarseModelRefreshButton, "coarseModelRefreshButton", Side::below);
        list.add (&page.excursionButton, "excursionButton", Side::left);
        list.add (&page.widthButton, "widthButton", Side::left);
        list.add (&page.velocityButton, "velocityButton", Side::left);
        list.add (&page.landButton, "landButton", Side::left);
        list.add (&page.waveform, "waveformCoarse", Side::below);
        list.add (&page.infoArea, "discStatsInfoArea", Side::below);
        list.add (&view, "discStatsView", Side::left);

        // The editor hides the indicators of sides that do not exist.
        const auto& sides = page.discSideButtons;
        // A hidden button keeps its bounds, so it is passed as null to stay out of the combined
        // area. With one side showing, the region is just that button; with two, it is the
        // rectangle around both.
        const auto showingSides = list.areaOf ({ sides[0].isShowing() ? &sides[0] : nullptr, sides[1].isShowing() ? &sides[1] : nullptr });
        // With no side showing, the key is still added, with an empty area at the page's top left
        // corner.
        list.add (showingSides.isEmpty() ? list.originOf (page) : showingSides, "discSideButton", Side::below);
    }

    // From here on the regions apply to both modes. They use the widgets' bounds without asking
    // whether they are showing.
    list.add (&page.waveformZoomSlider, "waveformZoomSlider", Side::above);
    list.add (&page.markerCombo, "markerCombo", Side::left);
    list.add (&page.viewZoomAButton, "viewZoomAButton", Side::above);
    list.add (&page.viewZoomBButton, "viewZoomBButton", Side::above);
    list.add (&page.viewZoomCButton, "viewZoomCButton", Side::above);
    list.add (&page.viewAngleAButton, "viewAngleAButton", Side::above);
    list.add (&page.viewAngleBButton, "viewAngleBButton", Side::above);
    list.add (&page.viewAngleCButton, "viewAngleCButton", Side::above);
    list.add (&page.viewZoomSlider, "viewZoomSlider", Side::left);
    list.add (&page.jumpToPrevGrooveButton, "jumpToPrevGrooveButton", Side::above);
    list.add (&page.jumpToNextGrooveButton, "jumpToNextGrooveButton", Side::above);
    list.add (&page.jumpToStartButton, "jumpToStartButton", Side::above);
    list.add (&page.jumpToEndButton, "jumpToEndButton", Side::above);
    list.add (&page.playheadReadCoarseButton, "playheadReadCoarseButton", Side::above);
    list.add (&page.playheadWriteCoarseButton, "playheadWriteCoarseButton", Side::above);
    list.add (&page.playheadReadGrooveButton, "playheadReadGrooveButton", Side::above);
    list.add (&page.playheadWriteGrooveButton, "playheadWriteGrooveButton", Side::above);
    list.add (&page.camAngleSlider, "camAngleSlider", Side::left);
    list.add (&page.microscopeCloseButton, "microscopeCloseButton", Side::below);

    return list.regions;
}

void InspectionHelpRegions::addTo (DynamicHelpOverlay& overlay, const juce::Component& editor, const InspectionPage& page)
{
    // The loop keeps the returned array alive until it ends. Regions are only added here, so any
    // the overlay already holds are not cleared by this call.
    for (const auto& region : build (editor, page))
        overlay.addRegion (region.area, region.key, region.side);
}
