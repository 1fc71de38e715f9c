#include <gtest/gtest.h>

#include "common/RecordingGraphicsContext.h"
#include "common/TextRuns.h"
#include "gui/inspection/microscope/MicroscopeOverlay.h"

#include <map>

namespace
{
MicroscopeOverlay overlayOf (float pixelsPerMm, bool imperial = false, int reticle = MicroscopeOverlay::ruler, float scale = 1.0f, int width = 548, int height = 479)
{
    MicroscopeOverlay::View view;
    view.width = width;
    view.height = height;
    view.uiScale = scale;
    view.pixelsPerMm = pixelsPerMm;
    view.imperial = imperial;
    view.reticleMode = reticle;
    view.magnification = 203.0f;
    return MicroscopeOverlay::compute (view);
}

/** For each tick height, the smallest distance of a tick from the centre: the level's spacing. */
std::map<int, int> spacingByHeight (const MicroscopeOverlay& overlay)
{
    std::map<int, int> spacings;

    for (const auto& tick : overlay.rulerTicks)
    {
        const auto offset = std::abs ((int) tick.getX() - overlay.view.width / 2);
        const auto height = (int) tick.getHeight();
        const auto found = spacings.find (height);
        spacings[height] = found == spacings.end() ? offset : std::min (found->second, offset);
    }

    return spacings;
}
} // namespace

TEST (MicroscopeOverlay, ScaleLevelsPickTheBarAndLabelOfTheFinestThatApplies)
{
    struct Case
    {
        float pixelsPerMm;
        bool imperial;
        float length;
        const char* label;
    };

    const Case cases[] = {
        { 0.45f, false, 0.0f, "" }, // at the first threshold: no level yet
        { 0.46f, false, 4.6f, "1 cm" },
        { 5.0f, false, 5.0f, "1 mm" },
        { 2.0f, true, 5.08f, "1/10\"" }, // 2 px/mm is 5.08 px per tenth of an inch
        { 100.0f, false, 10.0f, "100 \xce\xbcm" },
        { 500.0f, false, 5.0f, "10 \xce\xbcm" },
        { 500.0f, true, 12.7f, "1 mil" },
        { 0.2f, true, 5.08f, "1\"" }, // 0.508 px per tenth of an inch
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pixelsPerMm) + (c.imperial ? " imperial" : " metric"));
        const auto overlay = overlayOf (c.pixelsPerMm, c.imperial);
        EXPECT_NEAR (overlay.scaleLength, c.length, 1e-4);
        EXPECT_EQ (overlay.scaleLabel, juce::String::fromUTF8 (c.label));
    }
}

TEST (MicroscopeOverlay, RulerTicksOfEachLevelReachPastHalfTheView)
{
    // 5 px/mm: the centimetre level ticks every 50 px (40 high), the millimetre level every 5 px (30 high).
    const auto overlay = overlayOf (5.0f);
    EXPECT_EQ (spacingByHeight (overlay), (std::map<int, int> { { 40, 50 }, { 30, 5 } }));

    // Each level stops after the first tick at or beyond half the width; ticks outside the view are left out.
    for (const auto& tick : overlay.rulerTicks)
    {
        EXPECT_GT (tick.getX(), 0.0f);
        EXPECT_LT (tick.getX(), 548.0f);
        EXPECT_FLOAT_EQ (tick.getCentreY(), 239.0f);
    }

    // Half the width is 274: the 50 px level ends at k = 6 (300, outside), the 5 px level at
    // k = 55 (275, outside), so k = 1..5 and k = 1..54 on both sides.
    EXPECT_EQ (overlay.rulerTicks.size(), 2 * 5 + 2 * 54);

    // At 1.5 the heights scale.
    EXPECT_EQ (spacingByHeight (overlayOf (5.0f, false, MicroscopeOverlay::ruler, 1.5f)), (std::map<int, int> { { 60, 50 }, { 45, 5 } }));
}

TEST (MicroscopeOverlay, ReticleModesChooseTheMarksAndTicks)
{
    struct Case
    {
        int mode;
        int marks, ticks;
        juce::Rectangle<float> line;
    };

    const Case cases[] = {
        { MicroscopeOverlay::ruler, 2, 118, { 0.0f, 240.0f, 548.0f, 1.0f } }, // across the view at int (479 x 0.5 + 0.5)
        { MicroscopeOverlay::hairCross, 2, 0, { 239.0f, 239.0f, 70.0f, 1.0f } },
        { MicroscopeOverlay::none, 0, 0, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        const auto overlay = overlayOf (5.0f, false, c.mode);
        ASSERT_EQ (overlay.reticleMarks.size(), c.marks);
        EXPECT_EQ (overlay.rulerTicks.size(), c.ticks);

        if (c.marks > 0)
        {
            EXPECT_EQ (overlay.reticleMarks[0], (juce::Rectangle<float> { 274.0f, 239.0f - 35.0f, 1.0f, 70.0f }));
            EXPECT_EQ (overlay.reticleMarks[1], c.line);
        }

        // The scale bar and its texts stay whatever the reticle.
        EXPECT_EQ (overlay.scaleBar.size(), 3);
        EXPECT_EQ (overlay.scaleLabel, "1 mm");
    }
}

TEST (MicroscopeOverlay, ScaleBarEndsAtItsRightTickAndWithoutALevelCollapses)
{
    const auto bar = overlayOf (5.0f, false, MicroscopeOverlay::ruler, 1.25f).scaleBar;
    ASSERT_EQ (bar.size(), 3);
    const auto right = 548.0f - 85.0f * 1.25f;
    EXPECT_EQ (bar[0], (juce::Rectangle<float> { (float) (int) (right + 0.5f), 30.0f - 7.5f * 1.25f, 1.0f, 15.0f * 1.25f }));
    EXPECT_FLOAT_EQ (bar[1].getX(), (float) (int) (right - 5.0f + 0.5f));
    EXPECT_EQ (bar[2], (juce::Rectangle<float> { right - 5.0f, 30.0f, 5.0f, 1.0f }));

    // No level: both end ticks at the same place, an empty bar, no label.
    const auto none = overlayOf (0.3f);
    ASSERT_EQ (none.scaleBar.size(), 3);
    EXPECT_EQ (none.scaleBar[0], none.scaleBar[1]);
    EXPECT_TRUE (none.scaleBar[2].isEmpty());
    EXPECT_TRUE (none.scaleLabel.isEmpty());
    EXPECT_TRUE (none.rulerTicks.isEmpty());
}

TEST (MicroscopeOverlay, PaintsMagnificationAndScaleTextsOverShadowedMarks)
{
    const auto overlay = overlayOf (5.0f, false, MicroscopeOverlay::hairCross);
    EXPECT_EQ (overlay.magnificationText, "203.0 x\n");

    RecordingCanvas canvas (548, 479);
    overlay.paint (canvas.g);

    EXPECT_EQ (findTextRuns (canvas.context, "203.0 x").size(), 1u);
    EXPECT_EQ (findTextRuns (canvas.context, "1 mm").size(), 1u);

    // Marks are white at the centre over a dark shadow one pixel to each side.
    const auto centre = canvas.image.getPixelAt (274, 260);
    EXPECT_EQ (centre.getRed(), 255);
    EXPECT_GT (centre.getAlpha(), 200);
    EXPECT_GT (canvas.image.getPixelAt (275, 260).getAlpha(), 0);
    EXPECT_LT (canvas.image.getPixelAt (275, 260).getRed(), 10);
    EXPECT_EQ (canvas.image.getPixelAt (277, 260).getAlpha(), 0);
}

TEST (MicroscopeOverlay, ARepaintRenewsTheStripAndTheReticleBandWhereAllTheMarksLie)
{
    struct Case
    {
        float scale;
        int reticle;
        bool force, band;
        int strip, bandTop, bandHeight; // at 548 x 479
    };

    const Case cases[] = {
        { 1.0f, MicroscopeOverlay::ruler, false, true, 40, 199, 80 },
        { 1.0f, MicroscopeOverlay::hairCross, false, true, 40, 199, 80 },
        { 1.0f, MicroscopeOverlay::none, false, false, 40, 199, 80 },
        { 1.0f, MicroscopeOverlay::none, true, true, 40, 199, 80 },
        { 1.25f, MicroscopeOverlay::ruler, false, true, 50, 189, 100 },
        { 1.5f, MicroscopeOverlay::ruler, true, true, 60, 179, 120 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + " reticle " + juce::String (c.reticle) + (c.force ? " forced" : ""));
        const auto area = MicroscopeOverlay::repaintArea (548, 479, c.scale, c.reticle, c.force);

        EXPECT_TRUE (area.containsRectangle ({ 0, 0, 548, c.strip }));
        EXPECT_FALSE (area.containsPoint ({ 0, c.strip }) && ! c.band);
        EXPECT_EQ (area.containsRectangle ({ 0, c.bandTop, 548, c.bandHeight }), c.band);
        EXPECT_EQ (area.getBounds().getBottom(), c.band ? c.bandTop + c.bandHeight : c.strip);

        // Every mark, with its one-pixel shadow, and the boxes lie inside what is renewed: close
        // up, where the ruler's ticks are the tallest.
        const auto overlay = overlayOf (5000.0f, false, c.reticle, c.scale);
        const auto forced = MicroscopeOverlay::repaintArea (548, 479, c.scale, c.reticle, true);
        juce::Array<juce::Rectangle<float>> marks (overlay.rulerTicks);
        marks.addArray (overlay.reticleMarks);
        marks.addArray (overlay.scaleBar);
        marks.add ({ 20.0f * c.scale, 15.0f * c.scale, 50.0f * c.scale, 19.0f * c.scale });
        marks.add ({ 548.0f - 75.0f * c.scale, 15.0f * c.scale, 50.0f * c.scale, 19.0f * c.scale });

        for (const auto& mark : marks)
            EXPECT_TRUE (forced.containsRectangle (mark.expanded (1.0f).getSmallestIntegerContainer().getIntersection ({ 0, 0, 548, 479 }))) << mark.toString();
    }
}
