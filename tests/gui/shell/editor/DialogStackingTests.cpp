#include "EditorHarness.h"

#include "common/DesktopWindows.h"
#include "gui/shell/settings/SettingsOverlay.h"

using namespace DesktopWindows;

namespace
{
/** A wide editor on the desktop of a display that openbox manages, its settings page open:
    the dialogs it opens over it leave its left end free for a click.
*/
class DialogStacking : public EditorTest
{
protected:
    DialogStacking()
    {
        openStill (true, 1400);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        dispatchPendingMessages();
    }

    ~DialogStacking() override
    {
        for (int i = 0; i < 10 && juce::Component::getCurrentlyModalComponent() != nullptr; ++i)
        {
            juce::Component::getCurrentlyModalComponent()->exitModalState (0);
            dispatchPendingMessages();
        }

        editor->closeDialog();
        editor->removeFromDesktop();
        dispatchPendingMessages();
    }

    SettingsOverlay* openSettings()
    {
        editor->settingsButton.triggerClick();
        dispatchPendingMessages();
        return dynamic_cast<SettingsOverlay*> (editor->getDialogPage());
    }

    /** Lets JUCE and the window manager handle what is on its way, twice over: what either
        does may make the other act.
    */
    static void settle()
    {
        for (int round = 0; round < 2; ++round)
        {
            dispatchPendingMessages();
            EXPECT_TRUE (waitForWindowManager());
        }

        dispatchPendingMessages();
    }

    /** A point on the editor, left of every dialog centred on it. */
    juce::Point<int> freePointOfTheEditor() const
    {
        return editor->getScreenPosition() + juce::Point<int> (20, editor->getHeight() / 2);
    }

    const Watchdog startWatchdog; // openbox's start and the fixture's own waits
    WindowManager windowManager;
    const NoDesktopDialogTool noTool { home.getFolder().getChildFile ("empty-bin") };
};
} // namespace

// With the settings page open, each local-data chooser holds the editor modal. A click on the
// editor lets the window manager raise the editor's window; the chooser and the page stay
// above it, tied to it as transient windows.
TEST_F (DialogStacking, AClickOnTheEditorLeavesTheModalChooserAboveIt)
{
    const Watchdog watchdog;
    ASSERT_TRUE (windowManager.isRunning()) << "openbox is not installed";
    auto* page = openSettings();
    ASSERT_NE (page, nullptr);
    auto* settingsWindow = editor->getDialog();
    ASSERT_NE (settingsWindow, nullptr);

    for (auto* button : { &page->exportButton, &page->importButton })
    {
        SCOPED_TRACE (button->getButtonText());
        button->triggerClick();
        settle();

        auto* chooser = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (chooser, nullptr);
        ASSERT_TRUE (chooser->isOnDesktop());
        ASSERT_FALSE (chooser->getScreenBounds().contains (freePointOfTheEditor()));
        EXPECT_TRUE (isAbove (windowOf (*chooser), windowOf (*editor)));

        clickAt (freePointOfTheEditor());
        settle();

        EXPECT_TRUE (isAbove (windowOf (*chooser), windowOf (*editor))) << "the chooser went behind the editor";
        EXPECT_TRUE (isAbove (windowOf (*chooser), windowOf (*settingsWindow)));
        EXPECT_TRUE (isAbove (windowOf (*settingsWindow), windowOf (*editor))) << "the settings page went behind the editor";
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), chooser);

        chooser->exitModalState (0);
        settle();
    }
}

// The boxes the page opens are tied to the window they open over as they show.
TEST_F (DialogStacking, AMessageBoxIsTiedToThePageItOpensOver)
{
    const Watchdog watchdog;
    ASSERT_TRUE (windowManager.isRunning()) << "openbox is not installed";
    auto* page = openSettings();
    ASSERT_NE (page, nullptr);
    auto* settingsWindow = editor->getDialog();
    ASSERT_NE (settingsWindow, nullptr);

    // With a window manager the hint names the window it manages, not its frame.
    EXPECT_EQ (transientFor (windowOf (*settingsWindow)), windowOf (*editor));

    page->deleteButton.triggerClick();
    settle();
    auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (transientFor (windowOf (*box)), windowOf (*settingsWindow));

    clickAt (freePointOfTheEditor());
    settle();
    EXPECT_TRUE (isAbove (windowOf (*box), windowOf (*editor)));
}
