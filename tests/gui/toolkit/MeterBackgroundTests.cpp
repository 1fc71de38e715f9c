/*
 * Feeds synthetic mouse events straight into the handlers of a mode caption and checks which modes
 * its listeners hear of. Most tests build a Caption, which names the modes, sets click mode, start
 * index and bounds, and then attaches its listener. A click or wheel turn goes through the
 * background's handlers to the listener, whose recorded indices are compared with the expected
 * list; an empty list means no notification at all. The last tests read the mode menu and the
 * drawing of the panel that owns such a background.
 */
#include <gtest/gtest.h>

#include "common/MouseEvents.h"
#include "common/RecordingGraphicsContext.h"
#include "gui/toolkit/meters/MainMeterBackground.h"
#include "gui/toolkit/meters/MeterBackground.h"

namespace
{
// Asks the background for its index during the callback, so each entry shows the state a listener
// sees at that moment, and the list's length counts the notifications.
struct ModeListener : MeterBackground::Listener
{
    void meterModeChanged (MeterBackground* background) override
    {
        modes.push_back (background->getModeIndex());

        // The index is recorded before this point because reset() destroys the very object that is
        // calling; from here on the background pointer dangles.
        if (deletes != nullptr)
            deletes->reset();
    }

    void meterAltClicked (MeterBackground*) override { ++altClicks; }

    std::vector<int> modes;
    int altClicks = 0;
    // Points at the test's own owning pointer, so the test can see it turn null. Left null, the
    // listener just records.
    std::unique_ptr<MeterBackground>* deletes = nullptr;
};

/** A caption with four modes, 100 x 40 px, and a listener. */
struct Caption
{
    explicit Caption (int clickMode, int mode = 0)
    {
        background.setModeNames ({ "Peak", "RMS", "LUFS", "Crest" });
        // The names come first so that the start index has a range to lie in. The listener is
        // added last, so nothing done during setup can end up in its list.
        background.setClickMode (clickMode);
        background.setModeIndex (mode);
        background.setBounds (0, 0, 100, 40);
        background.addListener (&listener);
    }

    // Presses and releases at one spot. x is fixed in the middle because the tests vary just the
    // height; extra is joined to the left button, not put in its place.
    void click (float y, juce::ModifierKeys::Flags extra = juce::ModifierKeys::noModifiers)
    {
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extra);
        background.mouseDown (MouseEvents::make (background, { 50.0f, y }, mods));
        background.mouseUp (MouseEvents::make (background, { 50.0f, y }, mods));
    }

    // A negative deltaY turns toward the user, which means the next mode unless reversed is set.
    void wheel (float deltaY, bool reversed = false)
    {
        background.mouseWheelMove (MouseEvents::make (background, { 50, 20 }), MouseEvents::wheel (deltaY, false, reversed));
    }

    MeterBackground background;
    ModeListener listener;
};
} // namespace

TEST (MeterBackground, ClickModeOneStepsForwardAndWraps)
{
    Caption caption (MeterBackground::stepsAndWraps, 2);

    // From 2 the clicks give 3, then 0 by wrapping, then 1. Their heights lie in both halves and
    // on the middle, which shows that the position has no say in this click mode.
    caption.click (5);
    caption.click (35);
    caption.click (20);
    EXPECT_EQ (caption.listener.modes, (std::vector<int> { 3, 0, 1 }));
    EXPECT_FALSE (caption.background.isPressed());
}

TEST (MeterBackground, ClickModeTwoStepsByHalfWithoutWrappingAndStillNotifies)
{
    struct Case
    {
        int from;
        float y; // the caption is 40 px high
        int to;
    };

    // A click on the exact middle, y = 20 of 40, counts as the lower half and steps 1 to 2. At the
    // ends the index stays put, yet one notification with the unchanged index is still expected.
    const Case cases[] = { { 3, 30, 3 }, { 0, 10, 0 }, { 1, 30, 2 }, { 2, 10, 1 }, { 1, 20, 2 } };

    for (const auto& c : cases)
    {
        Caption caption (MeterBackground::stepsUpOrDown, c.from);
        caption.click (c.y);
        EXPECT_EQ (caption.listener.modes, (std::vector<int> { c.to })) << c.from << " at " << c.y;
    }

    // A caption less than 2 px high has no upper half: every click steps forward.
    Caption flat (MeterBackground::stepsUpOrDown, 1);
    flat.background.setSize (100, 1);
    flat.click (0);
    EXPECT_EQ (flat.listener.modes, (std::vector<int> { 2 }));
}

TEST (MeterBackground, WheelStepsByDirectionAndClickMode)
{
    struct Case
    {
        const char* what;
        int clickMode, from;
        float deltaY;
        bool reversed;
        std::vector<int> modes;
    };

    const auto notch = MouseEvents::notchDeltaY;
    // At an end without wrapping the wheel stays silent, unlike a click there, which notifies with
    // the same index. Hence the empty lists instead of { 3 } and { 0 }.
    const Case cases[] = {
        { "toward the user: next", 1, 1, -notch, false, { 2 } },
        { "away from the user at 0 wraps to the last", 1, 0, notch, false, { 3 } },
        { "toward the user at the last wraps to 0", 1, 3, -notch, false, { 0 } },
        { "a reversed wheel turns the other way", 1, 1, -notch, true, { 0 } },
        { "no wrap at the end", 2, 3, -notch, false, {} },
        { "no wrap at the start", 2, 0, notch, false, {} },
        { "steps back", 2, 2, notch, false, { 1 } },
        { "click mode 0", 0, 1, -notch, false, {} },
        { "no vertical movement", 1, 1, 0.0f, false, {} },
    };

    for (const auto& c : cases)
    {
        Caption caption (c.clickMode, c.from);
        caption.wheel (c.deltaY, c.reversed);
        EXPECT_EQ (caption.listener.modes, c.modes) << c.what;
    }

    // A disabled parent stops the wheel.
    juce::Component parent;
    Caption caption (MeterBackground::stepsAndWraps, 1);
    parent.addChildComponent (caption.background);
    // JUCE counts a component as disabled when its parent is, so the caption's own flag stays set.
    // With the parent enabled, this turn would step from 1 to 2.
    parent.setEnabled (false);
    caption.wheel (-notch);
    EXPECT_TRUE (caption.listener.modes.empty());
}

TEST (MeterBackground, AltClickTellsListenersAndKeepsTheMode)
{
    Caption caption (MeterBackground::stepsAndWraps, 1);
    // Without Alt, this click would step from 1 to 2 and fill the mode list.
    caption.click (20, juce::ModifierKeys::altModifier);

    EXPECT_EQ (caption.listener.altClicks, 1);
    EXPECT_TRUE (caption.listener.modes.empty());
    EXPECT_EQ (caption.background.getModeIndex(), 1);

    // Click mode 0 ignores even that.
    Caption ignoring (MeterBackground::ignoresClicks, 1);
    ignoring.click (20, juce::ModifierKeys::altModifier);
    ignoring.click (20);
    EXPECT_EQ (ignoring.listener.altClicks, 0);
    EXPECT_TRUE (ignoring.listener.modes.empty());
}

TEST (MeterBackground, WithoutModesClicksAndTheWheelChangeNothing)
{
    for (const auto clickMode : { 1, 2 })
    {
        // Built by hand because Caption would give it four names. The presses cover both halves
        // and the wheel both directions, so every way of stepping is tried in either click mode.
        MeterBackground background;
        ModeListener listener;
        background.setBounds (0, 0, 100, 40);
        background.setClickMode (clickMode);
        background.addListener (&listener);

        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        background.mouseDown (MouseEvents::make (background, { 50, 10 }, left));
        background.mouseDown (MouseEvents::make (background, { 50, 30 }, left));
        background.mouseWheelMove (MouseEvents::make (background, { 50, 20 }), MouseEvents::wheel (-MouseEvents::notchDeltaY));
        background.mouseWheelMove (MouseEvents::make (background, { 50, 20 }), MouseEvents::wheel (MouseEvents::notchDeltaY));

        EXPECT_TRUE (listener.modes.empty()) << clickMode;
        EXPECT_EQ (background.getModeIndex(), 0);
    }

    // A mode count without names steps, but the index stays within the (empty) names.
    Caption counted (MeterBackground::stepsAndWraps);
    counted.background.setModeNames ({});
    counted.background.setModeCount (3);
    // The step does take place, so the listener hears of one change, but the index it reads is 0
    // and not 1.
    counted.click (20);
    EXPECT_EQ (counted.listener.modes, (std::vector<int> { 0 }));
}

TEST (MeterBackground, AListenerDeletingTheCaptionStopsTheRest)
{
    auto background = std::make_unique<MeterBackground>();
    background->setModeNames ({ "A", "B" });
    background->setBounds (0, 0, 100, 40);

    ModeListener first, deleting;
    deleting.deletes = &background;
    // The listener added last is told first. Were the two added the other way round, the recording
    // one would already hold an entry before the deletion, and the test could not show that the
    // round stops.
    background->addListener (&first);
    background->addListener (&deleting);

    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    // The press alone steps and notifies, so no release follows; by then there is no background
    // left to receive it.
    background->mouseDown (MouseEvents::make (*background, { 50, 10 }, left));

    EXPECT_EQ (background, nullptr);
    EXPECT_EQ (deleting.modes, (std::vector<int> { 1 }));
    EXPECT_TRUE (first.modes.empty());
}

TEST (MeterBackground, HoverFollowsThePointer)
{
    Caption caption (MeterBackground::stepsAndWraps);
    auto& background = caption.background;

    // The right and bottom edges are exclusive: (99, 39) is the last pixel inside, and x = 100 is
    // already out, even though no exit event has come.
    background.mouseMove (MouseEvents::make (background, { 99, 39 }));
    EXPECT_TRUE (background.isHovered());
    background.mouseMove (MouseEvents::make (background, { 100, 20 }));
    EXPECT_FALSE (background.isHovered());
    background.mouseMove (MouseEvents::make (background, { 0, 0 }));
    // The exit clears the hover although its position still lies inside the bounds.
    background.mouseExit (MouseEvents::make (background, { 0, 0 }));
    EXPECT_FALSE (background.isHovered());
}

TEST (MeterBackground, ModeMenuListsTheNamesWithTheCurrentOneTicked)
{
    Caption caption (MeterBackground::stepsAndWraps, 2);
    const auto menu = caption.background.createModeMenu();

    juce::PopupMenu::MenuItemIterator items (menu);
    std::vector<std::pair<juce::String, bool>> listed;

    while (items.next())
    {
        const auto& item = items.getItem();
        // Item IDs start at 1, since JUCE menus return 0 when dismissed without a choice. The size
        // is read before this item is added, so the first one expects 0 + 1.
        EXPECT_EQ (item.itemID, (int) listed.size() + 1);
        EXPECT_TRUE (item.isEnabled);
        listed.emplace_back (item.text, item.isTicked);
    }

    EXPECT_EQ (listed, (std::vector<std::pair<juce::String, bool>> { { "Peak", false }, { "RMS", false }, { "LUFS", true }, { "Crest", false } }));
}

TEST (MainMeterBackground, PaintsItsBevelBoxBehindTheMetersAtItsScale)
{
    MainMeterBackground panel;
    juce::Component meter;
    panel.addAndMakeVisible (meter);
    panel.setScale (1.5f);
    panel.setBounds (0, 0, 300, 200);

    auto& background = panel.getBackground();
    // Index 0 is the back of the JUCE child order. The meter was added by the test, yet the
    // background must still lie behind it.
    EXPECT_EQ (panel.getIndexOfChildComponent (&background), 0);
    EXPECT_TRUE (background.isVisible());
    EXPECT_EQ (background.getBounds(), panel.getLocalBounds());
    EXPECT_EQ (background.getScale(), 1.5f);
    EXPECT_NE (background.getCachedComponentImage(), nullptr);

    // The box's inner face lies 4 x scale in: at 1.5, 6 px.
    RecordingCanvas canvas (300, 200);
    // Calling paint directly goes round the cached image, so the drawing lands in the recording
    // canvas.
    background.paint (canvas.g);
    const auto inner = std::find_if (canvas.context.fills.begin(), canvas.context.fills.end(), [] (const RecordingGraphicsContext::Fill& f)
                                     { return f.getColour().getARGB() == 0xff222222u; });
    // Stops the test here if no fill has that colour, as the next line dereferences the iterator.
    ASSERT_NE (inner, canvas.context.fills.end());
    EXPECT_EQ (inner->getBounds(), juce::Rectangle<float> (6, 6, 300 - 12, 200 - 12));
}
