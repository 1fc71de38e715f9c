#pragma once

#include "HostIdle.h"
#include "HostedPlugin.h"
#include "common/DesktopWindows.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "common/DesktopConnection.h"

/** The host's window, which holds the editor at its top left, and where it lies on the screen:
    the window manager places it as it places a user's windows.
*/
struct HostWindow
{
    unsigned long id = 0;
    juce::Point<int> origin;
};

/** The top-most window of about the size (a pixel of rounding to either side) that the window
    manager manages (it has WM_STATE), searched breadth first from the top-most of the root's
    children: the host window inside its frame, not the editor's own window inside that.
*/
inline std::optional<HostWindow> findHostWindow (juce::Rectangle<int> size)
{
    const DesktopConnection connection;
    auto* display = connection.display;

    if (display == nullptr || size.isEmpty())
        return {};

    const auto root = DefaultRootWindow (display);
    const auto managed = XInternAtom (display, "WM_STATE", False);
    const auto order = DesktopWindows::stackingOrder();
    std::vector<Window> queue (order.rbegin(), order.rend());

    for (size_t i = 0; i < queue.size(); ++i)
    {
        XWindowAttributes attributes;

        if (XGetWindowAttributes (display, queue[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;

        if (std::abs (attributes.width - size.getWidth()) <= 1 && std::abs (attributes.height - size.getHeight()) <= 1)
        {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, remaining = 0;
            unsigned char* data = nullptr;

            if (XGetWindowProperty (display, queue[i], managed, 0, 0, False, AnyPropertyType, &type, &format, &items, &remaining, &data) == Success && data != nullptr)
                XFree (data);

            if (type != None)
            {
                int x = 0, y = 0;
                Window child = 0;

                if (XTranslateCoordinates (display, queue[i], root, 0, 0, &x, &y, &child) == 0)
                    continue;

                return HostWindow { queue[i], { x, y } };
            }
        }

        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, queue[i], &rootReturn, &parent, &children, &count) != 0 && children != nullptr)
        {
            queue.insert (queue.end(), children, children + count);
            XFree (children);
        }
    }

    return {};
}

/** The host window of that size once the window manager has taken it over, while the host
    runs its loop; none when it never came.
*/
inline std::optional<HostWindow> waitForHostWindow (HostedPlugin& plugin, juce::Rectangle<int> size)
{
    DesktopWindows::waitForWindowManagerQuietly();
    std::optional<HostWindow> host;
    idleUntil (plugin, [&]
               {
                   host = findHostWindow (size);
                   return host.has_value(); });
    return host;
}

/** The window of the plug-in's open editor, as above. */
inline std::optional<HostWindow> waitForHostWindow (HostedPlugin& plugin)
{
    return waitForHostWindow (plugin, plugin.getEditorWindowBounds());
}
