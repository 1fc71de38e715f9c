#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Where every child of the inspection page lies, at a UI scale and page width, in the page's
    coordinates (the statistics rows in their area's).

    A design length n becomes (int) (n x scale + 0.5) pixels, term by term. The microscope's
    column of controls stacks from the microscope's top; in groove mode the light and mesh
    controls sit above the heat-map controls, which in disc mode move up in their place.
*/
struct InspectionLayout
{
    using Bounds = juce::Rectangle<int>;

    static InspectionLayout compute (float scale, int pageWidth, bool grooveMode);

    Bounds microscope;
    Bounds markerLabel, markerCombo;
    Bounds magnificationLabel;
    std::array<Bounds, 3> viewZoomButtons; // whole disc, "III", "I"
    Bounds viewZoomSlider;
    Bounds zoomModeButton, dollyModeButton;
    Bounds camAngleLabel;
    std::array<Bounds, 3> viewAngleButtons; // 10, 15, 90 degrees
    Bounds camAngleSlider;
    Bounds lightLabel, lightIllustration, lightAngleSlider;
    Bounds wireframeButton;
    Bounds meshQualityLabel, meshQualityCombo;
    Bounds heatMapLabel;
    std::array<Bounds, 4> heatMapButtons; // excursion, width, velocity, land
    Bounds legendBox;
    Bounds titleLabel, coarseModelRefreshButton, microscopeCloseButton;
    std::array<Bounds, 2> discSideButtons;
    Bounds discSideLabel;
    Bounds infoArea;
    std::array<Bounds, 6> statsRows; // inside infoArea
    Bounds projectNameEditor, projectReportButton, reportExportButton;
    Bounds cutterIllustration;
    Bounds flySpeedIcon, flySpeedSlider;
    Bounds positionCaption, positionValueLabel, positionEndLabel;
    Bounds jumpToStartButton, jumpToEndButton;
    Bounds revolutionCaption, revolutionValueLabel, revolutionEndLabel;
    Bounds jumpToPrevGrooveButton, jumpToNextGrooveButton;
    Bounds dawSyncLabel;
    Bounds readButton, writeButton; // each mode's pair in the same place
    Bounds waveformZoomSlider;
    Bounds waveform, waveformRulers, playheadOverlay, waveformScrollBar;

    // The rulers' lanes line up with the waveform and leave room below for the time labels.
    int rulersLeftInset = 0, rulersBottomSpace = 0, rulersGap = 0;
};
