/*
 * Checks the geometry and painting of a ring-shaped ruler and a knob pointer by drawing them into
 * a recording canvas. The tests build a fresh object per case, and those that look at the drawing
 * pick out the recorded fills by their painting order. PathAngles then turns an outline into
 * angles and radii about the circle's centre. Both scales are expected to run from -132 to 132
 * degrees, clear of the seam at 180 where angles wrap and a smallest-to-largest extent would
 * mislead.
 */
#include <gtest/gtest.h>

#include "PathAngles.h"
#include "common/RecordingGraphicsContext.h"
#include "gui/toolkit/looks/LookDrawing.h"
#include "gui/toolkit/sliders/KnobPointer.h"
#include "gui/toolkit/sliders/RotaryRuler.h"

namespace
{
using Fill = RecordingGraphicsContext::Fill;

// Allows for float rounding after a translation. A failure is reported at these lines, not at the
// caller's, so callers set a SCOPED_TRACE to show which case it was.
void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-3);
    EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-3);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-3);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-3);
}

struct PaintedRuler
{
    // Paints once, straight into the canvas, so the ruler must have its size and settings before
    // this. The canvas is at least 1 x 1 even for a ruler without a size.
    explicit PaintedRuler (RotaryRuler& ruler)
        : canvas (juce::jmax (1, ruler.getWidth()), juce::jmax (1, ruler.getHeight()))
    {
        ruler.paint (canvas.g);
    }

    // In painting order: tick shadows, ticks, marker shadows, markers, then the band.
    const Fill& tickShadows() const { return canvas.context.fills.at (0); }
    // The indices hold only while each part makes exactly one fill. With fewer fills at() throws
    // instead of reading past the end. The reference points into canvas, so it must not outlive
    // this object.
    const Fill& ticks() const { return canvas.context.fills.at (1); }
    const Fill& markers() const { return canvas.context.fills.at (3); }

    RecordingCanvas canvas;
};
} // namespace

TEST (RotaryRuler, LaysItsCircleOutInTheTopSquare)
{
    struct Case
    {
        int width, height;
        float scale, inset, maxDiameter;
        juce::Rectangle<float> area;
    };

    // The circle takes the shorter side and is centred across but not down: 80 x 60 gives x = (80
    // + 0.5 - 60) / 2 = 10.25 and y = 0. The inset is multiplied by the scale: 4 x 1.5 = 6 on each
    // side leaves 88 of 100. A negative inset grows the circle, and one too large for it gives
    // size 0, not a negative size.
    const Case cases[] = {
        { 80, 60, 1.0f, 0.0f, 0.0f, { 10.25f, 0, 60, 60 } },
        { 60, 80, 1.0f, 0.0f, 0.0f, { 0, 0, 60, 60 } },
        { 100, 100, 1.5f, 4.0f, 0.0f, { 6, 6, 88, 88 } },
        { 100, 100, 1.0f, -5.0f, 0.0f, { -5, -5, 110, 110 } },
        { 100, 100, 1.0f, 0.0f, 51.0f, { 25, 0, 51, 51 } },
        { 10, 10, 1.0f, 8.0f, 0.0f, { 8, 8, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        RotaryRuler ruler;
        ruler.scale = c.scale;
        ruler.inset = c.inset;
        ruler.maxDiameter = c.maxDiameter;
        ruler.setSize (c.width, c.height);

        EXPECT_EQ (ruler.getArea(), c.area) << c.width << " x " << c.height;
    }
}

TEST (RotaryRuler, TicksAreWiderOnSmallerRings)
{
    struct Case
    {
        int size;
        float scale, maxDiameter, radians;
    };

    // The width depends on the size divided by the scale: 70 / 1.25 = 56 counts as small and gets
    // 0.0644, while 70 at scale 1 gets 0.0552. The last case shows that maxDiameter counts too, as
    // the ring is then smaller than its component.
    const Case cases[] = {
        { 50, 1.0f, 0.0f, 0.0644f },
        { 70, 1.25f, 0.0f, 0.0644f },
        { 70, 1.0f, 0.0f, 0.0552f },
        { 90, 1.5f, 0.0f, 0.0552f },
        { 100, 1.0f, 0.0f, 0.046f },
        { 100, 1.0f, 50.0f, 0.0644f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.size) + " px at " + juce::String (c.scale));
        RotaryRuler ruler;
        ruler.scale = c.scale;
        ruler.maxDiameter = c.maxDiameter;
        ruler.setSize (c.size, c.size);
        EXPECT_FLOAT_EQ (ruler.getTickSizeRadians(), c.radians);

        // One tick at twelve o'clock shows the width as drawn.
        ruler.startAngle = 0.0f;
        ruler.sweep = 0.0f;
        ruler.tickCount = 1;
        const PaintedRuler painted (ruler);
        const auto tick = PathAngles::extent (painted.ticks().shape, ruler.getArea().getCentre());
        // The drawn tick covers only 0.8 of the nominal angle, for example 0.8 x 0.046 = 0.0368
        // radians at 100 px.
        EXPECT_NEAR (tick.to - tick.from, 0.8f * c.radians, 1.0e-4);
        EXPECT_NEAR (tick.innerRadius, ruler.getArea().getWidth() * 0.5f * 0.904f, 0.01);
    }
}

TEST (RotaryRuler, FadeModesShadeTheTicksAcrossTheCircle)
{
    for (const auto mode : { RotaryRuler::fadeIn, RotaryRuler::fadeOut, RotaryRuler::uniform })
    {
        SCOPED_TRACE (mode);
        RotaryRuler ruler;
        ruler.fadeMode = mode;
        // Wider than high, so the square area differs from the component's bounds and the
        // gradient's end points show which of the two it follows.
        ruler.setSize (100, 80);
        const PaintedRuler painted (ruler);
        const auto area = ruler.getArea();

        for (const auto& [fill, colour] : { std::pair<const Fill&, juce::Colour> { painted.tickShadows(), ruler.shadowColour },
                                            std::pair<const Fill&, juce::Colour> { painted.ticks(), ruler.tickColour } })
        {
            const auto faint = LookDrawing::alphaTimes (colour, 0.1f);

            if (mode == RotaryRuler::uniform)
            {
                EXPECT_EQ (fill.fill.colour, colour);
                continue;
            }

            ASSERT_TRUE (fill.fill.isGradient());
            const auto& gradient = *fill.fill.gradient;
            EXPECT_EQ (gradient.getColour (0), mode == RotaryRuler::fadeIn ? faint : colour);
            EXPECT_EQ (gradient.getColour (1), mode == RotaryRuler::fadeIn ? colour : faint);
            EXPECT_EQ (gradient.point1, area.getTopLeft());
            EXPECT_EQ (gradient.point2, area.getTopRight());
        }

        // The shadow is the tick shape moved by the scale.
        expectNear (painted.tickShadows().getBounds(), painted.ticks().getBounds().translated (1.0f, 1.0f));
    }
}

TEST (RotaryRuler, MarksTheEndsAndAValueInsideItsRange)
{
    struct Case
    {
        float position, low, high;
        int markers;
        float valueDegrees;
    };

    // The marker's angle is -132 + 264 x the share of the range: 0.4 in 0.2..0.6 is half way, so 0
    // degrees, and 0.25 in 0..1 gives -66. A position at or below the low end adds no third
    // marker, while one above the high end is held at 132. With two markers valueDegrees is not
    // read.
    const Case cases[] = {
        { -1.0f, 0.0f, 1.0f, 2, 0.0f },
        { 0.0f, 0.0f, 1.0f, 2, 0.0f },
        { 0.5f, 0.0f, 1.0f, 3, 0.0f },
        { 0.4f, 0.2f, 0.6f, 3, 0.0f },
        { 0.25f, 0.0f, 1.0f, 3, -66.0f },
        { 2.0f, 0.0f, 1.0f, 3, 132.0f },
        { 0.5f, 0.5f, 0.5f, 2, 0.0f }, // an empty range has no place for it
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.position) + " in " + juce::String (c.low) + ".." + juce::String (c.high));
        RotaryRuler ruler;
        ruler.setSize (100, 100);
        ruler.setRange (c.low, c.high);
        ruler.setValuePosition (c.position);
        const PaintedRuler painted (ruler);

        const auto subPaths = PathAngles::subPaths (painted.markers().shape, ruler.getArea().getCentre());
        // Must stop the test on a mismatch, since the sub-paths are indexed below: the two ends
        // first, then the value.
        ASSERT_EQ ((int) subPaths.size(), c.markers);
        EXPECT_NEAR (PathAngles::degrees ((subPaths[0].from + subPaths[0].to) * 0.5f), -132.0f, 0.01);
        EXPECT_NEAR (PathAngles::degrees ((subPaths[1].from + subPaths[1].to) * 0.5f), 132.0f, 0.01);

        if (c.markers == 3)
        {
            EXPECT_NEAR (PathAngles::degrees ((subPaths[2].from + subPaths[2].to) * 0.5f), c.valueDegrees, 0.01);
        }
    }
}

TEST (RotaryRuler, TheBandIsDrawnOnlyWhenAskedFor)
{
    for (const auto band : { false, true })
    {
        RotaryRuler ruler;
        ruler.showBand = band;
        ruler.setSize (100, 100);
        const PaintedRuler painted (ruler);

        const auto& fills = painted.canvas.context.fills;
        // The band comes last, so the indices PaintedRuler uses are the same with and without it.
        EXPECT_EQ (fills.size(), band ? 5u : 4u);

        if (band)
        {
            EXPECT_EQ (fills.back().fill.colour, juce::Colour (0x44000000));
        }
    }
}

TEST (KnobPointer, IsAtLeastOnePointTwoPixelsWideAndPointsAtItsProportion)
{
    struct Case
    {
        int width, height;
        float proportion;
        float degrees;
    };

    // The angle is -132 + 264 x proportion, so 0.75 gives 66. The small sizes are there for the
    // minimum width, the oblong ones for the centring.
    const Case cases[] = {
        { 10, 10, 0.5f, 0.0f },
        { 24, 30, 0.0f, -132.0f },
        { 60, 40, 1.0f, 132.0f },
        { 200, 200, 0.75f, 66.0f },
        { 40, 40, 7.0f, 132.0f }, // limited to the scale
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        RecordingCanvas canvas (c.width, c.height);
        drawKnobPointer (canvas.g, 3, 4, c.width, c.height, c.proportion, 1.5f);

        ASSERT_EQ (canvas.context.fills.size(), 2u);
        const auto& shadow = canvas.context.fills[0];
        const auto& pointer = canvas.context.fills[1];
        EXPECT_EQ (shadow.fill.colour, juce::Colour (0x25000000));
        EXPECT_EQ (pointer.fill.colour, juce::Colour (0xffffffff));
        expectNear (shadow.getBounds(), pointer.getBounds().translated (1.5f, 1.5f));

        const auto size = (float) juce::jmin (c.width, c.height);
        // Unlike the ruler's area, the left edge is cut to a whole pixel: 60 x 40 gives 10.25,
        // then 10. The 3 and 4 passed to drawKnobPointer play no part in the expected centre.
        const auto x0 = c.width > c.height ? (float) (int) (((float) c.width + 0.5f - (float) c.height) * 0.5f) : 0.0f;
        const auto radius = size * 0.5f;
        const auto extent = PathAngles::extent (pointer.shape, { x0 + radius, radius });
        EXPECT_NEAR (PathAngles::degrees ((extent.from + extent.to) * 0.5f), c.degrees, 0.01);
        EXPECT_NEAR (extent.outerRadius, radius, 0.01);

        // Its width at the rim, measured across the pointer's direction.
        const auto halfAngle = (extent.to - extent.from) * 0.5f;
        // At 10 x 10 the radius is 5 and the nominal half angle of 0.048 would give only 0.48 px,
        // so the pointer has to widen. The factor 0.999 leaves room for rounding.
        EXPECT_GE (2.0f * radius * std::sin (halfAngle), 1.2f * 0.999f);

        if (c.width == 200)
        {
            // At radius 100 the nominal angle is about 9.6 px wide, far above the minimum, so the
            // limit must not change it.
            EXPECT_NEAR (halfAngle, 0.048f, 1.0e-4) << "a large knob keeps the nominal width";
        }
    }
}
