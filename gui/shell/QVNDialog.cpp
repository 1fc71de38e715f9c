/*
 * The constructor does all the set-up, so the window is already visible and modal when it returns.
 * Sizes flow from the page outwards: the page is scaled, the window fits itself around it, and
 * only then is it centred. Later the close button merely reports to the listeners.
 */
#include "gui/shell/QVNDialog.h"

#include "gui/toolkit/looks/LookDrawing.h"

QVNDialog::QVNDialog (const juce::String& title, std::unique_ptr<AbstractOverlay> page, float uiScale)
    : juce::DocumentWindow (title, juce::Colour (0xffeeeeee), juce::DocumentWindow::closeButton, true)
    , scale (uiScale)
{
    setResizable (false, false);

    // The scale is already held, so the title bar is sized here: setScale would see no change.
    setTitleBarHeightForScale();

    if (page != nullptr)
    {
        // Must come before the page is handed over, as the window takes its size from the page
        // there.
        page->setScale (uiScale);

        if (page->getCachedComponentImage() == nullptr)
            page->setBufferedToImage (true);
    }

    setTitleBarTextCentred (false);
    setUsingNativeTitleBar (false);
    setContentOwned (page.release(), true);

    setResizable (false, false);
    setDropShadowEnabled (true);
    setOpaque (true);

    // On top only while it is being shown, which brings it to the front without keeping it there.
    setAlwaysOnTop (true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
    enterModalState (false, nullptr, false);
    setAlwaysOnTop (false);
}

QVNDialog::~QVNDialog()
{
    juce::PopupMenu::dismissAllActiveMenus();
    listeners.clear();
}

void QVNDialog::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void QVNDialog::setScale (float newScale)
{
    if (newScale == scale)
        return;

    scale = newScale;
    setTitleBarHeightForScale();
}

void QVNDialog::setTitleBarHeightForScale()
{
    // Lays the window out again and repaints the title bar.
    setTitleBarHeight (LookDrawing::scaledInt (30.5f, scale));
}

int QVNDialog::getDesktopWindowStyleFlags() const
{
    return juce::DocumentWindow::getDesktopWindowStyleFlags() & ~juce::ComponentPeer::windowAppearsOnTaskbar;
}

void QVNDialog::closeButtonPressed()
{
    const juce::Component::SafePointer<QVNDialog> alive (this);

    for (auto i = listeners.size(); --i >= 0;)
    {
        // The listener may delete this window, so no member may be touched before the check below.
        listeners.getUnchecked (i)->dialogClosed (this);

        if (alive == nullptr)
            return;

        i = juce::jmin (i, listeners.size());
    }
}
