/*
 * Drives the meter caption's mode menu on a real desktop by sending key presses straight to the
 * menu's window. Showing the menu and receiving its answer both go through the message queue, so
 * pending messages are dispatched after each step; the second test leaves out the last dispatch
 * until the caption is gone.
 */
#include <gtest/gtest.h>

#include "common/MessageLoop.h"
#include "gui/toolkit/meters/MeterBackground.h"

namespace
{
struct ModeListener : MeterBackground::Listener
{
    void meterModeChanged (MeterBackground* background) override { modes.push_back (background->getModeIndex()); }
    void meterAltClicked (MeterBackground*) override {}

    std::vector<int> modes;
};

/** The open menu's window: the one desktop component that takes keys for the menu. */
juce::Component* findMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing())
            return window;

    return nullptr;
}

void press (juce::Component& window, int keyCode, int times = 1)
{
    for (int i = 0; i < times; ++i)
        window.keyPressed (juce::KeyPress (keyCode));
}
} // namespace

TEST (MeterBackgroundMenuOnDisplay, ChoosingTheThirdItemSetsModeTwoOnce)
{
    MeterBackground background;
    ModeListener listener;
    background.setModeNames ({ "Peak", "RMS", "LUFS", "Crest" });
    background.addListener (&listener);

    background.showModeMenu ({ 100, 100 });
    dispatchPendingMessages();

    auto* window = findMenuWindow();
    ASSERT_NE (window, nullptr);
    // The first press highlights the first item, so three presses reach the third, which is mode
    // index 2.
    press (*window, juce::KeyPress::downKey, 3);
    press (*window, juce::KeyPress::returnKey);
    dispatchPendingMessages();

    EXPECT_EQ (listener.modes, (std::vector<int> { 2 }));
    EXPECT_EQ (background.getModeIndex(), 2);
}

TEST (MeterBackgroundMenuOnDisplay, ADismissedMenuOrADeletedCaptionChangesNothing)
{
    // Declared outside the block so that it outlives the caption it listens to and can still be
    // read after the late answer.
    ModeListener listener;

    {
        MeterBackground background;
        background.setModeNames ({ "Peak", "RMS" });
        background.addListener (&listener);
        background.showModeMenu ({ 100, 100 });
        dispatchPendingMessages();
        ASSERT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        dispatchPendingMessages();
        EXPECT_EQ (background.getModeIndex(), 0);

        background.showModeMenu ({ 100, 100 });
        dispatchPendingMessages();
        auto* window = findMenuWindow();
        ASSERT_NE (window, nullptr);
        // This picks the second item, a real change from mode 0 to 1, so an answer that still got
        // through would show up in the listener's list.
        press (*window, juce::KeyPress::downKey, 2);
        press (*window, juce::KeyPress::returnKey);
    }

    // The caption went before the menu's answer arrived.
    dispatchPendingMessages();
    EXPECT_TRUE (listener.modes.empty());
}
