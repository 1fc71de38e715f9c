/*
 * Computes the bounds of the inspection page's controls from the scale, the page width and the
 * mode, without touching a component. Positions build on one another: the microscope places the
 * column to its right, the info area places the project row, and the waveform places its rulers,
 * overlay and scroll bar. Moving one item therefore shifts those derived from it. Design sizes
 * pass through r, while pageWidth is already in final pixels and serves to anchor items to the
 * right edge.
 */
#include "InspectionLayout.h"

#include <algorithm>

InspectionLayout InspectionLayout::compute (float scale, int pageWidth, bool grooveMode)
{
    // Rounds to the nearest pixel for the non-negative sizes used here: r (7) at scale 1.5 is 11.
    // Each term is rounded by itself, so sums can differ from the rounded total: at 1.25, r (2) +
    // r (2) is 6 but r (4) is 5.
    const auto r = [scale] (int n)
    { return (int) ((float) n * scale + 0.5f); };

    InspectionLayout l;
    const auto w = pageWidth;

    // The microscope and its column of controls.
    l.microscope = { r (7), r (6), r (548), r (479) };

    const auto x = l.microscope.getRight() + r (12);
    const auto column = r (92);
    const auto step = r (27);
    // Buttons are 32 wide at a pitch of 30, so neighbours overlap by 2. Three of them span 30 + 30
    // + 32 = 92, exactly the column's width at scale 1.
    const auto iconRow = [&] (std::array<Bounds, 3>& buttons, int y)
    {
        for (size_t i = 0; i < buttons.size(); ++i)
            buttons[i] = { x + (int) i * r (30), y, r (32), r (30) };
    };

    // From here each y builds on the one before. At scale 1, y0 is 2, y3 is 85, y6 is 179 and y9
    // is 261.
    const auto y0 = l.microscope.getY() - r (4);
    l.markerLabel = { x, y0, column, step };
    const auto y1 = y0 + step;
    l.markerCombo = { x, y1, column, r (24) };
    const auto y2 = y1 + step + r (2);
    l.magnificationLabel = { x, y2, column, step };
    const auto y3 = y2 + step;
    iconRow (l.viewZoomButtons, y3);
    const auto y4 = y3 + r (30);
    l.viewZoomSlider = { x, y4, column, r (20) };
    const auto y5 = y4 + r (6) + r (20);
    l.zoomModeButton = { x, y5, column / 2, r (32) };
    l.dollyModeButton = { x + column / 2, y5, column / 2, r (32) };
    const auto y6 = y5 + r (6) + r (32);
    l.camAngleLabel = { x, y6, column, step };
    const auto y7 = y6 + step - r (2);
    iconRow (l.viewAngleButtons, y7);
    const auto y8 = y7 + r (30);
    l.camAngleSlider = { x, y8, column, r (20) };
    auto y9 = y8 + step;

    // Only groove mode places these controls; otherwise they keep the bounds of a newly made
    // layout. The block moves y9 down, at scale 1 from 261 to 472, and the heat map controls below
    // follow.
    if (grooveMode)
    {
        l.lightLabel = { x, y9, r (50), r (34) };
        l.lightIllustration = { x, y9 + step, column, r (55) };
        const auto y10 = y9 + step + r (60);
        l.lightAngleSlider = { x, y10, column, r (23) };
        const auto y11 = y10 + step + r (2);
        l.wireframeButton = { x, y11, column, r (34) };
        const auto y12 = y11 + step + r (2);
        l.meshQualityLabel = { x, y12, r (90), r (34) };
        const auto y13 = y12 + step + r (2);
        l.meshQualityCombo = { x + r (2), y13, column, r (23) };
        y9 = y13 + step + r (10);
    }

    l.heatMapLabel = { x, y9, r (90), r (34) };

    // The i + 1 leaves the first row to the label, so at scale 1 the first button is 29 below it.
    for (size_t i = 0; i < l.heatMapButtons.size(); ++i)
        l.heatMapButtons[i] = { x, y9 + (int) (i + 1) * (step + r (2)), column, r (34) };

    // The legend hangs under the last heat map button and follows if the array's size changes.
    const auto& land = l.heatMapButtons.back();
    l.legendBox = { land.getX(), land.getBottom() + r (4), land.getWidth() - r (4), r (90) };

    // The title bar and the statistics.
    l.titleLabel = { r (686), r (10), r (160), step };
    l.coarseModelRefreshButton = { r (790), r (10), r (30), r (34) };
    l.microscopeCloseButton = { w - r (120), r (10), r (110), r (34) };

    const auto sideY = r (10) + step + r (16);

    for (size_t i = 0; i < l.discSideButtons.size(); ++i)
        l.discSideButtons[i] = { r (780) + (int) i * r (27), sideY, r (28), r (48) };

    l.discSideLabel = { r (686), sideY + r (8), r (160), step };
    // At scale 1 the area starts at 73 in groove mode and at 121 otherwise. The project row below
    // moves with it, while the cutter illustration and fly speed controls stay at fixed heights.
    l.infoArea = grooveMode ? Bounds { r (686), sideY + r (20), r (404), r (160) }
                            : Bounds { r (686), sideY + r (42) + r (26), r (404), r (160) };

    // Rows are relative to the info area's own corner, not to the page. The first is set apart by
    // an extra gap: at scale 1 the rows start at 0, 28, 52 and so on.
    l.statsRows[0] = { 0, 0, l.infoArea.getWidth(), r (24) };

    for (size_t i = 1; i < l.statsRows.size(); ++i)
        l.statsRows[i] = { 0, r (24) + r (4) + (int) (i - 1) * r (24), l.infoArea.getWidth(), r (24) };

    l.projectNameEditor = { r (686), l.infoArea.getBottom() + r (14), r (270), r (24) };
    l.projectReportButton = { w - r (138), l.infoArea.getBottom() + r (10), r (100), r (34) };
    l.reportExportButton = { l.projectReportButton.getRight(), l.projectReportButton.getY(), r (28), r (34) };
    l.cutterIllustration = { r (690), r (242), r (382), r (216) };
    l.flySpeedIcon = { l.infoArea.getX(), r (466), r (22), r (18) };
    l.flySpeedSlider = { l.flySpeedIcon.getRight(), r (466), r (120), r (18) };

    // The row under the microscope: position, revolution, host sync.
    const auto bottom = r (494);
    const auto textAt = [&] (int left, int width)
    { return Bounds { left, bottom, width, step }; };
    const auto iconAt = [&] (int left)
    { return Bounds { left, bottom, r (30), r (32) }; };

    // Runs left to right, each item starting from the previous one's edge, so a changed width
    // moves everything after it up to the write button.
    l.positionCaption = textAt (r (4), r (38));
    l.positionValueLabel = textAt (l.positionCaption.getRight(), r (62));
    l.positionEndLabel = textAt (l.positionValueLabel.getRight(), r (100));
    l.jumpToStartButton = iconAt (l.positionEndLabel.getRight());
    l.jumpToEndButton = iconAt (l.jumpToStartButton.getX() + r (28));
    l.revolutionCaption = textAt (l.jumpToEndButton.getRight() + r (100), r (34));
    l.revolutionValueLabel = textAt (l.revolutionCaption.getRight(), r (40));
    l.revolutionEndLabel = textAt (l.revolutionValueLabel.getRight(), r (58));
    l.jumpToPrevGrooveButton = iconAt (l.revolutionEndLabel.getRight());
    l.jumpToNextGrooveButton = iconAt (l.jumpToPrevGrooveButton.getX() + r (28));
    l.dawSyncLabel = textAt (l.jumpToNextGrooveButton.getRight() + r (115), r (128));
    l.readButton = { l.dawSyncLabel.getRight() + r (2), bottom, r (50), r (32) };
    // The pair overlaps by about a pixel, so that it reads as one control.
    l.writeButton = { l.readButton.getRight() - (int) (2.0f * scale - 0.5f), bottom, r (50), r (32) };
    // Anchored to the page's right edge, so it doesn't move with the chain before it.
    l.waveformZoomSlider = { w - r (126), bottom + r (3), r (120), r (18) };

    // The waveform with its rulers under it and the play-head overlay over it.
    l.waveform = { r (6), r (525), std::max (0, w - r (12)), r (105) };
    l.waveformRulers = l.waveform.withHeight (l.waveform.getHeight() + r (17));
    l.rulersLeftInset = 0;
    l.rulersBottomSpace = r (16);
    l.rulersGap = r (3);
    // Reaches past the waveform at both ends: at scale 1 the waveform spans 525 to 630 and the
    // overlay 524 to 633.
    l.playheadOverlay = { l.waveform.getX(), l.waveform.getY() + r (1) - r (2), l.waveform.getWidth(), l.waveform.getHeight() + 2 * r (2) };
    l.waveformScrollBar = { r (6), l.waveformRulers.getBottom() + r (3), l.waveform.getWidth(), r (10) };
    return l;
}
