/*
 * Checks the editor's geometry at the three UI scales against tables of literal pixel values. The
 * first test drives one open editor through 18 layouts (three scales, setup mode off and on, zero
 * to two sides) and compares bounds after a forced layout pass. The second closes and reopens the
 * editor once per stored setting, then checks that the scale reaches the window size, the looks,
 * the children and the sliders' text boxes, and that it is written back. One index picks the scale
 * in the first test's tables, so their entries must keep the order 1.0, 1.25, 1.5.
 */
#include "EditorRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Bounds = std::array<juce::Rectangle<int>, 3>; // at 1.0, 1.25 and 1.5

// Entry i belongs to element i of a Bounds and of the other three-element arrays below. A new step
// needs a new entry in each of them and a higher loop limit.
constexpr float scales[] = { 1.0f, 1.25f, 1.5f };

// Adds nothing to its base; deriving gives these tests their own suite name. GoogleTest builds a
// fresh fixture per test, so the scale and fields changed in one test do not carry over in the
// fixture to the next.
class EditorLayout : public OpenEditorTest
{
};
} // namespace

// Every bound at the three scales, with no, one and two sides and the setup mode off and on.
TEST_F (EditorLayout, EveryWidgetTakesItsBoundsAtEachScaleSideCountAndSetupMode)
{
    // One row of the table: a widget and the rectangle it must have at each of the three scales.
    struct Place
    {
        // A reference, because JUCE components cannot be copied and because the setup rows are
        // matched to these rows by the widget's address.
        juce::Component& widget;
        // Relative to the widget's parent, as getBounds() reports them. Small coordinates such as
        // 2, 0 therefore need not lie at the editor's top left corner.
        Bounds bounds;
    };

    // The values are written out per scale because multiplying the first rectangle does not always
    // give the others. The x of resetButton is 787, and 787 * 1.25 = 983.75, yet 983 is expected;
    // simpleConfigPanel and defectsPanel both start at 651 but at 811 and 812 on the middle scale.
    // Rows may share a rectangle, as fixedPositionLabel, discPositionLabel and discStartValue do.
    // The rows hold for setup mode off; six of them get another x when it is on.
    const Place fixed[] = {
        { e.resetButton, { { { 787, 3, 48, 21 }, { 983, 4, 60, 26 }, { 1181, 5, 72, 32 } } } },
        { e.qualityButton, { { { 845, 3, 80, 21 }, { 1056, 4, 100, 26 }, { 1268, 5, 120, 32 } } } },
        { e.metricImperialButton, { { { 926, 3, 80, 21 }, { 1157, 4, 100, 26 }, { 1390, 5, 120, 32 } } } },
        { e.discCapacityTitle, { { { 558, 8, 110, 29 }, { 698, 10, 138, 36 }, { 837, 12, 165, 44 } } } },
        { e.discCapacityValueLabel, { { { 558, 28, 110, 29 }, { 698, 35, 138, 36 }, { 837, 42, 165, 44 } } } },
        { e.remainingBandLabel, { { { 558, 47, 110, 29 }, { 698, 59, 138, 36 }, { 837, 71, 165, 44 } } } },
        { e.discConsumptionTitle, { { { 660, 8, 90, 29 }, { 825, 10, 113, 36 }, { 990, 12, 135, 44 } } } },
        { e.discConsumptionLabel, { { { 660, 28, 90, 29 }, { 825, 35, 113, 36 }, { 990, 42, 135, 44 } } } },
        { e.microscopeButton, { { { 803, 14, 152, 48 }, { 1004, 18, 190, 60 }, { 1204, 21, 228, 72 } } } },
        { e.coarseModelButton, { { { 955, 14, 128, 48 }, { 1194, 18, 160, 60 }, { 1432, 21, 192, 72 } } } },
        { e.modelProgressBar, { { { 959, 62, 120, 2 }, { 1199, 78, 150, 3 }, { 1438, 93, 180, 3 } } } },
        { e.turntable, { { { 586, 90, 449, 101 }, { 733, 113, 561, 126 }, { 879, 135, 674, 152 } } } },
        { e.playheadTitle, { { { 18, 79, 140, 29 }, { 23, 99, 175, 36 }, { 27, 119, 210, 44 } } } },
        { e.dawSyncButton, { { { 112, 79, 50, 34 }, { 140, 99, 63, 43 }, { 168, 119, 75, 51 } } } },
        { e.manualSyncButton, { { { 161, 79, 60, 34 }, { 201, 99, 75, 43 }, { 242, 119, 90, 51 } } } },
        { e.discTypeTitle, { { { 324, 79, 104, 29 }, { 405, 99, 130, 36 }, { 486, 119, 156, 44 } } } },
        { e.discDiameterCombo, { { { 412, 79, 46, 29 }, { 516, 99, 58, 36 }, { 618, 119, 69, 44 } } } },
        { e.discRPMCombo, { { { 460, 79, 64, 29 }, { 576, 99, 80, 36 }, { 690, 119, 96, 44 } } } },
        { e.playheadProgressBar, { { { 18, 124, 510, 14 }, { 23, 155, 638, 18 }, { 27, 187, 765, 21 } } } },
        { e.playheadTooltipOverlay, { { { 8, 48, 530, 78 }, { 10, 60, 663, 98 }, { 12, 73, 795, 117 } } } },
        { e.fixedPositionSlider, { { { 14, 121, 518, 20 }, { 18, 151, 648, 26 }, { 21, 182, 777, 31 } } } },
        { e.fixedPositionLabel, { { { 14, 140, 100, 29 }, { 18, 175, 125, 36 }, { 21, 211, 150, 44 } } } },
        { e.discPositionLabel, { { { 14, 140, 100, 29 }, { 18, 175, 125, 36 }, { 21, 211, 150, 44 } } } },
        { e.discStartValue, { { { 14, 140, 100, 29 }, { 18, 175, 125, 36 }, { 21, 211, 150, 44 } } } },
        { e.discPositionDiameterLabel, { { { 18, 160, 120, 29 }, { 23, 200, 150, 36 }, { 27, 241, 180, 44 } } } },
        { e.discStartTitle, { { { 18, 160, 100, 29 }, { 23, 200, 125, 36 }, { 27, 241, 150, 44 } } } },
        { e.setStartButton, { { { 110, 144, 50, 26 }, { 138, 180, 63, 33 }, { 165, 217, 75, 39 } } } },
        { e.positionLabel, { { { 210, 140, 100, 29 }, { 263, 175, 125, 36 }, { 315, 211, 150, 44 } } } },
        { e.positionTitle, { { { 210, 160, 100, 29 }, { 263, 200, 125, 36 }, { 315, 241, 150, 44 } } } },
        { e.editMarkerButton, { { { 170, 144, 130, 26 }, { 213, 180, 163, 33 }, { 255, 217, 195, 39 } } } },
        { e.addMarkerButton, { { { 298, 144, 28, 26 }, { 373, 180, 35, 33 }, { 447, 217, 42, 39 } } } },
        { e.markerCountdownLabel, { { { 170, 164, 156, 26 }, { 213, 205, 195, 33 }, { 255, 247, 234, 39 } } } },
        { e.setEndButton, { { { 344, 144, 50, 26 }, { 430, 180, 63, 33 }, { 516, 217, 75, 39 } } } },
        { e.discTimeConfirm, { { { 344, 166, 50, 26 }, { 430, 208, 63, 33 }, { 516, 250, 75, 39 } } } },
        { e.discEndValue, { { { 382, 140, 100, 29 }, { 478, 175, 125, 36 }, { 573, 211, 150, 44 } } } },
        { e.discDurationLabel, { { { 382, 140, 100, 29 }, { 478, 175, 125, 36 }, { 573, 211, 150, 44 } } } },
        { e.discEndTitle, { { { 378, 160, 100, 29 }, { 473, 200, 125, 36 }, { 567, 241, 150, 44 } } } },
        { e.discDurationDiameterLabel, { { { 408, 160, 120, 29 }, { 511, 200, 150, 36 }, { 612, 241, 180, 44 } } } },
        { e.discTimeSetup, { { { 482, 144, 50, 26 }, { 603, 180, 63, 33 }, { 723, 217, 75, 39 } } } },
        { e.preprocessorActiveButton, { { { 15, 218, 458, 34 }, { 19, 273, 573, 43 }, { 23, 327, 688, 51 } } } },
        { e.excursionHPFActiveButton, { { { 15, 262, 148, 34 }, { 19, 328, 185, 43 }, { 23, 393, 222, 51 } } } },
        { e.excursionHPFreqSlider, { { { 37, 301, 98, 98 }, { 47, 378, 123, 123 }, { 56, 452, 147, 147 } } } },
        { e.excursionSlopeCombo, { { { 45, 397, 82, 25 }, { 57, 498, 103, 31 }, { 68, 596, 123, 38 } } } },
        { e.ellipticalHPFActiveButton, { { { 170, 262, 148, 34 }, { 213, 328, 185, 43 }, { 256, 393, 222, 51 } } } },
        { e.ellipticalHPFreqSlider, { { { 192, 301, 98, 98 }, { 241, 378, 123, 123 }, { 289, 452, 147, 147 } } } },
        { e.ellipticalSlopeCombo, { { { 200, 397, 82, 25 }, { 251, 498, 103, 31 }, { 301, 596, 123, 38 } } } },
        { e.velocityLPFActiveButton, { { { 325, 262, 148, 34 }, { 407, 328, 185, 43 }, { 489, 393, 222, 51 } } } },
        { e.velocityLPFreqSlider, { { { 347, 301, 98, 98 }, { 435, 378, 123, 123 }, { 522, 452, 147, 147 } } } },
        { e.velocitySlopeCombo, { { { 355, 397, 82, 25 }, { 445, 498, 103, 31 }, { 534, 596, 123, 38 } } } },
        { e.sineToGeometryGraph, { { { 11, 464, 457, 196 }, { 14, 580, 572, 245 }, { 17, 696, 687, 294 } } } },
        { e.sineToGeometryLegend, { { { 11, 430, 477, 230 }, { 14, 538, 597, 288 }, { 17, 645, 717, 345 } } } },
        { e.inputTrimTitle, { { { 501, 221, 40, 25 }, { 626, 276, 50, 31 }, { 752, 332, 60, 38 } } } },
        { e.inputTrimSlider, { { { 525, 222, 54, 25 }, { 656, 277, 68, 31 }, { 788, 334, 81, 38 } } } },
        { e.outputOverLED, { { { 577, 222, 26, 26 }, { 721, 277, 33, 33 }, { 866, 334, 39, 39 } } } },
        { e.discCutTitle, { { { 496, 277, 110, 27 }, { 620, 346, 138, 34 }, { 744, 416, 165, 41 } } } },
        { e.latheGainSlider, { { { 496, 308, 110, 110 }, { 620, 385, 138, 138 }, { 744, 463, 165, 165 } } } },
        { e.latheStereoSlider, { { { 505, 434, 92, 92 }, { 631, 543, 115, 115 }, { 758, 652, 138, 138 } } } },
        { e.latheStereoMeter, { { { 494, 534, 116, 50 }, { 617, 668, 146, 63 }, { 741, 802, 174, 75 } } } },
        { e.previewBufferLabel, { { { 503, 616, 100, 40 }, { 629, 770, 125, 50 }, { 755, 924, 150, 60 } } } },
        { e.latheActiveButton, { { { 629, 218, 332, 34 }, { 786, 273, 415, 43 }, { 944, 327, 498, 51 } } } },
        { e.latheModelButton, { { { 959, 218, 32, 34 }, { 1198, 273, 40, 43 }, { 1439, 327, 48, 51 } } } },
        { e.meterPanel, { { { 617, 256, 378, 436 }, { 771, 320, 473, 545 }, { 926, 384, 567, 654 } } } },
        { e.simpleConfigPanel, { { { 651, 252, 340, 145 }, { 811, 316, 427, 183 }, { 977, 378, 510, 219 } } } },
        { e.defectsPanel, { { { 651, 252, 340, 318 }, { 812, 316, 427, 403 }, { 977, 378, 510, 481 } } } },
        { e.monitorTitle, { { { 1009, 219, 80, 27 }, { 1261, 274, 100, 34 }, { 1514, 329, 120, 41 } } } },
        { e.bypassButton, { { { 1019, 258, 60, 34 }, { 1274, 323, 75, 43 }, { 1529, 387, 90, 51 } } } },
        { e.latheMonitorTitle, { { { 1019, 287, 60, 34 }, { 1274, 360, 75, 43 }, { 1529, 431, 90, 51 } } } },
        { e.monitorAButton, { { { 1019, 316, 60, 34 }, { 1274, 397, 75, 43 }, { 1529, 475, 90, 51 } } } },
        { e.monitorBButton, { { { 1019, 345, 60, 34 }, { 1274, 434, 75, 43 }, { 1529, 519, 90, 51 } } } },
        { e.pickupMonitorTitle, { { { 1019, 374, 60, 34 }, { 1274, 471, 75, 43 }, { 1529, 563, 90, 51 } } } },
        { e.monitorCButton, { { { 1019, 403, 60, 34 }, { 1274, 508, 75, 43 }, { 1529, 607, 90, 51 } } } },
        { e.monitorDButton, { { { 1019, 432, 60, 34 }, { 1274, 545, 75, 43 }, { 1529, 651, 90, 51 } } } },
        { e.monitorEButton, { { { 1019, 461, 60, 34 }, { 1274, 582, 75, 43 }, { 1529, 695, 90, 51 } } } },
        { e.pickupDeltaButton, { { { 1019, 496, 60, 34 }, { 1274, 626, 75, 43 }, { 1529, 748, 90, 51 } } } },
        { e.defectsActiveButton, { { { 1019, 531, 60, 34 }, { 1274, 670, 75, 43 }, { 1529, 801, 90, 51 } } } },
        { e.defectsEditButton, { { { 1019, 560, 60, 34 }, { 1274, 707, 75, 43 }, { 1529, 845, 90, 51 } } } },
        { e.latheMeterPitch, { { { 2, 0, 286, 92 }, { 3, 0, 357, 115 }, { 3, 0, 429, 138 } } } },
        { e.latheMeterWidth, { { { 2, 102, 286, 92 }, { 3, 128, 357, 115 }, { 3, 153, 429, 138 } } } },
        { e.latheMeterVelocity, { { { 2, 204, 286, 92 }, { 3, 256, 357, 115 }, { 3, 306, 429, 138 } } } },
        { e.latheMeterBoxTemp, { { { 14, 304, 86, 94 }, { 18, 381, 108, 118 }, { 21, 456, 129, 141 } } } },
        { e.latheMeterBoxCurrentL, { { { 104, 304, 86, 45 }, { 131, 381, 108, 56 }, { 156, 456, 129, 67 } } } },
        { e.latheMeterBoxCurrentR, { { { 104, 353, 86, 45 }, { 131, 442, 108, 56 }, { 156, 529, 129, 67 } } } },
        { e.latheMeterBoxTHD, { { { 194, 304, 86, 45 }, { 244, 381, 108, 56 }, { 291, 456, 129, 67 } } } },
        { e.latheMeterBoxSNR, { { { 194, 353, 86, 45 }, { 244, 442, 108, 56 }, { 291, 529, 129, 67 } } } },
        { e.ppmCutBox, { { { 284, 304, 86, 45 }, { 357, 381, 108, 56 }, { 426, 456, 129, 67 } } } },
        { e.vuCutBox, { { { 284, 353, 86, 45 }, { 357, 442, 108, 56 }, { 426, 529, 129, 67 } } } },
        { e.latheOutputScale, { { { 278, 0, 36, 292 }, { 348, 0, 45, 366 }, { 417, 0, 54, 438 } } } },
        { e.latheOutputMeter, { { { 318, 0, 52, 292 }, { 398, 0, 65, 366 }, { 477, 0, 78, 438 } } } },
        { e.grooveWidthTitle, { { { 13, 50, 197, 27 }, { 17, 63, 246, 34 }, { 20, 75, 295, 41 } } } },
        { e.grooveWidthCombo, { { { 220, 50, 100, 27 }, { 276, 63, 125, 34 }, { 330, 75, 150, 41 } } } },
        { e.pitchModeTitle, { { { 13, 91, 197, 27 }, { 17, 115, 246, 34 }, { 20, 137, 295, 41 } } } },
        { e.pitchModeCombo, { { { 220, 91, 100, 27 }, { 276, 115, 125, 34 }, { 330, 137, 150, 41 } } } },
        { e.trackingManualButton, { { { 13, 50, 197, 27 }, { 17, 63, 246, 34 }, { 20, 75, 295, 41 } } } },
        { e.trackingAngleSlider, { { { 220, 50, 100, 27 }, { 276, 63, 125, 34 }, { 330, 75, 150, 41 } } } },
        { e.trackingAngleLabel, { { { 220, 50, 100, 27 }, { 276, 63, 125, 34 }, { 330, 75, 150, 41 } } } },
        { e.wearActiveButton, { { { 13, 91, 197, 27 }, { 17, 115, 246, 34 }, { 20, 137, 295, 41 } } } },
        { e.wearSlider, { { { 220, 91, 100, 27 }, { 276, 115, 125, 34 }, { 330, 137, 150, 41 } } } },
        { e.dustActiveButton, { { { 13, 132, 197, 27 }, { 17, 167, 246, 34 }, { 20, 199, 295, 41 } } } },
        { e.dustSlider, { { { 220, 132, 100, 27 }, { 276, 167, 125, 34 }, { 330, 199, 150, 41 } } } },
        { e.crackleTitle, { { { 13, 163, 197, 27 }, { 17, 206, 246, 34 }, { 20, 246, 295, 41 } } } },
        { e.crackleSlider, { { { 220, 163, 100, 27 }, { 276, 206, 125, 34 }, { 330, 246, 150, 41 } } } },
        { e.clicksTitle, { { { 13, 194, 197, 27 }, { 17, 245, 246, 34 }, { 20, 293, 295, 41 } } } },
        { e.clicksSlider, { { { 220, 194, 100, 27 }, { 276, 245, 125, 34 }, { 330, 293, 150, 41 } } } },
        { e.noiseActiveButton, { { { 13, 235, 197, 27 }, { 17, 297, 246, 34 }, { 20, 355, 295, 41 } } } },
        { e.noiseSlider, { { { 220, 235, 100, 27 }, { 276, 297, 125, 34 }, { 330, 355, 150, 41 } } } },
        { e.riaaDecoderTitle, { { { 13, 276, 197, 27 }, { 17, 349, 246, 34 }, { 20, 417, 295, 41 } } } },
        { e.riaaDecoderCombo, { { { 220, 276, 100, 27 }, { 276, 349, 125, 34 }, { 330, 417, 150, 41 } } } },
    };

    // The end of the side moves right in setup mode; only x changes.
    struct SetupPlace
    {
        // Must also have a row in the table above: this list only overrides an x there, so a
        // widget named only here would not be checked.
        juce::Component& widget;
        // Absolute x positions in the order of the scales, not offsets.
        std::array<int, 3> x;
    };

    // The six widgets move by the same distance: 50 pixels at 1.0, 63 at 1.25 (62.5 rounded up)
    // and 75 at 1.5. So discEndValue goes from 382, 478, 573 to 432, 541, 648.
    const SetupPlace setup[] = {
        { e.discEndValue, { 432, 541, 648 } },
        { e.discDurationLabel, { 432, 541, 648 } },
        { e.discEndTitle, { 428, 536, 642 } },
        { e.setEndButton, { 394, 493, 591 } },
        { e.discTimeConfirm, { 394, 493, 591 } },
        { e.discTimeSetup, { 532, 666, 798 } },
    };

    // The side buttons at two sides; with fewer, the two small buttons take the place of the
    // first missing side button.
    const Bounds sideA { { { 270, 14, 28, 48 }, { 338, 18, 35, 60 }, { 405, 21, 42, 72 } } };
    // Starts one pixel before the right edge of the first button at each scale: 270 + 28 = 298
    // against 297, then 373 against 372 and 447 against 446.
    const Bounds sideB { { { 297, 14, 28, 48 }, { 372, 18, 35, 60 }, { 446, 21, 42, 72 } } };
    // The x holds for two sides only; with fewer, the check below replaces it and keeps y, width
    // and height.
    const Bounds addSide { { { 324, 14, 28, 26 }, { 406, 18, 35, 33 }, { 487, 21, 42, 39 } } };
    // Shares its x with the add button and lies lower, with the two overlapping by a few pixels:
    // at 1.0 the upper one ends at 14 + 26 = 40 and this one starts at 35.
    const Bounds deleteSide { { { 324, 35, 28, 26 }, { 406, 44, 35, 33 }, { 487, 52, 42, 39 } } };

    // The pages start below the toolbar and fill the rest of the editor: 28 + 664 = 692, 35 + 830
    // = 865 and 42 + 996 = 1038, the heights in editorSize.
    const Bounds pages { { { 0, 28, 1096, 664 }, { 0, 35, 1370, 830 }, { 0, 42, 1644, 996 } } };
    // Only the corner is listed, since only the position of this panel is compared.
    const std::array<juce::Point<int>, 3> markerPanelTopLeft { { { 168, 166 }, { 210, 208 }, { 252, 250 } } };
    // Exact multiples of 1096 by 692, so no rounding enters here: 1096 * 1.25 = 1370 and 692 *
    // 1.25 = 865.
    const std::array<juce::Point<int>, 3> editorSize { { { 1096, 692 }, { 1370, 865 }, { 1644, 1038 } } };

    // The scale is the outer loop, so the six combinations of mode and side count run at an
    // unchanged editor size.
    for (size_t at = 0; at < 3; ++at)
    {
        // Off comes first, so from the second scale on the pass with setup mode off follows one
        // with it on, which shows that the six moved widgets return to their usual x.
        for (const auto setupMode : { false, true })
        {
            // The count starts again at 0 after 2, so the small buttons must also move back to the
            // left.
            for (int sides = 0; sides <= 2; ++sides)
            {
                // The mode and the count are set before the layout runs, because the expected
                // positions depend on both. The explicit resized() is needed: JUCE calls it by
                // itself only when the size changes, and within one scale the size stays the same.
                e.setupMode = setupMode;
                e.shownSideCount = sides;
                e.setUiScale (scales[at]);
                e.resized();

                // Names the combination in a failure message, for example "1.25 setup, 1 sides: ",
                // as the same expectation runs 18 times.
                const auto where = juce::String (scales[at]) + (setupMode ? " setup, " : ", ") + juce::String (sides) + " sides: ";

                EXPECT_EQ (e.getWidth(), editorSize[at].x) << where;
                EXPECT_EQ (e.getHeight(), editorSize[at].y) << where;

                // The three pages lie on top of each other with one common rectangle. The explicit
                // element type lets pointers to different component classes stand in one list.
                for (auto* page : std::initializer_list<juce::Component*> { &e.background, &e.lathePage, &e.inspectionPage })
                    EXPECT_EQ (page->getBounds(), pages[at]) << where;

                for (const auto& p : fixed)
                {
                    // A copy, so that the setup x written into it does not spoil the table for
                    // later passes.
                    auto expected = p.bounds[at];

                    // Finds the setup row by address, not by name. At 1.25 in setup mode
                    // setEndButton turns from 430, 180, 63, 33 into 493, 180, 63, 33, because
                    // setX() moves a rectangle without changing its width.
                    for (const auto& s : setup)
                        if (setupMode && &s.widget == &p.widget)
                            expected.setX (s.x[at]);

                    // EXPECT_EQ does not stop at a failure, so one run reports all the displaced
                    // widgets; the name and the actual bounds tell them apart.
                    EXPECT_EQ (p.widget.getBounds(), expected) << where << p.widget.getName() << " " << p.widget.getBounds().toString();
                }

                // Side buttons beyond the shown count are not compared, so their bounds are left
                // open.
                if (sides >= 1)
                {
                    EXPECT_EQ (e.discSideButtons[0].getBounds(), sideA[at]) << where;
                }

                if (sides == 2)
                {
                    EXPECT_EQ (e.discSideButtons[1].getBounds(), sideB[at]) << where;
                }

                // The small buttons take the first free slot. At 1.0 that is x = 270 with no side,
                // 297 with one and 324 with two.
                const auto smallX = sides == 0 ? sideA[at].getX() : (sides == 1 ? sideB[at].getX() : addSide[at].getX());
                // Only x comes from the slot. The button keeps its own height of 26 at 1.0 and
                // does not take the 48 of the side button it stands in for.
                EXPECT_EQ (e.addDiscSideButton.getBounds(), addSide[at].withX (smallX)) << where;
                EXPECT_EQ (e.deleteDiscSideButton.getBounds(), deleteSide[at].withX (smallX)) << where;

                // Expected to be the same for both modes and all three side counts.
                EXPECT_EQ (e.markerPanel.getPosition(), markerPanelTopLeft[at]) << where;
            }
        }
    }
}

// The scale read from the settings settles on one of the three and is written back in the
// form "1.00"; the looks, the children and the sliders' text boxes follow it.
TEST_F (EditorLayout, TheStoredScaleSizesTheEditorItsChildrenAndTextBoxes)
{
    // One stored text and what an editor opened on it must show and write back.
    struct Case
    {
        // The raw text of the setting, which need not be a valid step.
        const char* stored;
        // Compared for equality without a tolerance; this works because 1.0, 1.25 and 1.5 have
        // exact binary representations.
        float scale;
        int toolbar, width, height;
        const char* written;
    };

    // "1,25" covers a decimal comma, which must read as 1.25 and not stop at 1. "1.1" lies between
    // two steps and "0.5" below the smallest; both must end at 1.0 with the full set of sizes for
    // it.
    const Case cases[] = {
        { "1.0", 1.0f, 28, 1096, 692, "1.00" },
        { "1.25", 1.25f, 35, 1370, 865, "1.25" },
        { "1.5", 1.5f, 42, 1644, 1038, "1.50" },
        { "1,25", 1.25f, 35, 1370, 865, "1.25" },
        { "1.1", 1.0f, 28, 1096, 692, "1.00" },
        { "0.5", 1.0f, 28, 1096, 692, "1.00" },
    };

    // What one slider's text box must look like, with its width given for scale 1.0.
    struct TextBox
    {
        juce::Slider& slider;
        juce::Slider::TextEntryBoxPosition position;
        // Unscaled; the check multiplies it by the scale and rounds. The height has no field
        // because the sliders listed share a base of 25.
        float width;
    };

    const auto above = juce::Slider::TextBoxAbove, below = juce::Slider::TextBoxBelow;

    for (const auto& c : cases)
    {
        // The order matters: the setting is read when an editor opens, so the old editor is closed
        // and the text stored before open(). The checks use the returned reference, since each
        // case gets an editor of its own.
        rig.close();
        rig.setStoredScale (c.stored);
        auto& opened = rig.open();

        EXPECT_EQ (opened.getUiScale(), c.scale) << c.stored;
        EXPECT_EQ (opened.getToolbarHeight(), c.toolbar) << c.stored;
        EXPECT_EQ (opened.getWidth(), c.width) << c.stored;
        EXPECT_EQ (opened.getHeight(), c.height) << c.stored;
        // Opening alone must normalise the setting: "1,25" becomes "1.25", and "1.1" is replaced
        // by "1.00", so a text that is no step does not stay stored.
        EXPECT_EQ (rig.storedScale(), c.written) << c.stored;

        // A look left out of the scaling would draw at the old size inside correctly sized
        // widgets, which the bounds in the other test would not reveal.
        for (auto* look : std::initializer_list<juce::ScalableLookAndFeel*> { &opened.lookCustom, &opened.lookInvertedSlider, &opened.lookNakedButton, &opened.lookList, &opened.lookSymbol, &opened.lookDiscIcon, &opened.lookMicroscopeIcon, &opened.lookGRSlider, &opened.lookLargeLabel })
            EXPECT_EQ (look->scale, c.scale) << c.stored;

        // A sample of the children, some of them nested in panels, to show that the scale is
        // passed on and not just used for the window size.
        for (auto* child : std::initializer_list<ScalableComp*> { &opened.background, &opened.turntable, &opened.markerPanel, &opened.simpleConfigPanel, &opened.defectsPanel, &opened.inspectionPage, &opened.meterPanel, &opened.latheOutputMeter, &opened.latheMeterBoxTemp, &opened.playheadProgressBar })
            EXPECT_EQ (child->getScale(), c.scale) << c.stored;

        EXPECT_EQ (opened.sineToGeometryGraph.getScale(), c.scale) << c.stored;
        EXPECT_EQ (opened.outputOverLED.scale, c.scale) << c.stored;

        // Built inside the loop because the rows refer to sliders of the editor opened for this
        // case.
        const TextBox boxes[] = {
            { opened.crackleSlider, above, 100.0f },
            { opened.clicksSlider, above, 100.0f },
            { opened.noiseSlider, above, 100.0f },
            { opened.trackingAngleSlider, above, 100.0f },
            { opened.excursionHPFreqSlider, below, 70.0f },
            { opened.ellipticalHPFreqSlider, below, 70.0f },
            { opened.velocityLPFreqSlider, below, 70.0f },
            { opened.latheStereoSlider, below, 70.0f },
            { opened.latheGainSlider, below, 80.0f },
            { opened.inputTrimSlider, above, 60.0f },
            { opened.wearSlider, above, 60.0f },
            { opened.dustSlider, above, 60.0f },
            { opened.fixedPositionSlider, juce::Slider::NoTextBox, 70.0f },
        };

        for (const auto& box : boxes)
        {
            EXPECT_EQ (box.slider.getTextBoxPosition(), box.position) << box.slider.getName();
            // Rounds halves up. A width of 70 at 1.25 is 87.5 and must give 88, where a plain cast
            // would give 87.
            EXPECT_EQ (box.slider.getTextBoxWidth(), (int) std::floor (box.width * c.scale + 0.5f)) << box.slider.getName();
            // The base of 25 becomes 31 at 1.25 (from 31.25) and 38 at 1.5 (from 37.5).
            EXPECT_EQ (box.slider.getTextBoxHeight(), (int) std::floor (25.0f * c.scale + 0.5f)) << box.slider.getName();
            // Holds for fixedPositionSlider too: it shows no text box, yet its box size and
            // editable state are still set.
            EXPECT_TRUE (box.slider.isTextBoxEditable()) << box.slider.getName();
        }
    }

    // A scale that is no step of the three gives 1.0.
    auto& last = *rig.editor;
    // The last case left this editor at 1.0, so it goes to 1.5 first. Without that step the checks
    // below would also pass if the call with 1.1 did nothing.
    last.setUiScale (1.5f);
    // Must fall back to 1.0 and not keep the 1.5 just set.
    last.setUiScale (1.1f);
    EXPECT_EQ (last.getUiScale(), 1.0f);
    // The toolbar and the window shrink at once, on the open editor; no reopening is needed.
    EXPECT_EQ (last.getToolbarHeight(), 28);
    EXPECT_EQ (last.getWidth(), 1096);
    EXPECT_EQ (last.getHeight(), 692);
    // The setter stores the scale it settled on, not the 1.1 it was given, in the same two-decimal
    // form as on opening.
    EXPECT_EQ (rig.storedScale(), "1.00");
}
