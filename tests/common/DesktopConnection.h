#pragma once

// Xlib's macros (None, Status, Bool) break JUCE's headers: include this after them.
#include <X11/Xlib.h>

/** A connection of the test's own to its display, for questions about windows that other
    clients own and may destroy at any time: a window manager's frames, an editor's passing
    windows. A request of its own on a window that has gone fails with a result that says so
    (XQueryTree's 0), its X error dropped: the process may have Xlib's default error handler in
    place, as a host without one of its own does, which would end the process. Errors of every
    other connection go to the process's handler as before.
*/
class DesktopConnection
{
public:
    DesktopConnection();
    ~DesktopConnection();

    DesktopConnection (const DesktopConnection&) = delete;
    DesktopConnection& operator= (const DesktopConnection&) = delete;

    /** Null without a display. */
    Display* const display;
};
