/*
 * Checks one row of the statistics table without opening a window: how numbers are formatted in
 * metric and imperial, when a marker button shows, who hears a click, and the layout and colours.
 * Each test builds its own StatsRow, feeds it values, texts or positions, and reads back the
 * labels and buttons. The columns follow the same rules, so several tests loop over allColumns. A
 * marker click goes through the message queue, so the listener test dispatches messages before it
 * reads the log that its two Calls share.
 */
#include <gtest/gtest.h>

#include "common/MessageLoop.h"
#include "common/MouseEvents.h"
#include "framework/parameters/DistanceUnits.h"
#include "gui/inspection/statistics/StatsRow.h"
#include "gui/toolkit/colours/Palette.h"

#include <utility>
#include <vector>

namespace
{
// Turns each listener call into a line of text in a log owned by the test. Two listeners can write
// to one log, told apart by the name in front, so one comparison covers both who was called and in
// what order. The log is held by reference and must outlive the listener.
struct Calls : StatsRow::Listener
{
    explicit Calls (std::vector<juce::String>& logToUse, juce::String nameToUse)
        : log (logToUse)
        , name (std::move (nameToUse))
    {
    }

    void statsRowPositionClicked (StatsRow&, const juce::Array<double>& positions) override
    {
        juce::StringArray times;

        // The default number text drops a zero fraction, so the positions 2.0 and 3.0 are logged
        // as "2,3".
        for (auto t : positions)
            times.add (juce::String (t));

        log.push_back (name + " positions " + times.joinIntoString (","));
    }

    // The caption in the line shows which row was handed over.
    void statsRowClicked (StatsRow& row) override { log.push_back (name + " row " + row.getCaptionLabel().getText()); }

    std::vector<juce::String>& log;
    juce::String name;
};

constexpr StatsRow::Column allColumns[] = { StatsRow::head, StatsRow::min, StatsRow::max };
} // namespace

TEST (StatsRow, ValuesShowInTheDisplayUnitOfTheirTypeWithOneDecimal)
{
    struct Case
    {
        float value;
        int unitType;
        bool imperial;
        const char* text;
        const char* unit; // the unit text the page takes for the type
    };

    // Values are in metres or metres per second: 2.5e-5 m is 25.0 um or 25 / 25.4 = 0.98 mil, 0.3
    // m is 300.0 mm or 11.81 inch, 0.25 m/s is 25.0 cm/s or 9.84 inches per second. Metric texts
    // carry one decimal, imperial ones two. A value that rounds to zero must lose its minus sign.
    const Case cases[] = {
        { 2.5e-5f, 2, false, "25.0", "\xce\xbcm" },
        { 2.5e-5f, 2, true, "0.98", "mil" },
        { 0.3f, 1, false, "300.0", "mm" },
        { 0.3f, 1, true, "11.81", "inch" },
        { 0.25f, 4, false, "25.0", "cm/s" },
        { 0.25f, 4, true, "9.84", "IPS" },
        { -0.0f, 2, false, "0.0", "\xce\xbcm" },
        { -2.0e-8f, 2, false, "0.0", "\xce\xbcm" }, // -0.02 um would print as -0.0
        { -2.0e-8f, 2, true, "0.00", "mil" },
        { 3.0f, 7, false, "3.0", "" }, // a type without a factor shows the value as it is
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value) + " type " + juce::String (c.unitType) + (c.imperial ? " imperial" : " metric"));
        StatsRow row ("Excursion", false);
        // The system is chosen before a value arrives, so the first formatting must already follow
        // it. Switching afterwards is left to the next test.
        row.setImperial (c.imperial);

        for (auto column : allColumns)
        {
            row.setValue (column, c.value, c.unitType);
            EXPECT_EQ (row.getText (column), c.text);
            EXPECT_TRUE (row.isNumeric (column));
        }

        // The unit name is looked up apart from the row, with the same type and system as the
        // number. The mu takes two UTF-8 bytes, hence fromUTF8.
        EXPECT_EQ (distanceUnitName ((DistanceUnitType) c.unitType, c.imperial), juce::String::fromUTF8 (c.unit));
    }
}

TEST (StatsRow, TheUnitsSwitchReformatsOnlyTheNumericColumns)
{
    StatsRow row ("Width", false);
    // 6.0e-5 m is 60.0 um, or 60 / 25.4 = 2.36 mil.
    row.setHeadValue (6.0e-5f, 2);
    row.setMinText ("-", false);
    row.setMaxText ("...", false);

    row.setImperial (true);
    EXPECT_EQ (row.getText (StatsRow::head), "2.36");
    EXPECT_EQ (row.getText (StatsRow::min), "-");
    EXPECT_EQ (row.getText (StatsRow::max), "...");

    row.setImperial (false);
    // The text is made again from the stored value. Converting the rounded 2.36 mil back would
    // give 2.36 x 25.4 = 59.9.
    EXPECT_EQ (row.getText (StatsRow::head), "60.0");

    // Plain text turns the number off for good: the switch leaves it alone.
    row.setHeadText ("-", false);
    row.setImperial (true);
    EXPECT_EQ (row.getText (StatsRow::head), "-");
}

TEST (StatsRow, AMarkerShowsOnlyBesideANamedValueWithPositions)
{
    struct Case
    {
        const char* text; // nullptr: a formatted value
        juce::Array<double> positions;
        bool visible;
    };

    // A marker needs at least one position and a text that stands for a value. The placeholders
    // "-" and "..." and the empty text do not count as one, while "12.5" handed over as text does.
    const Case cases[] = {
        { nullptr, { 1.5 }, true },
        { nullptr, { 1.5, 2.5, 7.0 }, true },
        { nullptr, {}, false },
        { "12.5", { 1.5 }, true },
        { "-", { 1.5 }, false },
        { "...", { 1.5 }, false },
        { "", { 1.5 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text != nullptr ? c.text : "(value)");
        StatsRow row ("Velocity", false);

        for (auto column : allColumns)
        {
            // Positions must come before the text: the marker's visibility is worked out when a
            // text is set, from the positions held at that moment.
            row.setPositions (column, c.positions);
            EXPECT_FALSE (row.getMarkerButton (column).isVisible()) << "the marker waits for the next text";

            if (c.text == nullptr)
                row.setValue (column, 0.2f, 4);
            else
                row.setText (column, c.text, true);

            EXPECT_EQ (row.getMarkerButton (column).isVisible(), c.visible);
            // The button keeps its glyph even while it is hidden.
            EXPECT_EQ (row.getMarkerButton (column).getButtonText(), juce::String::charToString (0xf041));
        }
    }

    // Positions that go leave the marker until the next text.
    StatsRow row ("Land", false);
    row.setMinPositions ({ 4.0 });
    row.setMinValue (1.0e-5f, 2);
    row.setMinPositions ({});
    EXPECT_TRUE (row.getMarkerButton (StatsRow::min).isVisible());
    // The refresh needs no new value; it works out the visibility again, this time with no
    // positions.
    row.refreshMinText();
    EXPECT_FALSE (row.getMarkerButton (StatsRow::min).isVisible());

    // The header's titles come without positions.
    StatsRow header ({}, true);
    header.setHeadText ("Head", false);
    EXPECT_FALSE (header.getMarkerButton (StatsRow::head).isVisible());
}

TEST (StatsRow, MarkersReportTheirOwnColumnAndPressesOnTheCaptionReachTheRow)
{
    std::vector<juce::String> log;
    Calls first (log, "first"), second (log, "second");

    StatsRow row ("Diameter", false);
    // At this size the caption covers x from 0 to 109, which the point (10, 12) below relies on.
    // The row must also be visible, or getComponentAt finds nothing.
    row.setSize (404, 24);
    row.setVisible (true);
    row.addListener (&first);
    row.addListener (&second);

    // The columns have no position in common, so a click that reported the wrong column would show
    // in the log.
    row.setHeadPositions ({ 1.0 });
    row.setMinPositions ({ 2.0, 3.0 });
    row.setMaxPositions ({ 4.0, 5.0, 6.0 });

    // Values follow the positions so that the markers show.
    for (auto column : allColumns)
        row.setValue (column, 0.25f, 1);

    // triggerClick only posts the click, so nothing is logged until the messages are dispatched.
    row.getMarkerButton (StatsRow::min).triggerClick();
    dispatchPendingMessages();
    // Listeners are called from the last added to the first, so "second" comes before "first".
    EXPECT_EQ (log, (std::vector<juce::String> { "second positions 2,3", "first positions 2,3" }));

    // The caption lets the press through to the row; a value label keeps its own.
    log.clear();
    EXPECT_EQ (row.getComponentAt (10, 12), &row);
    EXPECT_EQ (row.getComponentAt (row.getValueLabel (StatsRow::max).getBounds().getCentre()), &row.getValueLabel (StatsRow::max));
    // A press on the row is reported within the call, so the log can be read without dispatching.
    row.mouseDown (MouseEvents::make (row, { 10.0f, 12.0f }));
    EXPECT_EQ (log, (std::vector<juce::String> { "second row Diameter", "first row Diameter" }));

    row.removeListener (&second);
    log.clear();
    row.getMarkerButton (StatsRow::max).triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (log, (std::vector<juce::String> { "first positions 4,5,6" }));
}

TEST (StatsRow, LayoutAt404By24ShiftsTheHeaderTitlesOverTheValues)
{
    // Expected bounds for one kind of row. Edges are cut to whole pixels, so 284.82 gives 284. In
    // the header only the min and max titles move left, by b = 12: 202 - 12 = 190 and 284 - 12 =
    // 272.
    struct Case
    {
        bool header;
        juce::Rectangle<int> caption, headLabel, minLabel, maxLabel, unit;
    };

    // w = 404, h = 24: b = 12, 0.27 w = 109.08, 0.5 w = 202, 0.705 w = 284.82, 0.85 w = 343.4, 0.2 w = 80.8.
    const Case cases[] = {
        { false, { 0, 0, 109, 24 }, { 109, 0, 80, 24 }, { 202, 0, 80, 24 }, { 284, 0, 80, 24 }, { 343, 0, 80, 24 } },
        { true, { 0, 0, 109, 24 }, { 109, 0, 80, 24 }, { 190, 0, 80, 24 }, { 272, 0, 80, 24 }, { 343, 0, 80, 24 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.header ? "header" : "value row");
        StatsRow row ("Excursion", c.header);
        row.setBounds (0, 0, 404, 24);

        EXPECT_EQ (row.getCaptionLabel().getBounds(), c.caption);
        EXPECT_EQ (row.getValueLabel (StatsRow::head).getBounds(), c.headLabel);
        EXPECT_EQ (row.getValueLabel (StatsRow::min).getBounds(), c.minLabel);
        EXPECT_EQ (row.getValueLabel (StatsRow::max).getBounds(), c.maxLabel);
        EXPECT_EQ (row.getUnitLabel().getBounds(), c.unit);

        // Markers stand left of the unshifted column edges: edge - int (0.18 h) - b.
        EXPECT_EQ (row.getMarkerButton (StatsRow::head).getBounds(), juce::Rectangle<int> (93, 2, 12, 19));
        // With int (0.18 x 24) = 4 the edges give 109 - 4 - 12 = 93, 202 - 4 - 12 = 186 and 284 -
        // 4 - 12 = 268. The header uses the same places, as only its titles are shifted.
        EXPECT_EQ (row.getMarkerButton (StatsRow::min).getBounds(), juce::Rectangle<int> (186, 2, 12, 19));
        EXPECT_EQ (row.getMarkerButton (StatsRow::max).getBounds(), juce::Rectangle<int> (268, 2, 12, 19));
    }
}

TEST (StatsRow, CaptionAndUnitAreGreyAndTheHeaderIsGreyThroughout)
{
    const auto grey = juce::Colour (Palette::grey);
    const auto textOf = [] (juce::Label& label)
    { return label.findColour (juce::Label::textColourId); };

    StatsRow row ("Width", false);
    EXPECT_EQ (textOf (row.getCaptionLabel()), grey);
    EXPECT_EQ (textOf (row.getUnitLabel()), grey);
    EXPECT_NE (textOf (row.getValueLabel (StatsRow::head)), grey);

    // Red first, so that the grey found at the end can only come from setValueColours. That call
    // takes colours for caption, head, min and max, and puts the unit back to grey by itself.
    row.getUnitLabel().setColour (juce::Label::textColourId, juce::Colours::red);
    row.setValueColours (juce::Colours::white, juce::Colours::orange, juce::Colours::blue, juce::Colours::pink);
    EXPECT_EQ (textOf (row.getCaptionLabel()), juce::Colours::white);
    EXPECT_EQ (textOf (row.getValueLabel (StatsRow::head)), juce::Colours::orange);
    EXPECT_EQ (textOf (row.getValueLabel (StatsRow::min)), juce::Colours::blue);
    EXPECT_EQ (textOf (row.getValueLabel (StatsRow::max)), juce::Colours::pink);
    EXPECT_EQ (textOf (row.getUnitLabel()), grey);

    StatsRow header ({}, true);

    for (auto* label : { &header.getCaptionLabel(), &header.getValueLabel (StatsRow::head), &header.getValueLabel (StatsRow::min), &header.getValueLabel (StatsRow::max), &header.getUnitLabel() })
        EXPECT_EQ (textOf (*label), grey);
}
