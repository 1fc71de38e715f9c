#include <X11/Xlib.h>

// Under a bare X server with no window manager (Xvfb in the tests) the window-manager atoms
// do not exist yet. JUCE asks for them without creating them, and outside a stand-alone
// application it has no X error handler, so the first window it opens can end the process
// with BadAtom. This file is linked into every test program that runs under a display: it
// creates the atoms before main, and so before JUCE opens its own connection. Its connection
// stays open until the process ends, because the server forgets its atoms once its last
// client has gone.
namespace
{
class WindowManagerAtoms
{
public:
    WindowManagerAtoms()
    {
        if (display == nullptr)
            return;

        static const char* const names[] = {
            "WM_PROTOCOLS",
            "WM_TAKE_FOCUS",
            "WM_DELETE_WINDOW",
            "WM_CHANGE_STATE",
            "WM_STATE",
            "_NET_WM_PING",
            "_NET_WM_WINDOW_TYPE",
            "_NET_WM_WINDOW_TYPE_NORMAL",
            "_NET_WM_WINDOW_TYPE_COMBO",
            "_NET_WM_STATE",
            "_NET_WM_STATE_HIDDEN",
            "_NET_WM_STATE_SKIP_TASKBAR",
            "_NET_WM_STATE_ABOVE",
            "_NET_WM_STATE_FULLSCREEN",
            "_NET_WM_ALLOWED_ACTIONS",
            "_NET_WM_ACTION_CLOSE",
            "_NET_WM_ACTION_MINIMIZE",
            "_NET_WM_ACTION_RESIZE",
            "_NET_WM_ACTION_FULLSCREEN",
            "_NET_FRAME_EXTENTS",
            "_NET_WORKAREA",
            "_MOTIF_WM_HINTS",
        };

        for (const auto* name : names)
            XInternAtom (display, name, False);

        XSync (display, False);
    }

    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

private:
    Display* display = XOpenDisplay (nullptr);
};

const WindowManagerAtoms atoms;
} // namespace
