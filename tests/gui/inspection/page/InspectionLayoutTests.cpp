/*
 * Checks the rectangles and spacings that InspectionLayout::compute returns for a scale, a page
 * width and a flag that is true for groove mode and false for disc mode. Scale one is compared
 * with a table of exact pixels, while disc mode and the larger scales are mostly judged by how
 * parts lie relative to one another. Scale and width are separate arguments, so pageWidth supplies
 * the width that belongs to a scale.
 */
#include <gtest/gtest.h>

#include "gui/inspection/page/InspectionLayout.h"

namespace
{
using Bounds = juce::Rectangle<int>;

/** The page's width at each scale: the editor's, below the toolbar. */
int pageWidth (float scale) { return scale == 1.0f ? 1096 : (scale == 1.25f ? 1370 : 1644); }
} // namespace

TEST (InspectionLayout, MicroscopeAtTheThreeScales)
{
    struct Case
    {
        float scale;
        Bounds microscope;
    };

    // The expected rectangles are the scale-one values multiplied and rounded to whole pixels: at
    // 1.25 the height 479 gives 598.75 and so 599, and at 1.5 the left edge 7 gives 10.5 and so
    // 11.
    for (const auto& c : { Case { 1.0f, { 7, 6, 548, 479 } }, Case { 1.25f, { 9, 8, 685, 599 } }, Case { 1.5f, { 11, 9, 822, 719 } } })
    {
        SCOPED_TRACE (c.scale);
        EXPECT_EQ (InspectionLayout::compute (c.scale, pageWidth (c.scale), true).microscope, c.microscope);
        EXPECT_EQ (InspectionLayout::compute (c.scale, pageWidth (c.scale), false).microscope, c.microscope);
    }
}

TEST (InspectionLayout, ChildrenAtScaleOneInGrooveMode)
{
    const auto l = InspectionLayout::compute (1.0f, 1096, true);

    struct Case
    {
        const char* child;
        Bounds actual, expected;
    };

    // statsRow 2 starts at 0, 52 although infoArea starts at 686, 73, so the rows are not in page
    // coordinates as infoArea is. The waveform runs from 6 to 1090, which leaves 6 pixels on
    // either side of the 1096 wide page.
    const Case cases[] = {
        { "markerLabel", l.markerLabel, { 567, 2, 92, 27 } },
        { "viewZoomCButton", l.viewZoomButtons[2], { 627, 85, 32, 30 } },
        { "zoomModeButton", l.zoomModeButton, { 567, 141, 46, 32 } },
        { "dollyModeButton", l.dollyModeButton, { 613, 141, 46, 32 } },
        { "viewAngleAButton", l.viewAngleButtons[0], { 567, 204, 32, 30 } },
        { "camAngleSlider", l.camAngleSlider, { 567, 234, 92, 20 } },
        { "lightIllustration", l.lightIllustration, { 567, 288, 92, 55 } },
        { "lightAngleSlider", l.lightAngleSlider, { 567, 348, 92, 23 } },
        { "meshQualityCombo", l.meshQualityCombo, { 569, 435, 92, 23 } },
        { "heatMapLabel", l.heatMapLabel, { 567, 472, 90, 34 } },
        { "titleLabel", l.titleLabel, { 686, 10, 160, 27 } },
        { "microscopeCloseButton", l.microscopeCloseButton, { 976, 10, 110, 34 } },
        { "discSideButton B", l.discSideButtons[1], { 807, 53, 28, 48 } },
        { "infoArea", l.infoArea, { 686, 73, 404, 160 } },
        { "statsRow 2", l.statsRows[2], { 0, 52, 404, 24 } },
        { "projectReportButton", l.projectReportButton, { 958, 243, 100, 34 } },
        { "reportExportButton", l.reportExportButton, { 1058, 243, 28, 34 } },
        { "flySpeedSlider", l.flySpeedSlider, { 708, 466, 120, 18 } },
        { "jumpToEndButton", l.jumpToEndButton, { 232, 494, 30, 32 } },
        { "revolutionEndLabel", l.revolutionEndLabel, { 436, 494, 58, 27 } },
        { "jumpToNextGrooveButton", l.jumpToNextGrooveButton, { 522, 494, 30, 32 } },
        { "dawSyncLabel", l.dawSyncLabel, { 667, 494, 128, 27 } },
        { "read", l.readButton, { 797, 494, 50, 32 } },
        { "write", l.writeButton, { 846, 494, 50, 32 } },
        { "waveformZoomSlider", l.waveformZoomSlider, { 970, 497, 120, 18 } },
        { "waveform", l.waveform, { 6, 525, 1084, 105 } },
        { "waveformRulers", l.waveformRulers, { 6, 525, 1084, 122 } },
        { "playheadOverlay", l.playheadOverlay, { 6, 524, 1084, 109 } },
        { "waveformScrollBar", l.waveformScrollBar, { 6, 650, 1084, 10 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected) << c.child;

    EXPECT_EQ (l.rulersBottomSpace, 16);
    EXPECT_EQ (l.rulersGap, 3);
}

TEST (InspectionLayout, DiscModeMovesTheHeatMapUpAndTheStatisticsDown)
{
    // Both layouts share scale and width, so a difference comes from the mode alone. The table,
    // for one, starts 63 + 39 - 30 = 72 pixels lower in disc mode.
    const auto groove = InspectionLayout::compute (1.5f, 1644, true);
    const auto disc = InspectionLayout::compute (1.5f, 1644, false);

    // The heat map takes the light and mesh controls' place, right under the camera angle.
    EXPECT_EQ (disc.heatMapLabel.getY(), disc.camAngleSlider.getY() + 41);
    EXPECT_EQ (disc.heatMapButtons[0].getY(), disc.heatMapLabel.getY() + 41 + 3);
    // The legend hangs from the fourth button, so it moves with the heat map.
    EXPECT_EQ (disc.legendBox, (Bounds { 851, disc.heatMapButtons[3].getBottom() + 6, 132, 135 }));
    EXPECT_GT (groove.heatMapLabel.getY(), groove.meshQualityCombo.getBottom());

    // Below the side buttons in disc mode; the project row follows the table.
    EXPECT_EQ (disc.infoArea.getY(), groove.infoArea.getY() + 63 + 39 - 30);
    EXPECT_EQ (disc.projectNameEditor.getY(), disc.infoArea.getBottom() + 21);

    // Everything else stays.
    EXPECT_EQ (disc.waveform, groove.waveform);
    EXPECT_EQ (disc.readButton, groove.readButton);
}

TEST (InspectionLayout, WriteOverlapsReadByAboutAPixelAtEveryScale)
{
    for (const auto scale : { 1.0f, 1.25f, 1.5f })
    {
        const auto l = InspectionLayout::compute (scale, pageWidth (scale), true);
        // At scale one the read button ends at 797 + 50 = 847 and the write button starts at 846,
        // an overlap of 1. A gap between them would make this negative and fail.
        const auto overlap = l.readButton.getRight() - l.writeButton.getX();
        EXPECT_GE (overlap, 1) << scale;
        EXPECT_LE (overlap, 2) << scale;
        EXPECT_EQ (l.writeButton.getY(), l.readButton.getY());
    }
}

TEST (InspectionLayout, ANarrowPageGivesNoNegativeSizes)
{
    // The waveform is 12 pixels narrower than the page, 1084 of 1096, so a width of 4 would give
    // -8 without a lower bound.
    const auto l = InspectionLayout::compute (1.0f, 4, true);
    EXPECT_EQ (l.waveform.getWidth(), 0);
    EXPECT_EQ (l.playheadOverlay.getWidth(), 0);
    EXPECT_EQ (l.waveformScrollBar.getWidth(), 0);
}
