#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps a dialog's desktop window above the window it serves. A dialog drawn inside the
    editor lies below every native child window there (the microscope's GL view); one on the
    desktop of its own is free of them, but without a tie the window manager may raise the
    host's window over it while it holds the editor modal. The tie is X11's transient-for
    hint, which window managers keep stacked above the window it names.

    Message thread only.
*/
struct WindowStacking
{
    /** The X window at the top of the component's window tree that the window manager
        handles: the host's window for an editor embedded in it, the component's own for a
        window on the desktop. 0 without a peer or a display.
    */
    static unsigned long topLevelWindowOf (juce::Component& component);

    /** Marks the dialog's window transient for the owner's top-level window. False, and
        nothing marked, where either has no window or has just lost it, both are one, or no
        display answers.
    */
    static bool keepAbove (juce::Component& dialog, juce::Component& owner);
};
