#include "ShownEditor.h"
#include "common/MessageLoop.h"
#include "common/Watchdog.h"
#include "gui/editor/live/LatheMenus.h"
#include "gui/editor/main/LiveEditorRig.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Id = GuiDataId;

/** The open menu's window: the desktop component shown last, other than the editor. */
juce::Component* findMenuWindow (const juce::Component& editor)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != nullptr && window != &editor && dynamic_cast<juce::BubbleComponent*> (window) == nullptr && window->isShowing())
            return window;

    return nullptr;
}

/** The menu item with the text, as the window offers it to accessibility clients. */
juce::AccessibilityHandler* findMenuItem (juce::Component& window, const juce::String& text)
{
    auto* item = findBelow (window, [&text] (juce::Component& c)
                            { return c.getAccessibilityHandler() != nullptr && c.getAccessibilityHandler()->getTitle() == text; });
    return item != nullptr ? item->getAccessibilityHandler() : nullptr;
}

const juce::ModifierKeys popupRightButton { juce::ModifierKeys::rightButtonModifier };
} // namespace

// The breaker warning is a window of its own above the temperature box. It shows once per
// trip: a click anywhere hides it, and it stays away while the breaker stays tripped, until
// the lathe button starts the breaker again and the next trip brings it back.
TEST (EditorPopups, BreakerWarningShowsOncePerTripUntilClicked)
{
    const Watchdog watchdog;
    LiveEditorRig rig;
    auto& e = *rig.editor;
    ShownEditor shown (e);
    shown.liftCurtain (rig);
    EXPECT_FALSE (e.warningBubble.isVisible());

    rig.set (Id::breakerTripped, true);
    rig.show();
    ASSERT_TRUE (e.warningBubble.isShowing());
    EXPECT_TRUE (e.warningBubble.isOnDesktop());

    const auto bubble = e.warningBubble.getScreenBounds();
    const auto temperature = e.latheMeterBoxTemp.getScreenBounds();
    EXPECT_LT (bubble.getCentreY(), temperature.getY());
    EXPECT_TRUE (bubble.getHorizontalRange().contains (temperature.getCentreX()));

    // The bubble's own timer sees the click; nothing else hides it meanwhile.
    shown.press (e.discStartTitle, leftButton);

    while (e.warningBubble.isVisible())
    {
        std::this_thread::yield();
        dispatchPendingMessages();
    }

    rig.show();
    rig.show();
    EXPECT_FALSE (e.warningBubble.isVisible()) << "the same trip showed twice";

    // The lathe button after a trip starts the breaker again and draws a new seed.
    rig.clear (Id::breakerTripped);
    rig.peer.commands.clear();
    e.latheActiveButton.setToggleState (! e.latheActiveButton.getToggleState(), juce::dontSendNotification);
    e.QvnCorvantaVmAudioProcessorEditor::buttonClicked (&e.latheActiveButton);
    const auto ids = rig.peer.commandIds();
    EXPECT_EQ (std::count (ids.begin(), ids.end(), (int) GuiControlId::resetBreaker), 1);
    EXPECT_LT (std::find (ids.begin(), ids.end(), (int) GuiControlId::resetBreaker), std::find (ids.begin(), ids.end(), (int) GuiControlId::newSeed));
    EXPECT_FALSE (e.breakerWarningShown);

    rig.set (Id::breakerTripped, true);
    rig.show();
    EXPECT_TRUE (e.warningBubble.isShowing()) << "the next trip";
}

// A right click on the pitch meter opens its menu on the display with the current display
// ticked; choosing "Distance" switches the meter's display and a dismissed menu changes nothing.
TEST (EditorPopups, PitchMeterMenuChoosesTheDisplay)
{
    const Watchdog watchdog;
    LiveEditorRig rig;
    auto& e = *rig.editor;
    ShownEditor shown (e);
    shown.liftCurtain (rig);
    ASSERT_EQ (rig.params.getValueAsInt (latheMeterPitchTypeIndex), 0);

    shown.press (e.latheMeterPitch, popupRightButton);
    ASSERT_NE (findMenuWindow (e), nullptr);
    ASSERT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    dispatchPendingMessages();
    EXPECT_EQ (rig.params.getValueAsInt (latheMeterPitchTypeIndex), 0);

    shown.press (e.latheMeterPitch, popupRightButton);
    auto* window = findMenuWindow (e);
    ASSERT_NE (window, nullptr);

    // The window's items as a screen reader sees them: the current display is ticked.
    auto* lines = findMenuItem (*window, "Lines");
    auto* distance = findMenuItem (*window, "Distance");
    ASSERT_NE (lines, nullptr);
    ASSERT_NE (distance, nullptr);
    EXPECT_TRUE (lines->getCurrentState().isChecked());
    EXPECT_FALSE (distance->getCurrentState().isChecked());

    ASSERT_TRUE (distance->getActions().invoke (juce::AccessibilityActionType::press));
    dispatchPendingMessages();

    EXPECT_EQ (findMenuWindow (e), nullptr);
    EXPECT_EQ (rig.params.getValueAsInt (latheMeterPitchTypeIndex), LatheMenus::distanceItemId - LatheMenus::linesItemId);
}
