#include <gtest/gtest.h>

#include "common/MessageLoop.h"
#include "gui/inspection/illustrations/LightIllustration.h"

namespace
{
struct ChangeCount : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

/** The open menu's window: the desktop component shown last. */
juce::Component* findMenuWindow (const juce::Component& exclude)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != nullptr && window != &exclude && window->isShowing())
            return window;

    return nullptr;
}

/** The illustration on the desktop, so that its menu opens beneath it. */
struct ShownLight : ::testing::Test
{
    ShownLight()
    {
        light.setBounds (100, 100, 56, 40);
        light.addToDesktop (0);
        light.setVisible (true);
        light.addChangeListener (&changes);

        // While no window of the process has the focus, JUCE dismisses a menu on the menu's
        // first timer tick: in front and focused first, however slowly the machine runs.
        light.toFront (true);

        dispatchUntil ([]
                       { return juce::Process::isForegroundProcess(); });
    }

    ~ShownLight() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        dispatchPendingMessages();
        light.removeChangeListener (&changes);
    }

    LightIllustration light;
    ChangeCount changes;
};
} // namespace

TEST_F (ShownLight, ADismissedColourMenuChangesNothing)
{
    ASSERT_TRUE (juce::Process::isForegroundProcess()) << "no window of the process ever had the focus";
    light.setColourMode (1, false);
    light.showColourMenu();
    dispatchPendingMessages();
    ASSERT_NE (findMenuWindow (light), nullptr);

    ASSERT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    dispatchPendingMessages();

    EXPECT_EQ (light.getColourMode(), 1);
    EXPECT_EQ (changes.count, 0);
}

TEST_F (ShownLight, ChoosingAColourModeSetsAndBroadcastsIt)
{
    ASSERT_TRUE (juce::Process::isForegroundProcess()) << "no window of the process ever had the focus";
    light.showColourMenu();
    dispatchPendingMessages();

    auto* window = findMenuWindow (light);
    ASSERT_NE (window, nullptr);

    // The third item, "Blue".
    for (int i = 0; i < 3; ++i)
        window->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    window->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    dispatchPendingMessages();

    EXPECT_EQ (light.getColourMode(), 2);
    EXPECT_EQ (changes.count, 1);
}
