/*
 * Opens a QVNDialog over a test page and checks its size at three scales, its layout on a scale
 * change, the order its listeners are told in, and what deleting it does to them and to an open
 * menu. The fixture installs the look as JUCE's default before a test calls open(), which hands
 * the page to the dialog but keeps a raw pointer to it. Small subclasses record what happens: the
 * look notes the title's placement, the dialog counts its layouts, and the listeners share one
 * call list.
 */
#include <gtest/gtest.h>

#include "common/MessageLoop.h"
#include "gui/shell/QVNDialog.h"
#include "gui/shell/overlays/WindowOverlay.h"

namespace
{
/** The overlay look as the default, noting how the title bar is asked to place its title. */
struct DefaultLook : LookAndFeelOverlay
{
    void drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int titleSpaceX, int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override
    {
        titleOnLeft = drawTitleTextOnLeft;
        LookAndFeelOverlay::drawDocumentWindowTitleBar (window, g, w, h, titleSpaceX, titleSpaceW, icon, drawTitleTextOnLeft);
    }

    bool titleOnLeft = false;
};

/** A page with the size of the preset pages at each scale. */
struct TestPage : WindowOverlay
{
    TestPage()
        : WindowOverlay ("Save Preset")
    {
    }

    void setScale (float newScale) override
    {
        WindowOverlay::setScale (newScale);
        // The casts cut the fraction off: at 1.25 the page is 450 by 175 (from 450.625 and
        // 175.625), at 1.5 it is 540 by 210.
        setSize ((int) (360.5f * newScale), (int) (140.5f * newScale));
    }
};

/** The dialog with its layouts counted. */
struct CountingDialog : QVNDialog
{
    using QVNDialog::QVNDialog;

    // Layouts made inside QVNDialog's constructor are not counted: a virtual call there does not
    // reach this override.
    void resized() override
    {
        QVNDialog::resized();
        ++layouts;
    }

    int layouts = 0;
};

/** Stands in for the editor: told when the close button is pressed. */
struct Listener : QVNDialog::Listener
{
    explicit Listener (std::vector<Listener*>& calls)
        : order (calls)
    {
    }

    void dialogClosed (QVNDialog* dialog) override
    {
        // Noted before any deletion, so the call is on the list even when this listener ends the
        // dialog.
        order.push_back (this);

        if (deletes != nullptr)
            deletes->reset();

        told = dialog;
    }

    std::vector<Listener*>& order;
    // Points to the owner rather than the dialog, so the reset leaves the fixture's own pointer
    // null and its destructor has nothing left to delete.
    std::unique_ptr<CountingDialog>* deletes = nullptr;
    QVNDialog* told = nullptr;
};

/** The overlay look as the process-wide default, as the editor installs it, and a dialog on
    a test page. The dialog goes first, then the default is reset, then the look goes.
*/
class DialogOnDisplay : public ::testing::Test
{
protected:
    explicit DialogOnDisplay (float uiScale = 1.0f)
        : scale (uiScale)
    {
        look.scale = scale;
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
    }

    ~DialogOnDisplay() override
    {
        dialog.reset();
        // Runs what the deletion left in the queue while the look is still alive and the default.
        dispatchPendingMessages();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    CountingDialog& open()
    {
        auto page = std::make_unique<TestPage>();
        // Taken before the move, which leaves page null. It is valid only as long as the dialog
        // keeps the page.
        pageSeen = page.get();
        dialog = std::make_unique<CountingDialog> ("Save Preset", std::move (page), scale);
        return *dialog;
    }

    const float scale;
    DefaultLook look;
    std::unique_ptr<CountingDialog> dialog;
    TestPage* pageSeen = nullptr;
};

class QVNDialogOnDisplay : public DialogOnDisplay,
                           public ::testing::WithParamInterface<float>
{
protected:
    QVNDialogOnDisplay()
        : DialogOnDisplay (GetParam())
    {
    }

    float s() const { return GetParam(); }
};

// 30 pixels times the scale, rounded: 37.5 gives 38. Any scale but 1 and 1.25 gets 45, so a new
// scale in the suite needs its own case here. The exact comparisons hold because these scales have
// exact float values.
int titleBarHeightAt (float scale)
{
    return scale == 1.0f ? 30 : scale == 1.25f ? 38
                                               : 45;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Scales, QVNDialogOnDisplay, ::testing::Values (1.0f, 1.25f, 1.5f));

TEST_P (QVNDialogOnDisplay, SizedToItsPageWithTheTitleBarOfItsScale)
{
    auto& window = open();

    // Sized at construction, although the scale is already held there.
    EXPECT_EQ (window.getTitleBarHeight(), titleBarHeightAt (s()));
    EXPECT_EQ (window.getScale(), s());

    ASSERT_EQ (window.getContentComponent(), pageSeen);
    EXPECT_EQ (pageSeen->getScale(), s());
    EXPECT_NE (pageSeen->getCachedComponentImage(), nullptr);
    // The extra 2 pixels do not grow with the scale: at 1.25 a page of 450 by 175 needs a window
    // of 452 by 215, title bar of 38 included.
    EXPECT_EQ (window.getWidth(), pageSeen->getWidth() + 2);
    EXPECT_EQ (window.getHeight(), pageSeen->getHeight() + 2 + window.getTitleBarHeight());

    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isCurrentlyModal());
    EXPECT_FALSE (window.isAlwaysOnTop());
    EXPECT_FALSE (window.isResizable());
    EXPECT_FALSE (window.isUsingNativeTitleBar());
    EXPECT_TRUE (window.isOpaque());
    EXPECT_EQ (window.getDesktopWindowStyleFlags() & juce::ComponentPeer::windowAppearsOnTaskbar, 0);
    EXPECT_NE (window.getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasCloseButton, 0);

    // Painting into an image calls the look at once, with no wait for the display to repaint.
    juce::Image picture (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
    juce::Graphics g (picture);
    window.paintEntireComponent (g, false);
    EXPECT_TRUE (look.titleOnLeft);
}

TEST_P (QVNDialogOnDisplay, OnlyANewScaleLaysTheWindowOut)
{
    auto& window = open();
    // Drops the layouts made while opening, so that only those caused by setScale() count.
    window.layouts = 0;

    window.setScale (s());
    EXPECT_EQ (window.layouts, 0);
    EXPECT_EQ (window.getTitleBarHeight(), titleBarHeightAt (s()));

    // The editor then scales the page, and the window follows its size.
    const auto other = s() == 1.5f ? 1.0f : 1.5f;
    window.setScale (other);
    EXPECT_GT (window.layouts, 0);
    EXPECT_EQ (window.getTitleBarHeight(), titleBarHeightAt (other));

    pageSeen->setScale (other);
    EXPECT_EQ (window.getWidth(), pageSeen->getWidth() + 2);
    EXPECT_EQ (window.getHeight(), pageSeen->getHeight() + 2 + titleBarHeightAt (other));
}

TEST_F (DialogOnDisplay, ListenersToldLastAddedFirstAndOnce)
{
    auto& window = open();
    std::vector<Listener*> calls;
    Listener first (calls), second (calls);

    window.addListener (&first);
    window.addListener (&second);
    // Adding it again neither doubles its call nor moves it: were it moved to the end, it would be
    // told before second.
    window.addListener (&first);

    window.closeButtonPressed();
    EXPECT_EQ (calls, (std::vector<Listener*> { &second, &first }));
    EXPECT_EQ (first.told, &window);

    // The window neither closes nor deletes itself.
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isCurrentlyModal());
}

TEST_F (DialogOnDisplay, AListenerDeletingTheWindowStopsTheRest)
{
    open();
    std::vector<Listener*> calls;
    Listener first (calls), deleting (calls);
    deleting.deletes = &dialog;

    dialog->addListener (&first);
    // Added last and so told first, which leaves a listener still waiting when the dialog goes.
    dialog->addListener (&deleting);
    dialog->closeButtonPressed();

    EXPECT_EQ (dialog, nullptr);
    EXPECT_EQ (calls, (std::vector<Listener*> { &deleting }));
}

TEST_F (DialogOnDisplay, DeletingTheWindowDismissesOpenMenus)
{
    open();

    // Neither the item's id nor the 0 of a dismissed menu, so -1 means that the callback has not
    // run.
    int menuResult = -1;
    juce::PopupMenu menu;
    menu.addItem (1, "Rename");
    menu.showMenuAsync (juce::PopupMenu::Options(), [&menuResult] (int result)
                        { menuResult = result; });
    dispatchPendingMessages();
    ASSERT_EQ (menuResult, -1);

    dialog.reset();
    // The menu reports its dismissal through a message, so the result is there only after this.
    dispatchPendingMessages();
    EXPECT_EQ (menuResult, 0);
    // Returns whether there was a menu to dismiss; false shows that none outlived the dialog.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}
