#include <gtest/gtest.h>

#include "common/MessageLoop.h"
#include "common/Watchdog.h"
#include "gui/editor/markers/MarkerPanel.h"
#include "gui/toolkit/colours/Palette.h"

#include <vector>

namespace
{
/** Notes what rows and lists tell, in order: "moved old new", "deleted time", "changed", "jump n". */
struct Notes : MarkerPanelRow::Listener,
               MarkerPanelListContent::Listener
{
    explicit Notes (std::vector<juce::String>& sharedLog, juce::String nameToUse = {})
        : log (sharedLog)
        , name (std::move (nameToUse))
    {
    }

    void markerTimeChanged (double oldSeconds, double newSeconds) override
    {
        log.push_back (name + "moved " + juce::String (oldSeconds) + " " + juce::String (newSeconds));
    }
    void markerDeleted (MarkerPanelRow& row) override { log.push_back (name + "deleted " + juce::String (row.getTime())); }
    void markersChanged() override { log.push_back (name + "changed"); }
    void jumpToMarker (int n) override { log.push_back (name + "jump " + juce::String (n)); }

    std::vector<juce::String>& log;
    juce::String name;
};

/** The panel as the editor sets it up: marker length 2 s, a side, the markers, placed. */
struct Panel
{
    explicit Panel (MarkerSet markers = { 10.0, 30.0 }, double sideLength = 600.0, float scale = 1.0f)
    {
        panel.setScale (scale);
        panel.getContent().setSideLength (sideLength);
        panel.getContent().rebuildRows();
        panel.setMarkerLength (2.0);
        panel.setMarkers (markers);
        panel.setTopLeft (168, 166);
        panel.getContent().addListener (&notes);
    }

    MarkerPanelRow& row (int i) { return panel.getContent().getRow (i); }

    std::vector<juce::String> log;
    Notes notes { log };
    MarkerPanel panel;
};

void type (MarkerPanelRow& row, const juce::String& text)
{
    row.getTimeField().setText (text, false);
}
} // namespace

TEST (MarkerPanelRow, EntriesReadAsTimesWithinTheSide)
{
    struct Case
    {
        const char* text;
        double sideLength, rowTime;
        double expected; // the row's time afterwards
        bool told;
    };

    const Case cases[] = {
        { "1:23.5", 10000.0, 30.0, 83.5, true },
        { "83.5", 10000.0, 30.0, 83.5, true },
        { "0:01:23", 10000.0, 30.0, 83.0, true },
        { "90:00", 10000.0, 30.0, 3600.0, true }, // minutes capped at 60
        { "1.000:30", 10000.0, 30.0, 3630.0, true }, // the dot in the first field goes, then the cap
        { "1:2:3:4", 10000.0, 30.0, 2 * 3600.0 + 3 * 60.0 + 4.0, true }, // only the last three fields
        { "1,5", 10000.0, 30.0, 1.5, true },
        { "1::5", 10000.0, 30.0, 3605.0, true }, // an empty field reads 0
        { "", 10000.0, 30.0, 30.0, false }, // the row's own time
        { "0:30", 10000.0, 30.0, 30.0, false },
        { "75", 60.0, 30.0, 58.0, true }, // above the side less one marker's gap
        { "5", 0.0, 30.0, 0.0, true }, // a side too short for any marker: 0, not -2
        { "5", 1.0, 0.0, 0.0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + c.text + "\" on a side of " + juce::String (c.sideLength));
        std::vector<juce::String> log;
        Notes notes (log);
        MarkerPanelRow row;
        row.setSideLength (c.sideLength);
        row.setTime (c.rowTime);
        row.addListener (&notes);

        type (row, c.text);
        row.commitTimeEntry();

        EXPECT_DOUBLE_EQ (row.getTime(), c.expected);

        if (c.told)
        {
            ASSERT_EQ (log.size(), 1u);
            EXPECT_EQ (log[0], "moved " + juce::String (c.rowTime) + " " + juce::String (c.expected));
            EXPECT_EQ (row.getTimeField().getText(), TimeText::formatMinutesSecondsMillis (c.expected));
        }
        else
        {
            EXPECT_TRUE (log.empty());
            EXPECT_EQ (row.getTimeField().getText(), c.text) << "an entry that changes nothing stays as typed";
        }
    }
}

TEST (MarkerPanelRow, ReturnCommitsEscapeRestoresAndANegativeTimeHidesTheRow)
{
    std::vector<juce::String> log;
    Notes first (log, "first "), second (log, "second ");
    MarkerPanelRow row;
    row.setTime (30.0);
    row.addListener (&first);
    row.addListener (&second);
    row.addListener (&first);

    auto& field = row.getTimeField();
    EXPECT_EQ (field.getText(), "00:30.000");

    // The field's own key handling: the commit arrives through the message queue.
    field.setText ("45", false);
    field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    dispatchPendingMessages();
    EXPECT_EQ (log, (std::vector<juce::String> { "second moved 30 45", "first moved 30 45" }));
    EXPECT_EQ (field.getText(), "00:45.000");

    field.setText ("50", false);
    field.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    dispatchPendingMessages();
    EXPECT_EQ (field.getText(), "00:45.000");
    EXPECT_DOUBLE_EQ (row.getTime(), 45.0);

    // Text typed in is filtered and limited to 11 characters.
    field.setText ({}, false);
    field.insertTextAtCaret ("1a:2-3,4.56789012345");
    EXPECT_EQ (field.getText(), "1:234.56789");

    row.getDeleteButton().triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (log.back(), "first deleted 45");

    for (const auto t : { -2.0, 12.0 })
    {
        row.setTime (t);
        EXPECT_EQ (field.isVisible(), t >= 0.0);
        EXPECT_EQ (row.getDeleteButton().isVisible(), t >= 0.0);
        EXPECT_EQ (field.getText(), t >= 0.0 ? "00:12.000" : "");
    }
}

TEST (MarkerPanelListContent, AddingSteppingDeletingAndMoving)
{
    const Watchdog watchdog; // a step of 0 would loop for ever

    Panel p ({ 10.0, 12.0 });
    auto& list = p.panel.getContent();

    list.addMarker (10.0);
    EXPECT_EQ (list.getMarkers(), (MarkerSet { 10.0, 12.0, 14.0 }));
    EXPECT_EQ (p.log, (std::vector<juce::String> { "changed" }));

    // A length of 0 or one that is not finite is refused, so the step still moves.
    for (const double bad : { 0.0, -2.0, (double) NAN, (double) INFINITY })
    {
        p.panel.setMarkerLength (bad);
        list.setMarkerLength (bad);
    }

    list.addMarker (14.0);
    EXPECT_EQ (list.getMarkers(), (MarkerSet { 10.0, 12.0, 14.0, 16.0 }));
    list.addMarker (NAN);
    list.addMarker (1.0e300); // no step moves a time this large: refused
    list.addMarker (1.0e300);
    EXPECT_EQ (list.getMarkers().size(), 5u);

    // A row's edit moves its marker; the rows stay until the editor sets the markers again.
    p.panel.setMarkers ({ 10.0, 30.0 });
    p.log.clear();
    type (p.row (1), "40");
    p.row (1).commitTimeEntry();
    EXPECT_EQ (list.getMarkers(), (MarkerSet { 10.0, 40.0 }));
    EXPECT_EQ (p.log, (std::vector<juce::String> { "changed" }));
    EXPECT_EQ (list.getNumRows(), 2);
}

// Two markers at one time would merge into one: the entry is refused and the field says why,
// whether the time was typed or the side's end clamped it there.
TEST (MarkerPanelListContent, AnEntryOnAnotherMarkersTimeIsRefusedAndTheFieldSaysSo)
{
    for (const auto* entry : { "99:99", "0:30" })
    {
        SCOPED_TRACE (entry);
        Panel p ({ 10.0, 20.0, 30.0 }, 60.0);
        type (p.row (0), "99:99"); // clamped to 58 s, a free time
        p.row (0).commitTimeEntry();
        type (p.row (2), "99:99");
        p.row (2).commitTimeEntry();
        ASSERT_EQ (p.panel.getMarkers(), (MarkerSet { 20.0, 30.0, 58.0 }));

        p.log.clear();
        auto& row = p.row (1);
        auto& field = row.getTimeField();
        type (row, entry);
        row.commitTimeEntry();

        EXPECT_EQ (p.panel.getMarkers(), (MarkerSet { 20.0, 30.0, 58.0 }));
        EXPECT_TRUE (p.log.empty());
        EXPECT_DOUBLE_EQ (row.getTime(), 20.0);
        EXPECT_TRUE (row.isEntryRefused());
        EXPECT_EQ (field.getText(), "taken");
        EXPECT_EQ (field.findColour (juce::TextEditor::textColourId), juce::Colour (Palette::red));

        // The note is no entry: committing it again, as losing the focus does, moves nothing.
        row.commitTimeEntry();
        EXPECT_EQ (p.panel.getMarkers(), (MarkerSet { 20.0, 30.0, 58.0 }));

        // Typing over it is a new entry, which a free time takes.
        field.insertTextAtCaret ("45");
        dispatchPendingMessages();
        EXPECT_FALSE (row.isEntryRefused());
        row.commitTimeEntry();
        EXPECT_EQ (p.panel.getMarkers(), (MarkerSet { 30.0, 45.0, 58.0 }));
        EXPECT_EQ (field.getText(), "00:45.000");
        EXPECT_EQ (field.findColour (juce::TextEditor::textColourId), juce::Colour (Palette::white));

        // Escape after a refusal shows the row's time again.
        type (row, "0:58");
        row.commitTimeEntry();
        field.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        dispatchPendingMessages();
        EXPECT_EQ (field.getText(), "00:45.000");
        EXPECT_FALSE (row.isEntryRefused());
    }
}

// A side keeps TimeText::maxMarkers; the rows' fields have no blinking caret of their own.
TEST (MarkerPanelListContent, ASideKeepsItsMostMarkersAndRowsRunNoCaretTimers)
{
    MarkerSet full;

    for (int i = 0; i < TimeText::maxMarkers; ++i)
        full.insert (i * 4.0);

    Panel p (full, 7200.0);
    auto& list = p.panel.getContent();
    list.addMarker (1.0);
    EXPECT_EQ (list.getMarkers(), full);
    EXPECT_TRUE (p.log.empty());
    ASSERT_EQ (list.getNumRows(), TimeText::maxMarkers);

    for (int i = 0; i < list.getNumRows(); ++i)
        EXPECT_FALSE (p.row (i).getTimeField().isCaretVisible()) << i;
}

TEST (MarkerPanelListContent, DeletingARowErasesItsOwnTimeWhateverItsFieldHolds)
{
    struct Case
    {
        const char* what;
        std::function<void (Panel&)> edit;
    };

    const Case cases[] = {
        { "as shown", [] (Panel&) {} },
        { "an unfinished entry", [] (Panel& p)
          { type (p.row (1), "45"); } },
        { "an empty field", [] (Panel& p)
          { type (p.row (1), ""); } },
        { "a field the side clamps now", [] (Panel& p)
          { p.panel.getContent().setSideLength (20.0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Panel p;
        c.edit (p);
        p.row (1).getDeleteButton().triggerClick();
        dispatchPendingMessages();

        EXPECT_EQ (p.panel.getMarkers(), (MarkerSet { 10.0 }));
        EXPECT_EQ (p.log, (std::vector<juce::String> { "changed" }));
    }
}

TEST (MarkerPanel, SizesScrollsAndLaysOutWithTheScale)
{
    struct Case
    {
        float scale;
        int markers;
        int height;
        bool scrolls;
    };

    const Case cases[] = {
        { 1.0f, 0, 38, false },
        { 1.0f, 3, 3 * 30 + 38, false },
        { 1.0f, 8, 8 * 30 + 38, false },
        { 1.0f, 9, 255 + 38, true },
        { 1.0f, 12, 255 + 38, true },
        { 1.5f, 8, 8 * 45 + 57, false },
        { 1.5f, 9, 383 + 57, true }, // rows taller than 255 x 1.5 scroll
        { 1.25f, 9, 319 + 48, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.markers) + " markers at " + juce::String (c.scale));
        MarkerSet markers;

        for (int i = 0; i < c.markers; ++i)
            markers.insert (10.0 * i);

        Panel p (markers, 600.0, c.scale);
        const auto r = [&c] (float n)
        { return (int) (n * c.scale + 0.5f); };
        auto& list = p.panel.getContent();

        EXPECT_EQ (p.panel.getBounds(), juce::Rectangle<int> (168, 166, r (170.0f), c.height));
        EXPECT_EQ (list.getNumRows(), c.markers);
        EXPECT_EQ (list.getHeight(), c.markers * r (30.0f));
        EXPECT_EQ (p.panel.getViewport().getBounds(), juce::Rectangle<int> (r (2.0f), r (24.0f) + r (2.0f), r (170.0f) - 4 * r (2.0f), c.height - 6 * r (2.0f) - r (24.0f)));
        EXPECT_EQ (p.panel.getViewport().getScrollBarThickness(), r (8.0f));
        EXPECT_EQ (p.panel.getViewport().getVerticalScrollBar().isVisible(), c.scrolls);
        EXPECT_FALSE (p.panel.getViewport().getHorizontalScrollBar().isVisible());

        for (int i = 0; i < c.markers; ++i)
        {
            auto& row = p.row (i);
            EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (0, i * r (30.0f), r (230.0f) - (c.scrolls ? r (10.0f) : 0), r (30.0f)));
            EXPECT_EQ (row.getNumberLabel().getText(), juce::String (i + 1));
            EXPECT_EQ (row.getTimeField().getBounds(), juce::Rectangle<int> (r (55.0f), r (3.0f), r (64.0f), r (30.0f)));
            EXPECT_EQ (row.getDeleteButton().getBounds(), juce::Rectangle<int> (r (128.0f), r (3.0f), r (26.0f), r (30.0f)));
            EXPECT_FLOAT_EQ (row.getTimeField().getFont().getHeight(), 16.0f * c.scale);
        }
    }

    // A new scale resizes the panel where it stands.
    Panel p ({ 10.0, 20.0, 30.0 });
    p.panel.setScale (1.5f);
    EXPECT_EQ (p.panel.getBounds(), juce::Rectangle<int> (168, 166, 255, 3 * 45 + 57));
    EXPECT_EQ (p.row (2).getBounds(), juce::Rectangle<int> (0, 90, 345, 45));
}

TEST (MarkerPanel, HighlightsTheRowsWhoseGapHoldsThePosition)
{
    struct Case
    {
        double position;
        bool first, second;
    };

    const Case cases[] = {
        { 9.99, false, false },
        { 10.0, true, false },
        { 12.0, true, false },
        { 12.01, false, false },
        { 31.0, false, true },
        { -1.0, false, false },
    };

    Panel p;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        p.panel.highlightPosition (c.position);
        const auto colour = [] (bool lit)
        { return juce::Colour (lit ? Palette::orange : 0xff808080u); };
        EXPECT_EQ (p.row (0).getNumberLabel().findColour (juce::Label::textColourId), colour (c.first));
        EXPECT_EQ (p.row (1).getNumberLabel().findColour (juce::Label::textColourId), colour (c.second));
    }

    // At -1 a marker at -1 stays dark too: nothing is highlighted without a position.
    Panel negative ({ -1.0 });
    negative.panel.highlightPosition (-1.0);
    EXPECT_EQ (negative.row (0).getNumberLabel().findColour (juce::Label::textColourId), juce::Colour (0xff808080));
}
