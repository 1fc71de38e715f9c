/*
 * Checks how numeric meters hold, format, lay out and paint their readings. Values enter through
 * pushValue() and setValue() or their pair forms; the tests then read the text, colours and
 * extremes, or paint into a recording canvas and inspect the fills in paint order. State and
 * listener tests run once, while geometry tests run at three scales and repeat the meters'
 * rounding with a small helper. Repaint tests install a recorder after the meter is sized and
 * shown, so that the recorded areas come from value changes.
 */
#include <gtest/gtest.h>

#include "common/MouseEvents.h"
#include "common/RepaintRecorder.h"
#include "common/TextRuns.h"
#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/meters/LinearMeter.h"
#include "gui/toolkit/meters/TempBoxMeter.h"

#include <cmath>

namespace
{
using Fill = RecordingGraphicsContext::Fill;

/** int(n x scale + 0.5) */
int r (float nominal, float scale)
{
    // Adding 0.5 before the truncation rounds positive products half up: 18 x 1.25 = 22.5 gives
    // 23, and 3 x 1.25 = 3.75 gives 4. Negative products would be pulled towards zero, so the
    // helper suits positive sizes.
    return (int) (nominal * scale + 0.5f);
}

class NumericMeters : public ::testing::TestWithParam<float>
{
protected:
    float s() const { return GetParam(); }
};

/** Remembers the order of the calls it hears, and can remove itself from the meter. */
struct RecordingListener : GenericMeter::Listener
{
    // The list is held by reference and shared by several listeners, so one vector shows the order
    // across all of them. It must outlive them.
    RecordingListener (std::vector<RecordingListener*>& calls, GenericMeter* removeFrom = nullptr)
        : order (calls)
        , meterToLeave (removeFrom)
    {
    }

    void meterClicked (GenericMeter* meter) override
    {
        // Recorded before the listener can leave, so its last call still shows in the list.
        order.push_back (this);
        clicked = meter;

        // Leaves from inside the callback, while the meter is still passing the click round. This
        // makes the meter cope with a listener list that shrinks under it.
        if (meterToLeave != nullptr)
            meterToLeave->removeListener (this);
    }

    void meterMenuRequested (const juce::MouseEvent& event, GenericMeter* meter) override
    {
        order.push_back (this);
        menuAt = event.position;
        clicked = meter;
    }

    std::vector<RecordingListener*>& order;
    GenericMeter* meterToLeave;
    GenericMeter* clicked = nullptr;
    juce::Point<float> menuAt;
};

// Keeps the paint order but drops every fill that is not a path, so a test can address shapes by
// index whatever rectangles are painted between them.
std::vector<Fill> pathFills (const RecordingGraphicsContext& context)
{
    std::vector<Fill> result;
    std::copy_if (context.fills.begin(), context.fills.end(), std::back_inserter (result), [] (const Fill& f)
                  { return f.kind == Fill::path; });
    return result;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Scales, NumericMeters, ::testing::Values (1.0f, 1.25f, 1.5f));

TEST (GenericMeter, DisplayShowsTheLargestReadingSinceTheLastDisplay)
{
    BoxMeter meter;

    meter.pushValue (3.0f, false);
    meter.pushValue (7.0f, false);
    // The third argument asks for a display. The text takes the peak of 3, 7 and 5, while
    // getValue1() keeps the newest reading, 5.
    meter.pushValue (5.0f, true);
    EXPECT_EQ (meter.getValueText(), "7.0");
    EXPECT_EQ (meter.getValue1(), 5.0f);

    // The peak was forgotten: the next display shows only what came after it.
    meter.pushValue (2.0f, false);
    // Had the 7 been kept, the text would read "7.0" again; the peak is now the larger of 2 and 4.
    meter.pushValue (4.0f, true);
    EXPECT_EQ (meter.getValueText(), "4.0");
}

TEST (GenericMeter, PairDisplayColoursByThePeaksButWritesTheCurrentValues)
{
    BoxMeter meter;
    meter.setWarningThreshold (8.0f);
    meter.setValueColour (juce::Colour (Palette::blue));

    meter.pushValuePair (1.0f, 9.0f, false);
    // The peaks are now 4 and 9. The 9 is over the threshold of 8 and turns the text pink,
    // although the text itself shows the current second value, 2.
    meter.pushValuePair (4.0f, 2.0f, true);
    EXPECT_EQ (meter.getValueText(), "4.0  2.0");
    EXPECT_EQ (meter.getValueTextColour(), juce::Colour (Palette::pink));

    // Below the threshold the value colour returns.
    meter.pushValuePair (3.0f, 2.0f, true);
    EXPECT_EQ (meter.getValueText(), "3.0  2.0");
    EXPECT_EQ (meter.getValueTextColour(), juce::Colour (Palette::blue));
}

TEST (GenericMeter, FormatValueDropsTheSignOfZeroAndShowsTheSpecialText)
{
    BoxMeter meter;

    struct Case
    {
        float value;
        int decimals;
        const char* expected;
    };

    const Case cases[] = {
        { -0.04f, 1, "0.0" },
        { -0.004f, 2, "0.00" },
        { -0.06f, 1, "-0.1" },
        { 12.345f, 2, "12.35" },
        { -100.0f, 1, "-100.0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (meter.formatValue (c.value, c.decimals), c.expected) << c.value;

    meter.setSpecialValue (-100.0f, "...");
    EXPECT_EQ (meter.formatValue (-100.0f, 1), "...");
    // The special value is matched on the number and not on its text: -100.01 also rounds to
    // "-100.0" but is not replaced by the dots.
    EXPECT_EQ (meter.formatValue (-100.01f, 1), "-100.0");
}

// A box meter takes the previous reading into its extremes when a new one arrives; a linear meter
// takes the new one at once. With 5, 8, 2 the box meter has 5 to 8 and the linear meter 2 to 8.
TEST (GenericMeter, ExtremesRunOneReadingBehindInBoxMetersAndNotInLinearMeters)
{
    BoxMeter box;
    LinearMeter linear;

    for (auto* meter : std::initializer_list<GenericMeter*> { &box, &linear })
        for (const auto v : { 5.0f, 8.0f, 2.0f })
            meter->setValue (v);

    // The box meter's extremes hold 5 (the seed) and 8; the 2 enters with the next reading.
    EXPECT_EQ (box.getExtremes1(), juce::Range<float> (5.0f, 8.0f));
    EXPECT_EQ (linear.getExtremes1(), juce::Range<float> (2.0f, 8.0f));

    box.resetExtremes (false);
    // The reset collapses the range onto the current reading, 2, including for a box meter whose
    // extremes had not yet taken it in.
    EXPECT_EQ (box.getExtremes1(), juce::Range<float> (2.0f, 2.0f));

    // A temperature box ignores a pair whose first value did not change.
    TempBoxMeter temperature;
    temperature.setValuePair (1.0f, 1.0f);
    temperature.setValuePair (1.0f, 5.0f);
    // The second value stays 1: the pair (1, 5) is dropped whole because its first value equals
    // the stored one.
    EXPECT_EQ (temperature.getValue2(), 1.0f);
}

TEST (GenericMeter, ColourMapColoursTheValueByTheCurrentReading)
{
    // Declared before the meter, which is given its address, so the ramp is destroyed after the
    // meter.
    const ColourRamp ramp (-0.5f, -0.1f, 0.1f, 0.5f, 0xff000000, 0xff808080, 0xffffffff);
    BoxMeter meter;
    meter.setColourMap (&ramp);

    meter.pushValue (0.3f, true);
    EXPECT_EQ (meter.getValueTextColour(), ramp.colourAt (0.3f));
    // -1 lies below the ramp's first stop, -0.5, and takes the first colour instead of running
    // past the end.
    meter.pushValue (-1.0f, true);
    EXPECT_EQ (meter.getValueTextColour().getARGB(), 0xff000000u);

    meter.setColourMap (nullptr);
    meter.pushValue (0.0f, true);
    // Without a map the reading 0 is no longer looked up; the expected colour is the same black as
    // for the reading before.
    EXPECT_EQ (meter.getValueTextColour().getARGB(), 0xff000000u);
}

// The listener list holds each listener once, skips null and is walked from the newest to the
// oldest. The test adds one listener twice and another that removes itself during the first click.
TEST (GenericMeter, ClicksReachListenersLastFirstAndListenersMayLeave)
{
    LinearMeter meter;
    meter.setSize (200, 80);
    std::vector<RecordingListener*> calls;
    RecordingListener first (calls), leaving (calls, &meter), last (calls);

    for (auto* listener : { &first, &leaving, &last, &first })
        meter.addListener (listener);

    meter.addListener (nullptr);

    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    meter.mouseUp (MouseEvents::make (meter, { 10, 10 }, left));
    // Four additions lead to three calls: the second addition of the first listener has no effect,
    // not even on its place in the order. The leaving listener does not make the meter skip the
    // next one.
    EXPECT_EQ (calls, (std::vector<RecordingListener*> { &last, &leaving, &first }));
    EXPECT_EQ (first.clicked, &meter);

    calls.clear();
    meter.mouseUp (MouseEvents::make (meter, { 10, 10 }, left));
    EXPECT_EQ (calls, (std::vector<RecordingListener*> { &last, &first }));

    // A right press asks for the menu; a right release and a left press do nothing.
    calls.clear();
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    meter.mouseDown (MouseEvents::make (meter, { 12, 34 }, right));
    meter.mouseUp (MouseEvents::make (meter, { 12, 34 }, right));
    meter.mouseDown (MouseEvents::make (meter, { 12, 34 }, left));
    // One round of calls for three events, so just the right press got through.
    EXPECT_EQ (calls, (std::vector<RecordingListener*> { &last, &first }));
    EXPECT_EQ (last.menuAt, juce::Point<float> (12, 34));
}

// At scale 1 the meter is 100 x 80. With a caption the value sits at (0, 54, 64, 20) and the unit
// at (68, 54, 20, 20); without one both move to y = 0. A temperature box keeps its value at the
// bottom in either case.
TEST_P (NumericMeters, BoxMeterPutsItsValueAtTheTopOnlyWithoutACaption)
{
    const auto u = r (20, s());

    for (const auto caption : { true, false })
    {
        SCOPED_TRACE (caption ? "with a caption" : "without a caption");
        BoxMeter box;
        TempBoxMeter temperature;

        for (auto* meter : std::initializer_list<BoxMeter*> { &box, &temperature })
        {
            meter->setLabels (caption ? "THD" : "", "%");
            // Set before the bounds, so that the layout done on resizing works with this scale.
            meter->setScale (s());
            meter->setBounds (0, 0, (int) (100 * s()), (int) (80 * s()));
        }

        const auto width = (int) (100 * s()), height = (int) (80 * s());
        const auto childBounds = [] (BoxMeter& meter, int index)
        { return meter.getChildComponent (index)->getBounds(); };

        // Children in order: caption, value, unit.
        EXPECT_EQ (childBounds (box, 0), caption ? juce::Rectangle<int> (0, r (3, s()), width, r (16, s())) : juce::Rectangle<int> (0, 0, width, 0));
        const juce::Rectangle<int> value (0, caption ? height - r (26, s()) : 0, width - r (16, s()) - u, r (20, s()));
        EXPECT_EQ (childBounds (box, 1), value);
        EXPECT_EQ (childBounds (box, 2), juce::Rectangle<int> (value.getRight() + r (4, s()), value.getY(), u, r (20, s())));

        const juce::Rectangle<int> bottomValue (0, height - r (26, s()), width - r (16, s()) - u, r (20, s()));
        EXPECT_EQ (childBounds (temperature, 1), bottomValue);
        // The unit starts 2 px lower and is 2 px shorter than the value, so at scale 1 both end at
        // y = 74.
        EXPECT_EQ (childBounds (temperature, 2), juce::Rectangle<int> (bottomValue.getRight() + r (4, s()), bottomValue.getY() + r (2, s()), u, r (18, s())));
    }
}

// The column is 28 px when full and the maximum is 100: 50 gives 50 / 100 x 28 = 14 px. Values
// over the maximum stay at 28, while negative values and NaN give 0. Pink starts at the maximum at
// the latest, and NaN keeps the value colour.
TEST_P (NumericMeters, ThermometerFillsToValueOverMaximumAndTurnsPink)
{
    struct Case
    {
        float value;
        float filled; // nominal pixels of the column above its stub
        bool pink;
    };

    const Case cases[] = { { 150.0f, 28.0f, true }, { 100.0f, 28.0f, true }, { 50.0f, 14.0f, false }, { -20.0f, 0.0f, false }, { NAN, 0.0f, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        TempBoxMeter meter;
        meter.setScale (s());
        meter.setBounds (0, 0, (int) (100 * s()), (int) (80 * s()));
        meter.setValueColour (juce::Colour (Palette::blue));
        meter.setValue (c.value);
        meter.setVisible (true);

        RecordingCanvas canvas (200, 200);
        meter.paint (canvas.g);

        // The indexes below count path fills in paint order, so a new path painted before the
        // column would shift them.
        const auto fills = pathFills (canvas.context);
        ASSERT_EQ (fills.size(), 4u); // box, thermometer, bulb, column

        // The outline fills its 21 x 53 box exactly.
        EXPECT_EQ (fills[1].getColour().getARGB(), 0xff444444u);
        EXPECT_NEAR (fills[1].getBounds().getX(), 34 * s(), 0.01f);
        EXPECT_NEAR (fills[1].getBounds().getHeight(), 53 * s(), 0.01f);

        const auto colour = juce::Colour (c.pink ? Palette::pink : Palette::blue);
        EXPECT_EQ (fills[2].getColour(), colour);
        EXPECT_EQ (fills[3].getColour(), colour);
        // The stub of 4 px is drawn even for an empty column: 0 gives 4 px and 50 gives 18 px at
        // scale 1.
        EXPECT_NEAR (fills[3].getBounds().getHeight(), (4.0f + c.filled) * s(), 0.01f);
        // The bottom is fixed and the column grows upwards from it.
        EXPECT_NEAR (fills[3].getBounds().getBottom(), 61.0f * s(), 0.01f);
    }
}

TEST_P (NumericMeters, TemperatureChangesRepaintOnlyTheThermometer)
{
    TempBoxMeter meter;
    meter.setScale (s());
    meter.setBounds (0, 0, (int) (100 * s()), (int) (80 * s()));
    meter.setVisible (true);
    // Installed after sizing and showing, so that the repaints those cause are not counted.
    auto& recorder = RepaintRecorder::installOn (meter);

    meter.setValue (20.0f);
    // The same value again must not repaint, hence a single recorded area below.
    meter.setValue (20.0f);
    ASSERT_EQ (recorder.areas.size(), 1u);
    EXPECT_EQ (recorder.areas[0], juce::Rectangle<int> (r (25, s()), r (20, s()), r (21, s()), r (53, s())));
}

// The range comes from the tick lists themselves. An empty major list still takes part as 0, so
// minor ticks 2 to 5 give 0 to 5; an empty minor list is left out, so major ticks 10 and 20 give
// 10 to 20.
TEST (LinearMeter, AutoRangeFollowsTheTicks)
{
    struct Case
    {
        const char* what;
        juce::Array<float> minor, major;
        juce::Range<float> expected;
    };

    const Case cases[] = {
        { "major ticks wider than minor", { -0.8f, -0.4f, 0.4f, 0.8f }, { -1.0f, 0.0f, 1.0f }, { -1.0f, 1.0f } },
        { "no major ticks count as 0", { 2.0f, 3.0f, 4.0f, 5.0f }, {}, { 0.0f, 5.0f } },
        { "no minor ticks", {}, { 10.0f, 20.0f }, { 10.0f, 20.0f } },
        { "downward", { 9.0f, 1.0f }, { 10.0f, 0.0f }, { 10.0f, 0.0f } },
        { "nothing", {}, {}, { 0.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        LinearMeter meter;
        meter.setTicksAutoRange (c.minor, c.major, {}, {});
        const auto range = meter.getRange();
        EXPECT_EQ (range.getStart(), c.expected.getStart()) << c.what;
        EXPECT_EQ (range.getEnd(), c.expected.getEnd()) << c.what;
    }
}

TEST_P (NumericMeters, LinearMeterLaysOutItsRowsAndDrawsTicksLabelsAndMarkers)
{
    LinearMeter meter;
    meter.setScale (s());
    meter.setBounds (0, 0, (int) (300 * s()), (int) (80 * s()));
    meter.setBarColour (juce::Colour (Palette::lightBlue));
    meter.setBarThickness (8);
    // In order: minor ticks, major ticks, label positions, label texts, then the start and end of
    // the range.
    meter.setTicks ({ 10.0f, 30.0f }, { 0.0f, 20.0f, 40.0f }, { 0.0f, 40.0f }, { "0", "40" }, 0.0f, 40.0f);
    // The bar thickness and ticks were set after the bounds, so the rows are laid out again with
    // them.
    meter.resized();
    meter.setVisible (true);

    const auto width = meter.getWidth();
    const auto side = r (18, s());
    const auto stripBottom = r (3, s()) + r (26, s());
    // At scale 1 this is (16, 33, 269, 8). The value track runs from 18 to 282, and the row
    // reaches 2 px further left and 3 px further right to hold a 5 px marker at either end.
    EXPECT_EQ (meter.getRow1(), juce::Rectangle<int> (side - (int) (5 * s() * 0.5f - 0.5f), stripBottom + r (4, s()), (int) (5 * s() + 0.5f) - 2 * side + width, r (8, s())));

    // Two readings are needed: they give the extremes 10 and 30 that the band spans, and the
    // second places the marker.
    meter.setValue (10.0f);
    meter.setValue (30.0f);

    RecordingCanvas canvas (width + 20, 200);
    meter.paint (canvas.g);

    // Pixels per unit of value: (300 - 36) / 40 = 6.6 at scale 1, so 10 lies at x = 84 and 30 at x
    // = 216.
    const auto k = (float) (width - 2 * side) / 40.0f;
    const auto& fills = canvas.context.fills;

    // Minor and major ticks, two rectangles in each shape.
    ASSERT_GE (fills.size(), 5u);
    EXPECT_EQ (fills[0].getColour().getARGB(), 0xff4c4c4cu);
    // Each tick starts on a whole pixel and is 1 px wide, so the shape runs from 84 to 217, 133 px
    // at scale 1. The 1 px is not scaled.
    EXPECT_EQ (fills[0].getBounds(), juce::Rectangle<float> ((float) (int) (10 * k + side), stripBottom - 2 * s(), (float) (int) (30 * k + side) - (float) (int) (10 * k + side) + 1, 2 * s()));
    EXPECT_EQ (fills[1].getColour().getARGB(), 0xffffffffu);
    EXPECT_NEAR (fills[1].getBounds().getHeight(), 4 * s(), 0.01f);

    const auto labels = findTextRuns (canvas.context, "40");
    ASSERT_EQ (labels.size(), 1u);
    EXPECT_FLOAT_EQ (labels[0].front().origin.y, (float) r (17, s()));

    // The row, the band over 10 .. 30 padded by half a marker, and the marker at 30.
    const auto marker = fills.back();
    EXPECT_EQ (marker.getColour(), juce::Colour (Palette::lightBlue));
    EXPECT_NEAR (marker.getBounds().getCentreX(), 30 * k + side, 0.01f);
    EXPECT_NEAR (marker.getBounds().getWidth(), 5 * s(), 0.01f);

    const auto band = fills[fills.size() - 2];
    // 26 is a tenth of 255, rounded up from 25.5.
    EXPECT_EQ (band.getColour(), juce::Colour (Palette::lightBlue).withAlpha ((juce::uint8) 26));
    // At scale 1 the band runs from 84 - 2.5 = 81.5 to 216 + 2.5 = 218.5, so a marker at either
    // extreme stays within it.
    EXPECT_NEAR (band.getBounds().getX(), 10 * k + side - 2.5f * s(), 0.01f);
    EXPECT_NEAR (band.getBounds().getRight(), 30 * k + side + 2.5f * s(), 0.01f);
}

TEST_P (NumericMeters, LinearMeterRunsDownwardAndKeepsMarkersInsideTheRange)
{
    LinearMeter meter;
    meter.setScale (s());
    meter.setBounds (0, 0, (int) (300 * s()), (int) (80 * s()));
    meter.setBarColour (juce::Colour (Palette::lightBlue));
    meter.setShowBar (false);
    meter.setTicks ({}, { 10.0f, 0.0f }, {}, {}, 10.0f, 0.0f);
    meter.setVisible (true);

    // Sets the value itself and paints on a new canvas, so the two calls inside one comparison may
    // run in either order. It relies on the marker being the last fill.
    const auto markerX = [&meter] (float value)
    {
        meter.setValue (value);
        RecordingCanvas canvas (meter.getWidth() + 20, 200);
        meter.paint (canvas.g);
        return canvas.context.fills.back().getBounds().getCentreX();
    };

    // Larger values further left; values past either end sit at that end.
    EXPECT_LT (markerX (8.0f), markerX (2.0f));
    EXPECT_FLOAT_EQ (markerX (15.0f), meter.xOf (10.0f));
    EXPECT_FLOAT_EQ (markerX (-5.0f), meter.xOf (0.0f));
    // The start of the range, here the larger number, lies at the left margin: 18 px at scale 1.
    EXPECT_FLOAT_EQ (meter.xOf (10.0f), (float) r (18, s()));

    // A value that is not a number draws no marker.
    meter.setValue (NAN);
    RecordingCanvas canvas (meter.getWidth() + 20, 200);
    meter.paint (canvas.g);
    EXPECT_NE (canvas.context.fills.back().getColour(), juce::Colour (Palette::lightBlue));
}

TEST_P (NumericMeters, DualLinearMeterHasTwoThinnerRows)
{
    LinearMeter meter;
    meter.setScale (s());
    meter.setBarThickness (8);
    meter.setBounds (0, 0, (int) (300 * s()), (int) (80 * s()));
    // Set after the bounds; the rows must follow without an explicit resized().
    meter.setDualMode (true);

    const auto row1 = meter.getRow1();
    // The thickness of 8 has no effect in dual mode: each row is 3, 4 or 5 px high at the three
    // scales, with a gap of 2, 3 or 3 px.
    EXPECT_EQ (row1.getHeight(), r (3, s()));
    EXPECT_EQ (meter.getRow2(), row1.translated (0, row1.getHeight() + r (2, s())));

    // Each changed value repaints its own row.
    meter.setVisible (true);
    auto& recorder = RepaintRecorder::installOn (meter);
    // The second value is passed as 0 and counts as unchanged, so the second row is not repainted.
    meter.setValuePair (1.0f, 0.0f);
    EXPECT_EQ (recorder.areas, (std::vector<juce::Rectangle<int>> { row1 }));
}
