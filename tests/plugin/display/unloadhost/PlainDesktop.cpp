/*
 * Works over two separate connections to one X server: Xlib for requests that change something or
 * capture pixels, XCB for questions about windows. The server keeps no order between two
 * connections, so the methods that change something end in XSync, and a later XCB query then sees
 * their effect. Each XCB query treats a null reply as "gone" or "unknown" and returns an empty or
 * false result. createWindow and clickAt also wait for the window manager, a separate process that
 * acts in its own time. Call isOpen first, as the other methods use the Xlib display unchecked.
 */
#include "PlainDesktop.h"

#include "common/FrameExtentsProbe.h"
#include "common/StateTimeLimit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <xcb/xcb.h>

namespace
{
// XCB allocates replies with malloc and leaves them to the caller, so they need free, not delete.
struct FreeReply
{
    void operator() (void* reply) const noexcept { std::free (reply); }
};

template <typename ReplyType>
using Reply = std::unique_ptr<ReplyType, FreeReply>;

// The 0 asks the server to create the atom when it does not exist yet, so XCB_ATOM_NONE comes back
// only when the request itself fails.
xcb_atom_t internAtom (xcb_connection_t* connection, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply (xcb_intern_atom_reply (connection, xcb_intern_atom (connection, 0, (uint16_t) std::strlen (name), name), nullptr));
    return reply != nullptr ? reply->atom : (xcb_atom_t) XCB_ATOM_NONE;
}
} // namespace

// Defined here so that PlainDesktop.h needs no X headers, whose macros and type names would reach
// every file that includes it.
struct PlainDesktop::Connections
{
    Display* display = nullptr;
    xcb_connection_t* view = nullptr;
    // Stays 0 when the XCB connection failed.
    xcb_window_t root = 0;
};

PlainDesktop::PlainDesktop()
    : connections (new Connections())
{
    connections->display = XOpenDisplay (nullptr);
    // xcb_connect does not return null on failure but a connection in an error state, which is why
    // it is tested with xcb_connection_has_error and not against nullptr.
    connections->view = xcb_connect (nullptr, nullptr);

    if (xcb_connection_has_error (connections->view) == 0)
        connections->root = xcb_setup_roots_iterator (xcb_get_setup (connections->view)).data->root;
}

PlainDesktop::~PlainDesktop()
{
    if (connections->display != nullptr)
        XCloseDisplay (connections->display);

    // A connection in the error state must be disconnected too, since that is what frees it.
    xcb_disconnect (connections->view);
    delete connections;
}

bool PlainDesktop::isOpen() const noexcept
{
    // The XCB error state is permanent, so this also turns false when the connection is lost later
    // on.
    return connections->display != nullptr && xcb_connection_has_error (connections->view) == 0;
}

uint32_t PlainDesktop::createWindow (int width, int height)
{
    auto* display = connections->display;
    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, (unsigned) width, (unsigned) height, 0, 0, 0);
    XStoreName (display, window, "qvn plain host");
    XMapWindow (display, window);
    // Without this the window might not exist yet when the XCB connection asks for it below.
    XSync (display, False);

    // Framed: the manager has taken it over and placed it.
    const auto framedAndShown = [this, window]
    {
        const Reply<xcb_query_tree_reply_t> tree (xcb_query_tree_reply (connections->view, xcb_query_tree (connections->view, (xcb_window_t) window), nullptr));
        const Reply<xcb_get_window_attributes_reply_t> attributes (xcb_get_window_attributes_reply (connections->view, xcb_get_window_attributes (connections->view, (xcb_window_t) window), nullptr));
        // A new window starts as a child of the root; a parent other than the root means the
        // manager has put it in a frame. Viewable means that the window and all its ancestors are
        // mapped, so a mapped window in a hidden frame does not count.
        return tree != nullptr && tree->parent != connections->root && attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    };

    if (! turnUntil ([this]
                     { handleEvents(); },
                     framedAndShown))
        return 0;

    return (uint32_t) window;
}

void PlainDesktop::destroyWindow (uint32_t window)
{
    // The server destroys the subwindows as well, so a plug-in's window embedded in this one goes
    // with it. Call it once per window: a second request for the same id fails and ends the
    // process.
    XDestroyWindow (connections->display, (Window) window);
    XSync (connections->display, False);
}

void PlainDesktop::resizeWindow (uint32_t window, int width, int height)
{
    XResizeWindow (connections->display, (Window) window, (unsigned) width, (unsigned) height);
    // Says only that the server has handled the request. For a managed window the request may be
    // passed to the window manager, so the new size can come later than the return.
    XSync (connections->display, False);
}

void PlainDesktop::handleEvents()
{
    auto* display = connections->display;

    // XNextEvent blocks on an empty queue; asking XPending before each read keeps this from
    // waiting.
    while (XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);
    }
}

bool PlainDesktop::showsChildIn (uint32_t window)
{
    auto* view = connections->view;
    const Reply<xcb_query_tree_reply_t> tree (xcb_query_tree_reply (view, xcb_query_tree (view, (xcb_window_t) window), nullptr));

    if (tree == nullptr)
        return false;

    const auto* children = xcb_query_tree_children (tree.get());

    for (int i = 0; i < xcb_query_tree_children_length (tree.get()); ++i)
    {
        // A child destroyed since the tree was read gives a null reply here and is passed over.
        const Reply<xcb_get_window_attributes_reply_t> attributes (xcb_get_window_attributes_reply (view, xcb_get_window_attributes (view, children[i]), nullptr));

        if (attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            return true;
    }

    return false;
}

std::optional<PlainDesktop::Area> PlainDesktop::areaOf (uint32_t window)
{
    auto* view = connections->view;
    const Reply<xcb_get_geometry_reply_t> geometry (xcb_get_geometry_reply (view, xcb_get_geometry (view, (xcb_window_t) window), nullptr));
    // Geometry gives a position relative to the parent, which is the manager's frame, so the
    // window's own origin is translated to the root instead. A window at (1, 20) in a frame at
    // (100, 50) comes out at (101, 70).
    const Reply<xcb_translate_coordinates_reply_t> origin (xcb_translate_coordinates_reply (view, xcb_translate_coordinates (view, (xcb_window_t) window, connections->root, 0, 0), nullptr));

    if (geometry == nullptr || origin == nullptr)
        return {};

    return Area { origin->dst_x, origin->dst_y, geometry->width, geometry->height };
}

std::vector<uint32_t> PlainDesktop::clients()
{
    auto* view = connections->view;
    const auto clientList = internAtom (view, "_NET_CLIENT_LIST");
    // Reads at most 1024 units of 32 bits, that is 1024 windows. A property that is not set has
    // format 0 and so gives an empty list.
    const Reply<xcb_get_property_reply_t> property (xcb_get_property_reply (view, xcb_get_property (view, 0, connections->root, clientList, XCB_ATOM_WINDOW, 0, 1024), nullptr));

    if (property == nullptr || property->format != 32)
        return {};

    const auto* windows = static_cast<const xcb_window_t*> (xcb_get_property_value (property.get()));
    // The length is in bytes and an id takes four: 12 bytes are 3 windows.
    return std::vector<uint32_t> (windows, windows + xcb_get_property_value_length (property.get()) / 4);
}

std::set<uint32_t> PlainDesktop::shownUnmanaged()
{
    auto* view = connections->view;
    // Only direct children of the root are looked at. Override-redirect is the flag by which a
    // window tells the manager to leave it alone.
    const Reply<xcb_query_tree_reply_t> tree (xcb_query_tree_reply (view, xcb_query_tree (view, connections->root), nullptr));
    std::set<uint32_t> shown;

    if (tree == nullptr)
        return shown;

    const auto* children = xcb_query_tree_children (tree.get());

    for (int i = 0; i < xcb_query_tree_children_length (tree.get()); ++i)
    {
        const Reply<xcb_get_window_attributes_reply_t> attributes (xcb_get_window_attributes_reply (view, xcb_get_window_attributes (view, children[i]), nullptr));

        if (attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE && attributes->override_redirect != 0)
            shown.insert (children[i]);
    }

    return shown;
}

void PlainDesktop::movePointerTo (int x, int y)
{
    auto* display = connections->display;
    // Screen -1 stands for the screen the pointer is on already.
    XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
    XSync (display, False);
}

void PlainDesktop::clickAt (int x, int y)
{
    auto* display = connections->display;
    movePointerTo (x, y);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XSync (display, False);

    // Openbox holds a press on a window it has not focused and lets it through where the
    // pointer is then: the pointer stays until the manager has handled the click.
    waitForWindowManager();
}

int PlainDesktop::brightestIn (Area area)
{
    auto* display = connections->display;
    // Captured from the root window, so the image holds whatever is visible there, whichever
    // client drew it. The area must lie on the screen, or the request fails and the default error
    // handler ends the process.
    auto* image = XGetImage (display, DefaultRootWindow (display), area.x, area.y, (unsigned) area.width, (unsigned) area.height, AllPlanes, ZPixmap);

    if (image == nullptr)
        return 0;

    int brightest = 0;

    for (int y = 0; y < area.height; ++y)
    {
        for (int x = 0; x < area.width; ++x)
        {
            const auto pixel = XGetPixel (image, x, y);
            // Takes the strongest of the three 8-bit channels, not a weighted brightness: 0x204080
            // splits into 32, 64 and 128 and counts as 128.
            brightest = std::max ({ brightest, (int) ((pixel >> 16) & 0xff), (int) ((pixel >> 8) & 0xff), (int) (pixel & 0xff) });
        }
    }

    XDestroyImage (image);
    return brightest;
}

bool PlainDesktop::waitForWindowManager()
{
    // The probe uses the connection that sent the click. The step between checks is empty, so
    // handleEvents drops no events of that connection during the wait. clickAt ignores the result
    // and returns either way.
    FrameExtentsProbe probe (connections->display);
    return turnUntil ([] {},
                      [&probe]
                      { return probe.isAnswered(); });
}
