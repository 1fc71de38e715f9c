/*
 * Places the editor's controls for the current scale and hands that scale to the looks and
 * children that draw with it. resized() takes fixed bounds from tables with one column per scale,
 * then calls helpers for what depends on state or on another control's place. Those helpers read
 * the members scale, shownSideCount and setupMode, so a change to one of them shows once the
 * matching helper has run again. The timer refresh therefore also calls two of them on their own:
 * the side buttons when the side or the count changes, the transport area along with the
 * visibility of its controls.
 */
#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"

#include <cmath>

// Bounds at the three scales. Nominal lengths are rounded term by term, so a place at 1.25 or
// 1.5 is not simply the one at 1.0 times the scale: each is given as it is laid out.

namespace
{
using Bounds = std::array<juce::Rectangle<int>, 3>; // at 1.0, 1.25 and 1.5

// One table row: a control and its bounds in each of the three columns. The control is held by
// reference, so a row must not outlive it; the rows here are built for one call and dropped.
struct Place
{
    juce::Component& component;
    Bounds bounds;
};

// Picks the table column. The exact comparison works because 1.25 and 1.5 have exact float values,
// but it also means that a scale of, say, 1.3 falls back to column 0, the bounds for 1.0. A new
// scale needs a case here and a fourth column in each table.
size_t scaleIndex (float uiScale) noexcept
{
    return uiScale == 1.5f ? 2 : (uiScale == 1.25f ? 1 : 0);
}
} // namespace

int QvnCorvantaVmAudioProcessorEditor::scaled (float length) const noexcept
{
    return (int) std::floor (length * scale + 0.5f);
}

// The same rounding as scaled(), left as a float: the result is still a whole number of pixels,
// for callers that go on calculating in floats.
float QvnCorvantaVmAudioProcessorEditor::scaledFloat (float length) const noexcept
{
    return std::floor (length * scale + 0.5f);
}

//==============================================================================
void QvnCorvantaVmAudioProcessorEditor::setUiScale (float newScale)
{
    // The children repaint what the scale changes; the editor as a whole is not repainted.
    settleUiScale (newScale);
}

// Passes the editor's scale on to the objects that keep a copy of their own. Bounds are not
// touched here, they come from resized(). A new look or child that draws by scale has to be added
// to one of these lists, or it keeps drawing at the scale it had before.
void QvnCorvantaVmAudioProcessorEditor::applyScaleToControls()
{
    QuendrelLabsEditor::applyScaleToControls();

    // The looks take the scale as a plain field, so setting it triggers nothing by itself; the
    // controls drawn with them show it at their next repaint.
    for (auto* look : std::initializer_list<juce::ScalableLookAndFeel*> { &lookCustom, &lookInvertedSlider, &lookNakedButton, &lookList, &lookSymbol, &lookDiscIcon, &lookMicroscopeIcon, &lookGRSlider, &lookLargeLabel })
        look->scale = scale;

    for (auto* child : std::initializer_list<ScalableComp*> { &background, &latheMeterPitch, &latheStereoMeter, &latheMeterWidth, &latheMeterVelocity, &latheMeterBoxTemp, &latheMeterBoxCurrentL, &latheMeterBoxCurrentR, &latheMeterBoxTHD, &latheMeterBoxSNR, &ppmCutBox, &vuCutBox, &latheOutputMeter, &latheOutputScale })
        child->setScale (scale);

    // The LED keeps its scale as a plain field too, so its layout is asked for by hand. The scale
    // and needsLayout are set before resized(), which has to find both in place, and an unchanged
    // scale skips the work.
    if (outputOverLED.scale != scale)
    {
        outputOverLED.scale = scale;
        outputOverLED.needsLayout = true;
        outputOverLED.resized();
    }

    playheadProgressBar.setScale (scale);
    playheadTooltipOverlay.setScale (scale);
    sineToGeometryGraph.setScale (scale);
    sineToGeometryLegend.setScale (scale);

    for (auto* child : std::initializer_list<ScalableComp*> { &turntable, &markerPanel, &simpleConfigPanel, &defectsPanel, &inspectionPage, &meterPanel })
        child->setScale (scale);
}

//==============================================================================
void QvnCorvantaVmAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

// The bounds set here come after the base class has done its own layout, so they have the last
// word on the controls they name. JUCE calls this when the size changes; refreshSyncMode() also
// calls it directly, with the size unchanged, so it must stay repeatable.
void QvnCorvantaVmAudioProcessorEditor::resized()
{
    QuendrelLabsEditor::resized();

    // The page fills what is left below the toolbar. An editor shorter than the toolbar gives a
    // height of 0 here, not a negative one.
    const auto page = juce::Rectangle<int> (0, toolbarHeight, getWidth(), juce::jmax (0, getHeight() - toolbarHeight));

    // Both pages and the background get the same area. Which page is seen is a matter of
    // visibility, so neither has to be laid out again when they are swapped.
    for (auto* c : std::initializer_list<juce::Component*> { &background, &lathePage, &inspectionPage })
        c->setBounds (page);

    // The column is chosen once and captured by value, so all rows placed through this lambda use
    // the same scale.
    const auto at = scaleIndex (scale);
    const auto place = [at] (std::initializer_list<Place> places)
    {
        for (const auto& p : places)
            p.component.setBounds (p.bounds[at]);
    };

    // Each row reads x, y, width, height, once per scale. The panel's width of 378 becomes 472.5
    // and so 473 at 1.25, and 567 at 1.5.
    place ({
        { meterPanel, { { { 617, 256, 378, 436 }, { 771, 320, 473, 545 }, { 926, 384, 567, 654 } } } },
        { resetButton, { { { 787, 3, 48, 21 }, { 983, 4, 60, 26 }, { 1181, 5, 72, 32 } } } },
        { qualityButton, { { { 845, 3, 80, 21 }, { 1056, 4, 100, 26 }, { 1268, 5, 120, 32 } } } },
        { metricImperialButton, { { { 926, 3, 80, 21 }, { 1157, 4, 100, 26 }, { 1390, 5, 120, 32 } } } },
    });

    layoutSideButtons();

    place ({
        { playheadTitle, { { { 18, 79, 140, 29 }, { 23, 99, 175, 36 }, { 27, 119, 210, 44 } } } },
        { dawSyncButton, { { { 112, 79, 50, 34 }, { 140, 99, 63, 43 }, { 168, 119, 75, 51 } } } },
        { manualSyncButton, { { { 161, 79, 60, 34 }, { 201, 99, 75, 43 }, { 242, 119, 90, 51 } } } },
    });

    layoutTransportArea();

    // Bounds are relative to each control's parent, which is why rows for controls inside a panel
    // start again near 0. Some rows overlap on purpose: trackingAngleSlider and trackingAngleLabel
    // have the same bounds, and mirrorParameters() shows one or the other. The middle columns
    // cannot be worked out from the first: simpleConfigPanel and defectsPanel both have x 651 at
    // 1.0, but 811 and 812 at 1.25, where 651 times 1.25 would round to 814. Change all three
    // columns when moving a control.
    place ({
        { discTypeTitle, { { { 324, 79, 104, 29 }, { 405, 99, 130, 36 }, { 486, 119, 156, 44 } } } },
        { discDiameterCombo, { { { 412, 79, 46, 29 }, { 516, 99, 58, 36 }, { 618, 119, 69, 44 } } } },
        { discRPMCombo, { { { 460, 79, 64, 29 }, { 576, 99, 80, 36 }, { 690, 119, 96, 44 } } } },
        { discCapacityTitle, { { { 558, 8, 110, 29 }, { 698, 10, 138, 36 }, { 837, 12, 165, 44 } } } },
        { discCapacityValueLabel, { { { 558, 28, 110, 29 }, { 698, 35, 138, 36 }, { 837, 42, 165, 44 } } } },
        { remainingBandLabel, { { { 558, 47, 110, 29 }, { 698, 59, 138, 36 }, { 837, 71, 165, 44 } } } },
        { discConsumptionTitle, { { { 660, 8, 90, 29 }, { 825, 10, 113, 36 }, { 990, 12, 135, 44 } } } },
        { discConsumptionLabel, { { { 660, 28, 90, 29 }, { 825, 35, 113, 36 }, { 990, 42, 135, 44 } } } },
        { turntable, { { { 586, 90, 449, 101 }, { 733, 113, 561, 126 }, { 879, 135, 674, 152 } } } },
        { microscopeButton, { { { 803, 14, 152, 48 }, { 1004, 18, 190, 60 }, { 1204, 21, 228, 72 } } } },
        { coarseModelButton, { { { 955, 14, 128, 48 }, { 1194, 18, 160, 60 }, { 1432, 21, 192, 72 } } } },
        { modelProgressBar, { { { 959, 62, 120, 2 }, { 1199, 78, 150, 3 }, { 1438, 93, 180, 3 } } } },
        { previewBufferLabel, { { { 503, 616, 100, 40 }, { 629, 770, 125, 50 }, { 755, 924, 150, 60 } } } },

        // Preprocessors
        { preprocessorActiveButton, { { { 15, 218, 458, 34 }, { 19, 273, 573, 43 }, { 23, 327, 688, 51 } } } },
        { excursionHPFActiveButton, { { { 15, 262, 148, 34 }, { 19, 328, 185, 43 }, { 23, 393, 222, 51 } } } },
        { excursionHPFreqSlider, { { { 37, 301, 98, 98 }, { 47, 378, 123, 123 }, { 56, 452, 147, 147 } } } },
        { excursionSlopeCombo, { { { 45, 397, 82, 25 }, { 57, 498, 103, 31 }, { 68, 596, 123, 38 } } } },
        { ellipticalHPFActiveButton, { { { 170, 262, 148, 34 }, { 213, 328, 185, 43 }, { 256, 393, 222, 51 } } } },
        { ellipticalHPFreqSlider, { { { 192, 301, 98, 98 }, { 241, 378, 123, 123 }, { 289, 452, 147, 147 } } } },
        { ellipticalSlopeCombo, { { { 200, 397, 82, 25 }, { 251, 498, 103, 31 }, { 301, 596, 123, 38 } } } },
        { velocityLPFActiveButton, { { { 325, 262, 148, 34 }, { 407, 328, 185, 43 }, { 489, 393, 222, 51 } } } },
        { velocityLPFreqSlider, { { { 347, 301, 98, 98 }, { 435, 378, 123, 123 }, { 522, 452, 147, 147 } } } },
        { velocitySlopeCombo, { { { 355, 397, 82, 25 }, { 445, 498, 103, 31 }, { 534, 596, 123, 38 } } } },
        { sineToGeometryGraph, { { { 11, 464, 457, 196 }, { 14, 580, 572, 245 }, { 17, 696, 687, 294 } } } },
        { sineToGeometryLegend, { { { 11, 430, 477, 230 }, { 14, 538, 597, 288 }, { 17, 645, 717, 345 } } } },

        // The cut
        { inputTrimTitle, { { { 501, 221, 40, 25 }, { 626, 276, 50, 31 }, { 752, 332, 60, 38 } } } },
        { inputTrimSlider, { { { 525, 222, 54, 25 }, { 656, 277, 68, 31 }, { 788, 334, 81, 38 } } } },
        { outputOverLED, { { { 577, 222, 26, 26 }, { 721, 277, 33, 33 }, { 866, 334, 39, 39 } } } },
        { discCutTitle, { { { 496, 277, 110, 27 }, { 620, 346, 138, 34 }, { 744, 416, 165, 41 } } } },
        { latheGainSlider, { { { 496, 308, 110, 110 }, { 620, 385, 138, 138 }, { 744, 463, 165, 165 } } } },
        { latheStereoSlider, { { { 505, 434, 92, 92 }, { 631, 543, 115, 115 }, { 758, 652, 138, 138 } } } },
        { latheStereoMeter, { { { 494, 534, 116, 50 }, { 617, 668, 146, 63 }, { 741, 802, 174, 75 } } } },
        { latheActiveButton, { { { 629, 218, 332, 34 }, { 786, 273, 415, 43 }, { 944, 327, 498, 51 } } } },
        { latheModelButton, { { { 959, 218, 32, 34 }, { 1198, 273, 40, 43 }, { 1439, 327, 48, 51 } } } },

        // Meters, inside meterPanel
        { latheMeterPitch, { { { 2, 0, 286, 92 }, { 3, 0, 357, 115 }, { 3, 0, 429, 138 } } } },
        { latheMeterWidth, { { { 2, 102, 286, 92 }, { 3, 128, 357, 115 }, { 3, 153, 429, 138 } } } },
        { latheMeterVelocity, { { { 2, 204, 286, 92 }, { 3, 256, 357, 115 }, { 3, 306, 429, 138 } } } },
        { latheMeterBoxTemp, { { { 14, 304, 86, 94 }, { 18, 381, 108, 118 }, { 21, 456, 129, 141 } } } },
        { latheMeterBoxCurrentL, { { { 104, 304, 86, 45 }, { 131, 381, 108, 56 }, { 156, 456, 129, 67 } } } },
        { latheMeterBoxCurrentR, { { { 104, 353, 86, 45 }, { 131, 442, 108, 56 }, { 156, 529, 129, 67 } } } },
        { latheMeterBoxTHD, { { { 194, 304, 86, 45 }, { 244, 381, 108, 56 }, { 291, 456, 129, 67 } } } },
        { latheMeterBoxSNR, { { { 194, 353, 86, 45 }, { 244, 442, 108, 56 }, { 291, 529, 129, 67 } } } },
        { ppmCutBox, { { { 284, 304, 86, 45 }, { 357, 381, 108, 56 }, { 426, 456, 129, 67 } } } },
        { vuCutBox, { { { 284, 353, 86, 45 }, { 357, 442, 108, 56 }, { 426, 529, 129, 67 } } } },
        { latheOutputScale, { { { 278, 0, 36, 292 }, { 348, 0, 45, 366 }, { 417, 0, 54, 438 } } } },
        { latheOutputMeter, { { { 318, 0, 52, 292 }, { 398, 0, 65, 366 }, { 477, 0, 78, 438 } } } },

        // Monitor column
        { monitorTitle, { { { 1009, 219, 80, 27 }, { 1261, 274, 100, 34 }, { 1514, 329, 120, 41 } } } },
        { bypassButton, { { { 1019, 258, 60, 34 }, { 1274, 323, 75, 43 }, { 1529, 387, 90, 51 } } } },
        { latheMonitorTitle, { { { 1019, 287, 60, 34 }, { 1274, 360, 75, 43 }, { 1529, 431, 90, 51 } } } },
        { monitorAButton, { { { 1019, 316, 60, 34 }, { 1274, 397, 75, 43 }, { 1529, 475, 90, 51 } } } },
        { monitorBButton, { { { 1019, 345, 60, 34 }, { 1274, 434, 75, 43 }, { 1529, 519, 90, 51 } } } },
        { pickupMonitorTitle, { { { 1019, 374, 60, 34 }, { 1274, 471, 75, 43 }, { 1529, 563, 90, 51 } } } },
        { monitorCButton, { { { 1019, 403, 60, 34 }, { 1274, 508, 75, 43 }, { 1529, 607, 90, 51 } } } },
        { monitorDButton, { { { 1019, 432, 60, 34 }, { 1274, 545, 75, 43 }, { 1529, 651, 90, 51 } } } },
        { monitorEButton, { { { 1019, 461, 60, 34 }, { 1274, 582, 75, 43 }, { 1529, 695, 90, 51 } } } },
        { pickupDeltaButton, { { { 1019, 496, 60, 34 }, { 1274, 626, 75, 43 }, { 1529, 748, 90, 51 } } } },
        { defectsActiveButton, { { { 1019, 531, 60, 34 }, { 1274, 670, 75, 43 }, { 1529, 801, 90, 51 } } } },
        { defectsEditButton, { { { 1019, 560, 60, 34 }, { 1274, 707, 75, 43 }, { 1529, 845, 90, 51 } } } },

        // The two panels, and what each holds
        { simpleConfigPanel, { { { 651, 252, 340, 145 }, { 811, 316, 427, 183 }, { 977, 378, 510, 219 } } } },
        { defectsPanel, { { { 651, 252, 340, 318 }, { 812, 316, 427, 403 }, { 977, 378, 510, 481 } } } },
        { grooveWidthTitle, { { { 13, 50, 197, 27 }, { 17, 63, 246, 34 }, { 20, 75, 295, 41 } } } },
        { grooveWidthCombo, { { { 220, 50, 100, 27 }, { 276, 63, 125, 34 }, { 330, 75, 150, 41 } } } },
        { pitchModeTitle, { { { 13, 91, 197, 27 }, { 17, 115, 246, 34 }, { 20, 137, 295, 41 } } } },
        { pitchModeCombo, { { { 220, 91, 100, 27 }, { 276, 115, 125, 34 }, { 330, 137, 150, 41 } } } },
        { trackingManualButton, { { { 13, 50, 197, 27 }, { 17, 63, 246, 34 }, { 20, 75, 295, 41 } } } },
        { trackingAngleSlider, { { { 220, 50, 100, 27 }, { 276, 63, 125, 34 }, { 330, 75, 150, 41 } } } },
        { trackingAngleLabel, { { { 220, 50, 100, 27 }, { 276, 63, 125, 34 }, { 330, 75, 150, 41 } } } },
        { wearActiveButton, { { { 13, 91, 197, 27 }, { 17, 115, 246, 34 }, { 20, 137, 295, 41 } } } },
        { wearSlider, { { { 220, 91, 100, 27 }, { 276, 115, 125, 34 }, { 330, 137, 150, 41 } } } },
        { dustActiveButton, { { { 13, 132, 197, 27 }, { 17, 167, 246, 34 }, { 20, 199, 295, 41 } } } },
        { dustSlider, { { { 220, 132, 100, 27 }, { 276, 167, 125, 34 }, { 330, 199, 150, 41 } } } },
        { crackleTitle, { { { 13, 163, 197, 27 }, { 17, 206, 246, 34 }, { 20, 246, 295, 41 } } } },
        { crackleSlider, { { { 220, 163, 100, 27 }, { 276, 206, 125, 34 }, { 330, 246, 150, 41 } } } },
        { clicksTitle, { { { 13, 194, 197, 27 }, { 17, 245, 246, 34 }, { 20, 293, 295, 41 } } } },
        { clicksSlider, { { { 220, 194, 100, 27 }, { 276, 245, 125, 34 }, { 330, 293, 150, 41 } } } },
        { noiseActiveButton, { { { 13, 235, 197, 27 }, { 17, 297, 246, 34 }, { 20, 355, 295, 41 } } } },
        { noiseSlider, { { { 220, 235, 100, 27 }, { 276, 297, 125, 34 }, { 330, 355, 150, 41 } } } },
        { riaaDecoderTitle, { { { 13, 276, 197, 27 }, { 17, 349, 246, 34 }, { 20, 417, 295, 41 } } } },
        { riaaDecoderCombo, { { { 220, 276, 100, 27 }, { 276, 349, 125, 34 }, { 330, 417, 150, 41 } } } },
    });

    layoutMeterScales();
    layoutTextBoxes();
}

// Sets the tick marks of the stereo meter and the inner distances of the output meter and its
// scale. The distances go through scaled(), so this has to run again after a change of scale.
void QvnCorvantaVmAudioProcessorEditor::layoutMeterScales()
{
    juce::Array<float> minor, major, positions;
    juce::StringArray texts;

    // Counts in tenths as integers, so the ticks fall exactly where meant and no float error adds
    // up. The steps -10, -8 up to 10 give eleven ticks from -1.0 to 1.0: the three at -1, 0 and 1
    // are major and carry a number, the other eight, such as -0.4, are minor.
    for (int h = -10; h <= 10; h += 2)
    {
        // The remainder of a negative number is zero or negative in C++, so comparing with 0 works
        // on both sides of the middle: -10 is major, -4 is not.
        if (h % 10 == 0)
        {
            major.add ((float) h / 10.0f);
            positions.add ((float) h / 10.0f);
            texts.add (juce::String (h / 10));
        }
        else
        {
            minor.add ((float) h / 10.0f);
        }
    }

    latheStereoMeter.setTicks (minor, major, positions, texts, -1.0f, 1.0f);

    // Nominal 10 becomes 10, 13 and 15 pixels at the three scales, nominal 8 becomes 8, 10 and 12.
    // The first and third values are the same for the scale and the meter, so keep them equal when
    // changing one.
    latheOutputScale.setLayoutValues (0.0f, (float) scaled (10.0f), 0.0f, (float) scaled (10.0f));
    latheOutputMeter.setLayoutValues (0.0f, (float) scaled (10.0f), 0.0f, (float) scaled (8.0f));
    latheOutputMeter.setBarWidths (10, 12);
}

// Gives each slider's value box its position and its size at the current scale. The sliders are
// grouped by what they share, so a new slider joins the row with its position and width or gets a
// row of its own.
void QvnCorvantaVmAudioProcessorEditor::layoutTextBoxes()
{
    // The list's storage lives as long as the local array below. A TextBox copied out of this
    // method would point at storage that is gone.
    struct TextBox
    {
        std::initializer_list<juce::Slider*> sliders;
        juce::Slider::TextEntryBoxPosition position;
        float width;
    };

    // Widths are nominal and scaled in the loop: 70 becomes 70, 88 and 105 pixels. The width given
    // with NoTextBox has no visible effect, as that slider shows no box.
    const TextBox boxes[] = {
        { { &crackleSlider, &clicksSlider, &noiseSlider, &trackingAngleSlider }, juce::Slider::TextBoxAbove, 100.0f },
        { { &excursionHPFreqSlider, &ellipticalHPFreqSlider, &velocityLPFreqSlider, &latheStereoSlider }, juce::Slider::TextBoxBelow, 70.0f },
        { { &latheGainSlider }, juce::Slider::TextBoxBelow, 80.0f },
        { { &inputTrimSlider, &wearSlider, &dustSlider }, juce::Slider::TextBoxAbove, 60.0f },
        { { &fixedPositionSlider }, juce::Slider::NoTextBox, 70.0f },
    };

    // The false leaves the box open for typing; it is the read-only flag of a JUCE slider. The
    // height of 25 is the same for all and becomes 25, 31 or 38 pixels.
    for (const auto& box : boxes)
        for (auto* slider : box.sliders)
            slider->setTextBoxStyle (box.position, false, scaled (box.width), scaled (25.0f));
}

// Lines up one button per side and puts the add and delete buttons behind the last. The positions
// depend on shownSideCount, so refreshSideButtons() calls this after changing the count, without a
// full resized().
void QvnCorvantaVmAudioProcessorEditor::layoutSideButtons()
{
    // The count is held within the button array, so the loop cannot index past it, and a negative
    // count gives no side buttons.
    const auto count = juce::jlimit (0, (int) discSideButtons.size(), shownSideCount);
    // The step is one nominal pixel less than the width, so neighbours overlap by their edge. At
    // 1.0 two sides stand at 270 and 297, and the small buttons follow at 324.
    const auto left = scaled (270.0f), step = scaled (27.0f), top = scaled (14.0f), width = scaled (28.0f), height = scaled (48.0f);

    for (int i = 0; i < count; ++i)
        discSideButtons[(size_t) i].setBounds (left + i * step, top, width, height);

    // The two small buttons stand after the last side, halves of its height each.
    const auto x = left + count * step;
    // At 1.0 the height is 48, so the add button covers 14 to 40 and the delete button 35 to 61.
    // The two overlap by five pixels in the middle, and together end one pixel above the side
    // buttons' lower edge at 62.
    addDiscSideButton.setBounds (x, top, width, height / 2 + scaled (2.0f));
    deleteDiscSideButton.setBounds (x, top + scaled (42.0f) / 2, width, height / 2 + scaled (2.0f));
}

// Places the bar, then what is measured from it, then the table's controls, and last the group at
// the side's end, whose x replaces the one from the table. Both resized() and
// updateSyncModeVisibility() call it, because setupMode shifts that group.
void QvnCorvantaVmAudioProcessorEditor::layoutTransportArea()
{
    const auto at = scaleIndex (scale);

    playheadProgressBar.setBounds (Bounds { { { 18, 124, 510, 14 }, { 23, 155, 638, 18 }, { 27, 187, 765, 21 } } }[at]);
    const auto bar = playheadProgressBar.getBounds();

    // The overlay reaches 10 nominal pixels beyond the bar on both sides and starts 76 above it.
    // At 1.0 the bar is at 18, 124, so the overlay is at 8, 48, 530 wide and 78 high, and ends at
    // 126, just inside the bar.
    playheadTooltipOverlay.setBounds (bar.getX() - scaled (10.0f), bar.getY() + (int) std::floor (0.5f - 76.0f * scale), scaled (530.0f), scaled (78.0f));
    // The slider takes the bar's place when the host is not followed, grown on each side: at 1.0
    // the bar's 18, 124, 510, 14 becomes 14, 121, 518, 20.
    fixedPositionSlider.setBounds (bar.expanded (scaled (4.0f), scaled (3.0f)));

    // Controls with equal or overlapping bounds belong to different modes. fixedPositionLabel,
    // discPositionLabel and discStartValue share one place: the first shows without host sync, the
    // second with it, the third in setup mode. updateSyncModeVisibility() keeps them apart, so a
    // control added here needs a place in its lists as well.
    const Place places[] = {
        { fixedPositionLabel, { { { 14, 140, 100, 29 }, { 18, 175, 125, 36 }, { 21, 211, 150, 44 } } } },
        { discPositionLabel, { { { 14, 140, 100, 29 }, { 18, 175, 125, 36 }, { 21, 211, 150, 44 } } } },
        { discStartValue, { { { 14, 140, 100, 29 }, { 18, 175, 125, 36 }, { 21, 211, 150, 44 } } } },
        { discPositionDiameterLabel, { { { 18, 160, 120, 29 }, { 23, 200, 150, 36 }, { 27, 241, 180, 44 } } } },
        { discStartTitle, { { { 18, 160, 100, 29 }, { 23, 200, 125, 36 }, { 27, 241, 150, 44 } } } },
        { setStartButton, { { { 110, 144, 50, 26 }, { 138, 180, 63, 33 }, { 165, 217, 75, 39 } } } },
        { positionLabel, { { { 210, 140, 100, 29 }, { 263, 175, 125, 36 }, { 315, 211, 150, 44 } } } },
        { positionTitle, { { { 210, 160, 100, 29 }, { 263, 200, 125, 36 }, { 315, 241, 150, 44 } } } },
        { editMarkerButton, { { { 170, 144, 130, 26 }, { 213, 180, 163, 33 }, { 255, 217, 195, 39 } } } },
        { addMarkerButton, { { { 298, 144, 28, 26 }, { 373, 180, 35, 33 }, { 447, 217, 42, 39 } } } },
        { discDurationDiameterLabel, { { { 408, 160, 120, 29 }, { 511, 200, 150, 36 }, { 612, 241, 180, 44 } } } },
        { setEndButton, { { { 344, 144, 50, 26 }, { 430, 180, 63, 33 }, { 516, 217, 75, 39 } } } },
        { discTimeConfirm, { { { 344, 166, 50, 26 }, { 430, 208, 63, 33 }, { 516, 250, 75, 39 } } } },
        { discEndValue, { { { 382, 140, 100, 29 }, { 478, 175, 125, 36 }, { 573, 211, 150, 44 } } } },
        { discDurationLabel, { { { 382, 140, 100, 29 }, { 478, 175, 125, 36 }, { 573, 211, 150, 44 } } } },
        { discEndTitle, { { { 378, 160, 100, 29 }, { 473, 200, 125, 36 }, { 567, 241, 150, 44 } } } },
        { discTimeSetup, { { { 482, 144, 50, 26 }, { 603, 180, 63, 33 }, { 723, 217, 75, 39 } } } },
    };

    for (const auto& p : places)
        p.component.setBounds (p.bounds[at]);

    // Hangs the panel under the edit button, so it must follow the table above. At 1.0 the button
    // spans 170 to 300 and 144 to 170, which puts the panel's corner at 168, 166. Its size is not
    // set here.
    markerPanel.setTopLeft (editMarkerButton.getX() - scaled (2.0f), editMarkerButton.getBottom() - scaled (4.0f));

    // The countdown sits below the area of both marker buttons together; a button without a size
    // is left out of it. At 1.0 the two span 170 to 326, so the label is 156 wide and starts at
    // 164, 20 below their top.
    const auto marks = editMarkerButton.getBounds().isEmpty()  ? addMarkerButton.getBounds()
                       : addMarkerButton.getBounds().isEmpty() ? editMarkerButton.getBounds()
                                                               : editMarkerButton.getBounds().getUnion (addMarkerButton.getBounds());
    markerCountdownLabel.setBounds (marks.translated (0, scaled (20.0f)));

    // The end of the side hangs on the bar's right end; setup mode moves it further right.
    const auto endX = bar.getRight() + scaled (4.0f) - scaled (setupMode ? 100.0f : 150.0f);

    // Offsets are taken from endX. At 1.0 the bar ends at 528, so endX is 382, or 432 in setup
    // mode, and setEndButton lands 38 before it, at 344 or 394. The minus stands outside scaled()
    // so that the offset rounds like a length: at 1.25 endX is 478 and the button is at 430, as in
    // the table.
    const std::pair<juce::Component*, int> endGroup[] = {
        { &discDurationLabel, 0 },
        { &discEndValue, 0 },
        { &discEndTitle, -scaled (4.0f) },
        { &setEndButton, -scaled (38.0f) },
        { &discTimeConfirm, -scaled (38.0f) },
        { &discTimeSetup, scaled (100.0f) },
    };

    // Just the x is replaced. The y and the size are those the table has set, so this loop has to
    // come after it.
    for (const auto& [component, offset] : endGroup)
        component->setTopLeftPosition (endX + offset, component->getY());
}
