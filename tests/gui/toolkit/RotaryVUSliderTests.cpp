/*
 * Renders the two rotary sliders into a recording canvas and checks the shapes they fill against
 * angles, radii and rectangles worked out by hand. A paint test finds its shape by a colour of its
 * own through findFill, then PathAngles turns the path into start and end degrees plus outer and
 * inner radius about a given centre. The repaint tests use a recorder instead, which must be
 * installed after the knob is sized and shown so that only later changes count.
 */
#include <gtest/gtest.h>

#include "PathAngles.h"
#include "common/RecordingGraphicsContext.h"
#include "common/RepaintRecorder.h"
#include "gui/toolkit/sliders/RotaryVUSlider2.h"

namespace
{
using Fill = RecordingGraphicsContext::Fill;

// Returns the first solid fill of exactly this colour, skipping gradients and images, or null when
// there is none. The pointer refers into context.fills, so it is good only while the context lives
// and nothing more is painted.
const Fill* findFill (const RecordingGraphicsContext& context, juce::Colour colour)
{
    for (const auto& fill : context.fills)
        if (fill.fill.isColour() && fill.fill.colour == colour)
            return &fill;

    return nullptr;
}

/** A point in the middle of a ring of radius r and inner proportion p, at a proportion of a scale. */
juce::Point<int> onRing (juce::Point<float> centre, float r, float p, float proportion, float start, float sweep)
{
    // Zero degrees points up and angles grow clockwise, hence sine for x and minus cosine for y.
    // Proportion 0.75 with start -132 and sweep 264 gives 66 degrees; with r 40 and p 0.88 the
    // middle radius is 37.6, so about a centre of (40, 40) the point is (74, 25).
    const auto angle = juce::degreesToRadians (proportion * sweep + start);
    const auto middle = r * (1.0f + p) * 0.5f;
    return juce::Point<float> (centre.x + middle * std::sin (angle), centre.y - middle * std::cos (angle)).roundToInt();
}
} // namespace

TEST (RotaryVUSlider, StoresTheRangeInOrderAndRepaintsNothingForTheSameRangeAgain)
{
    RotaryVUSlider knob;
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 20);
    knob.setSize (80, 100);
    knob.setVisible (true);
    auto& repaints = RepaintRecorder::installOn (knob);

    knob.setVURange (0.7f, 0.2f);
    EXPECT_FLOAT_EQ (knob.getVULow(), 0.2f);
    EXPECT_FLOAT_EQ (knob.getVUHigh(), 0.7f);
    EXPECT_FALSE (repaints.areas.empty());

    repaints.clear();
    // The arguments are reversed again while the stored pair is already in order, so the knob has
    // to sort before it compares; comparing the raw arguments would see a change and repaint.
    knob.setVURange (0.7f, 0.2f);
    EXPECT_TRUE (repaints.areas.empty());
    EXPECT_EQ (repaints.wholeRepaints, 0);

    // NaN compares false with both limits, so it needs handling apart from a plain clamp. It ends
    // as 0, while 3 is cut to 1.
    knob.setVURange (std::numeric_limits<float>::quiet_NaN(), 3.0f);
    EXPECT_FLOAT_EQ (knob.getVULow(), 0.0f);
    EXPECT_FLOAT_EQ (knob.getVUHigh(), 1.0f);
}

TEST (RotaryVUSlider, RepaintsOnlyTheRingSegmentThatMoved)
{
    RotaryVUSlider knob;
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 20);
    knob.setSize (80, 100);
    knob.setVisible (true);
    knob.setVURange (0.2f, 0.7f);
    auto& repaints = RepaintRecorder::installOn (knob);

    knob.setVURange (0.2f, 0.8f);

    ASSERT_EQ (repaints.areas.size(), 1u);
    EXPECT_EQ (repaints.wholeRepaints, 0);

    const auto area = repaints.areas[0];
    // The 80 by 100 knob less its 20 pixel text box leaves an 80 by 80 square, so the centre is
    // (40, 40) and the radius 40.
    const juce::Point<float> centre (40.0f, 40.0f);
    const auto ringAt = [&] (float proportion)
    { return onRing (centre, 40.0f, 0.88f, proportion, -132.0f, 264.0f); };

    // Moving the high end from 0.7 to 0.8 changes only the arc from 52.8 to 79.2 degrees. 0.75
    // lies in it; 0.6 is lit before and after, and 0.2 is the end that stayed.
    EXPECT_TRUE (area.contains (ringAt (0.75f)));
    EXPECT_FALSE (area.contains (ringAt (0.6f)));
    EXPECT_FALSE (area.contains (ringAt (0.2f)));
}

TEST (RotaryVUSlider, RingsFollowTheirScales)
{
    struct Case
    {
        bool second; // RotaryVUSlider2
        int width, height, textBoxHeight;
        float ringWidth, ringInset, low, high;
        juce::Point<float> centre;
        float radius, from, to; // degrees
    };

    // The angles come from start + proportion * sweep, with a sweep of 264 degrees for the first
    // slider and 280 for the second. In the second row 0.25 gives -132 + 66 = -66 and 0.5 gives 0,
    // while the radius is 40 less the inset of 4.
    const Case cases[] = {
        { false, 80, 100, 20, 1.0f, 0.0f, 0.0f, 1.0f, { 40, 40 }, 40, -132, 132 },
        { false, 120, 100, 20, 0.5f, 4.0f, 0.25f, 0.5f, { 60.25f, 40 }, 36, -66, 0 },
        { true, 80, 110, 20, 0.55f, 0.0f, 0.0f, 1.0f, { 40, 40 }, 40, -140, 140 },
        { true, 80, 110, 20, 0.55f, 3.0f, 0.25f, 0.5f, { 40, 40 }, 40, -70, 0 }, // the inset is not used
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.second ? "RotaryVUSlider2 " : "RotaryVUSlider ") + juce::String (c.low) + ".." + juce::String (c.high));
        std::unique_ptr<RotaryVUSlider> knob (c.second ? new RotaryVUSlider2() : new RotaryVUSlider());
        knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, c.textBoxHeight);
        knob->setRingWidth (c.ringWidth);
        knob->ringInset = c.ringInset;
        knob->setSize (c.width, c.height);
        knob->setVURange (c.low, c.high);

        RecordingCanvas canvas (c.width, c.height);

        // The second slider draws its ring in paint, the first one in paintOverChildren, so each
        // is asked only for the pass that holds it.
        if (c.second)
            knob->paint (canvas.g);
        else
            knob->paintOverChildren (canvas.g);

        const auto* ring = findFill (canvas.context, juce::Colour (0xffff0000));
        ASSERT_NE (ring, nullptr);

        const auto extent = PathAngles::extent (ring->shape, c.centre);
        EXPECT_NEAR (PathAngles::degrees (extent.from), c.from, 0.01);
        EXPECT_NEAR (PathAngles::degrees (extent.to), c.to, 0.01);
        EXPECT_NEAR (extent.outerRadius, c.radius, 0.01);
        // The ring's thickness is 12 % of the radius times the ring width: radius 36 at width 0.5
        // gives an inner radius of 33.84.
        EXPECT_NEAR (extent.innerRadius, c.radius * (1.0f - 0.12f * c.ringWidth), 0.01);
    }
}

TEST (RotaryVUSlider, TheSecondRangeOfTheSecondSliderRunsInsideTheTrack)
{
    for (const auto scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        RotaryVUSlider2 knob;
        knob.scale = scale;
        knob.showSecondRange = true;
        knob.secondLow = 0.25f;
        knob.secondHigh = 0.75f;
        knob.secondRangeColour = juce::Colour (0xff00ff00);
        knob.setSize (100, 120);

        RecordingCanvas canvas (100, 120);
        knob.paint (canvas.g);

        const auto* range = findFill (canvas.context, juce::Colour (0xff00ff00));
        ASSERT_NE (range, nullptr);

        // The scaled 8 pixel margin is rounded to a whole number: 8 at scale 1, and 12 at scale
        // 1.5.
        const auto e = (float) (int) (scale * 8.0f + 0.5f);
        const auto extent = PathAngles::extent (range->shape, { 50.0f, 50.0f });
        EXPECT_NEAR (PathAngles::degrees (extent.from), -70.0f, 0.01);
        EXPECT_NEAR (PathAngles::degrees (extent.to), 70.0f, 0.01);
        EXPECT_NEAR (extent.outerRadius, (100.0f - e) * 0.5f, 0.01);
        // The factor 100 / (100 - e) cancels the margin, so the band is 6.5 pixels thick at both
        // scales: 46 to 39.5 at scale 1 and 44 to 37.5 at scale 1.5.
        EXPECT_NEAR (extent.innerRadius, (100.0f - e) * 0.5f * (1.0f - 100.0f / (100.0f - e) * 0.13f), 0.01);
    }
}

TEST (RotaryVUSlider, TheDotSitsWhereItsRuleSays)
{
    struct Case
    {
        int width;
        juce::Rectangle<float> bounds, expected;
    };

    // Bounds that are given are used as they stand; empty ones ask for a computed place. At width
    // 54 the numbers are a 50 pixel square at x 1.5, reduced on each side by 50 / 3.5. In the last
    // row a reduction of 20 leaves a width of 40, and the height of 35 stops at zero because JUCE
    // does not let it go negative.
    const Case cases[] = {
        { 80, { 10, 12, 6, 8 }, { 10, 12, 6, 8 } },
        { 54, {}, { 15.785714f, 14.285714f, 21.428572f, 21.428572f } },
        { 80, {}, juce::Rectangle<float> (-1.0f, 0.0f, 80.0f, 35.0f).reduced (70.0f / 3.5f) },
    };

    for (const auto& c : cases)
    {
        RotaryVUSlider knob;
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 35);
        knob.setSize (c.width, 100);
        knob.dotStyle = 1;
        knob.dotColour = juce::Colour (0xff0000ff);
        knob.dotBounds = c.bounds;

        RecordingCanvas canvas (c.width, 100);
        knob.paintOverChildren (canvas.g);

        const auto* dot = findFill (canvas.context, juce::Colour (0xff0000ff));
        ASSERT_NE (dot, nullptr) << c.width;
        EXPECT_NEAR (dot->getBounds().getX(), c.expected.getX(), 0.01);
        EXPECT_NEAR (dot->getBounds().getY(), c.expected.getY(), 0.01);
        EXPECT_NEAR (dot->getBounds().getWidth(), c.expected.getWidth(), 0.01);
        EXPECT_NEAR (dot->getBounds().getHeight(), c.expected.getHeight(), 0.01);
    }
}
