#pragma once

#include "gui/shell/overlays/AbstractOverlay.h"

/** The small desktop window in which the editor shows its pages: a drawn title bar with
    the page's title and a close button, a light grey background, no resizing and no
    taskbar entry. It owns the page, sizes itself to it and follows the UI scale.

    It has no look of its own: it draws with the process-wide default look, which the
    editor sets to its overlay look. While open it is modal, without taking the keyboard
    focus. It never closes or deletes itself: the close button only tells the listeners,
    and the editor deletes the window. Message thread only.
*/
class QVNDialog : public juce::DocumentWindow
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The close button was pressed; the listener may delete the dialog. */
        virtual void dialogClosed (QVNDialog* dialog) = 0;
    };

    /** Shows the page, scaled, centred on the screen and modal. */
    QVNDialog (const juce::String& title, std::unique_ptr<AbstractOverlay> page, float scale);

    /** Dismisses every open popup menu of the process first. */
    ~QVNDialog() override;

    /** A listener already added is not added again; listeners are not owned. */
    void addListener (Listener* listener);

    /** A new scale sets the title bar height and lays the window out again; an equal one
        does nothing. The caller then scales the page, and the window follows its size.
    */
    void setScale (float newScale);

    float getScale() const noexcept { return scale; }

    int getDesktopWindowStyleFlags() const override;

    /** Tells the listeners, the last added first, until one of them deletes the window. */
    void closeButtonPressed() override;

private:
    void setTitleBarHeightForScale();

    juce::Array<Listener*> listeners;
    float scale;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVNDialog)
};
