#include "gui/toolkit/components/WindowStacking.h"

// Xlib stays in this file: its macros (None, Status, Bool) break JUCE's headers in any batch
// they share.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace
{
/** A connection of our own for one request: properties live on the server, whoever sets them. */
struct Connection
{
    Connection()
        : display (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty() ? XOpenDisplay (nullptr) : nullptr)
    {
    }

    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Display* display;
};

bool hasProperty (Display* display, Window window, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;

    const auto status = XGetWindowProperty (display, window, property, 0, 0, False, AnyPropertyType, &type, &format, &items, &remaining, &data);

    if (data != nullptr)
        XFree (data);

    return status == Success && type != 0;
}

Window nativeWindowOf (juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? (Window) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

/** Up the tree to the first window the window manager has marked as a client (WM_STATE), or
    to the root's child where no window manager runs: a reparenting manager's frame is no
    client, and a hint naming it would be ignored.
*/
Window topLevelOf (Display* display, Window window)
{
    const auto clientState = XInternAtom (display, "WM_STATE", True);

    while (window != 0)
    {
        if (clientState != 0 && hasProperty (display, window, clientState))
            return window;

        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return 0;

        if (children != nullptr)
            XFree (children);

        if (parent == root || parent == 0)
            return window;

        window = parent;
    }

    return 0;
}
} // namespace

unsigned long WindowStacking::topLevelWindowOf (juce::Component& component)
{
    const auto window = nativeWindowOf (component);
    const Connection connection;

    if (window == 0 || connection.display == nullptr)
        return 0;

    return topLevelOf (connection.display, window);
}

bool WindowStacking::keepAbove (juce::Component& dialog, juce::Component& owner)
{
    const auto window = nativeWindowOf (dialog);
    const auto ownerWindow = nativeWindowOf (owner);
    const Connection connection;

    if (window == 0 || ownerWindow == 0 || connection.display == nullptr)
        return false;

    const auto target = topLevelOf (connection.display, ownerWindow);

    if (target == 0 || target == window)
        return false;

    XSetTransientForHint (connection.display, window, target);

    // Settled before JUCE, on its own connection, maps the window.
    XSync (connection.display, False);
    return true;
}
