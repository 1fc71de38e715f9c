/*
 * Sends left clicks through native window peers to marker panels and checks which panels stay
 * visible and which callbacks arrive. Each EditorWindow puts a panel and two labels on a desktop
 * window and listens to the panel's content. Windows in one test write to the same log, each entry
 * starting with the window's name, so a reaction in the wrong window shows up. A click runs the
 * pending messages before it returns, so the checks see the settled state.
 */
#include <gtest/gtest.h>

#include "common/MessageLoop.h"
#include "gui/editor/markers/MarkerPanel.h"

#include <vector>

namespace
{
/** A window standing in for one plug-in instance's editor: a marker panel with three
    markers at its place under the "Track Marks" button, a label with a number in the strip
    above it, and another such label elsewhere. Jumps are noted with the window's name.
*/
struct EditorWindow : MarkerPanelListContent::Listener
{
    // Keeps a reference to the log, so the caller's vector must outlive the window.
    EditorWindow (juce::String nameToUse, int x, std::vector<juce::String>& sharedLog)
        : name (std::move (nameToUse))
        , log (sharedLog)
    {
        window.setBounds (x, 50, 500, 400);
        // Creates the native peer that click() sends its events through.
        window.addToDesktop (0);
        window.setVisible (true);

        window.addAndMakeVisible (panel);
        panel.getContent().setSideLength (600.0);
        panel.setMarkerLength (2.0);
        panel.setMarkers ({ 10.0, 30.0, 50.0 });
        panel.setTopLeft (168, 166);
        // Registered after the markers are set, so a callback made directly by those calls finds
        // no listener and leaves the log empty.
        panel.getContent().addListener (this);

        for (auto* label : { &labelAbove, &labelElsewhere })
        {
            label->setText (label == &labelAbove ? "7" : "3 markers", juce::dontSendNotification);
            window.addAndMakeVisible (label);
        }

        labelAbove.setBounds (172, 140, 30, 20); // in the strip where the opening button sits
        labelElsewhere.setBounds (20, 20, 80, 20);
        dispatchPendingMessages();
    }

    // The body runs before the members are destroyed, so the panel's content still exists here.
    ~EditorWindow() override { panel.getContent().removeListener (this); }

    // Logged too, so a press that alters markers fails a comparison that expects only a jump or
    // nothing.
    void markersChanged() override { log.push_back (name + " changed"); }
    void jumpToMarker (int n) override { log.push_back (name + " jump " + juce::String (n)); }

    /** A left-button press and release at a point of the window, as the window system delivers it. */
    void click (juce::Point<int> where)
    {
        auto* peer = window.getPeer();
        // A failed assertion leaves only this function; the calling test carries on.
        ASSERT_NE (peer, nullptr);
        const auto now = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where.toFloat(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
        // No modifiers means the button is up. The same point, 10 ms later, makes this a click and
        // not a drag.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where.toFloat(), juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now + 10);
        dispatchPendingMessages();
    }

    /** The centre of a row's number label, in the window. */
    juce::Point<int> rowNumber (int index)
    {
        auto& label = panel.getContent().getRow (index).getNumberLabel();
        return window.getLocalPoint (&label, label.getLocalBounds().getCentre());
    }

    juce::String name;
    std::vector<juce::String>& log;
    // Declared before the panel and labels, so it is destroyed after them and they can still
    // detach from their parent.
    juce::Component window;
    MarkerPanel panel;
    juce::Label labelAbove, labelElsewhere;
};
} // namespace

TEST (MarkerPanelOnDisplay, PressesOutsideItsWindowOrOnOtherLabelsDoNothing)
{
    enum Spot
    {
        rowNumber,
        rowField,
        labelAbove,
        labelElsewhere,
        addButtonPlace,
        emptyArea
    };

    struct Case
    {
        const char* what;
        bool inFirst;
        Spot spot;
        bool firstShows, secondShows;
        std::vector<juce::String> log;
    };

    // Row indices start at 0 but jumps count from 1: pressing row 1 logs "jump 2". A false flag
    // means the press hides that window's panel; the other window's panel stays.
    const Case cases[] = {
        { "a row's number", true, rowNumber, true, true, { "first jump 2" } },
        { "a row's time field", true, rowField, true, true, {} },
        { "a number label above the panel", true, labelAbove, true, true, {} },
        { "a number label elsewhere", true, labelElsewhere, false, true, {} },
        { "the add-marker button's place", true, addButtonPlace, false, true, {} },
        { "an empty part of the window", true, emptyArea, false, true, {} },
        { "a row's number in the other window", false, rowNumber, true, true, { "second jump 2" } },
        { "the other window's empty part", false, emptyArea, true, false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<juce::String> log;
        // Built anew for each case, because a press may hide a panel. The first spans x 40 to 540
        // and the second starts at 600, so they don't overlap.
        EditorWindow first ("first", 40, log), second ("second", 600, log);

        for (auto* w : { &first, &second })
        {
            w->panel.setVisible (true);
            ASSERT_TRUE (w->panel.isShowing());
        }

        auto& target = c.inFirst ? first : second;
        // These bounds are relative to the field's parent, so the centre is converted from the row
        // below.
        const auto field = target.panel.getContent().getRow (1).getTimeField().getBounds();
        juce::Point<int> where;

        switch (c.spot)
        {
            case rowNumber:
                where = target.rowNumber (1);
                break;
            case rowField:
                where = target.window.getLocalPoint (&target.panel.getContent().getRow (1), field.getCentre());
                break;
            case labelAbove:
                where = target.labelAbove.getBounds().getCentre();
                break;
            case labelElsewhere:
                where = target.labelElsewhere.getBounds().getCentre();
                break;
            case addButtonPlace:
                where = { 168 + 130 + 14, 166 - 12 };
                break;
            case emptyArea:
                where = { 450, 380 };
                break;
        }

        target.click (where);

        EXPECT_EQ (first.panel.isVisible(), c.firstShows);
        EXPECT_EQ (second.panel.isVisible(), c.secondShows);
        EXPECT_EQ (log, c.log);
    }
}

// Neither press may show the panel again or log a jump.
TEST (MarkerPanelOnDisplay, AHiddenPanelIgnoresPresses)
{
    std::vector<juce::String> log;
    EditorWindow window ("only", 40, log);
    // Taken while the panel is still in place, to press later where the number was.
    const auto number = window.rowNumber (0);
    window.panel.setVisible (false);

    window.click (window.labelAbove.getBounds().getCentre());
    window.click (number);
    EXPECT_FALSE (window.panel.isVisible());
    EXPECT_TRUE (log.empty());
}
