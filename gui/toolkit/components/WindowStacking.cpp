#include "gui/toolkit/components/WindowStacking.h"

#include "framework/LastInstanceRelease.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

namespace
{
/** The process's own X connection, opened at the first call and closed with the last
    processor instance: properties live on the server, whoever sets them.

    It speaks XCB, which hands a request's error back with its reply. Xlib gives errors to the
    process-wide error handler, which inside a host is the host's and may end the process, and
    a window may go between two requests (an editor closed as its dialog opens).
*/
struct SharedConnection
{
    std::mutex lock;
    xcb_connection_t* connection = nullptr; // under lock
};

// Constant-initialised and never destroyed: a call may come after static destruction began.
SharedConnection sharedConnection;

void closeConnection()
{
    const std::lock_guard<std::mutex> sl (sharedConnection.lock);

    if (sharedConnection.connection != nullptr)
        xcb_disconnect (sharedConnection.connection);

    sharedConnection.connection = nullptr;
}

/** The shared connection, held for one call: closing it waits for the call to end. */
class HeldConnection
{
public:
    HeldConnection()
        : hold (sharedConnection.lock)
    {
        // A connection the server has dropped stays broken: a new one replaces it.
        if (sharedConnection.connection != nullptr && xcb_connection_has_error (sharedConnection.connection) != 0)
        {
            xcb_disconnect (sharedConnection.connection);
            sharedConnection.connection = nullptr;
        }

        if (sharedConnection.connection != nullptr || juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            return;

        auto* opened = xcb_connect (nullptr, nullptr);

        if (xcb_connection_has_error (opened) != 0)
        {
            xcb_disconnect (opened);
            return;
        }

        sharedConnection.connection = opened;
        LastInstanceRelease::add (&closeConnection);
    }

    /** Null without a display. */
    xcb_connection_t* get() const noexcept { return sharedConnection.connection; }

private:
    const std::lock_guard<std::mutex> hold;
};

struct FreeReply
{
    void operator() (void* reply) const noexcept { std::free (reply); }
};

template <typename ReplyType>
using Reply = std::unique_ptr<ReplyType, FreeReply>;

// A null error argument lets XCB drop the error: its reply is then null.

xcb_atom_t existingAtom (xcb_connection_t* c, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply (xcb_intern_atom_reply (c, xcb_intern_atom (c, 1, (uint16_t) std::strlen (name), name), nullptr));
    return reply != nullptr ? reply->atom : (xcb_atom_t) XCB_ATOM_NONE;
}

xcb_window_t nativeWindowOf (juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? (xcb_window_t) (juce::pointer_sized_uint) peer->getNativeHandle() : (xcb_window_t) XCB_WINDOW_NONE;
}

/** The window a property of the window names; none without one. */
xcb_window_t windowProperty (xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    const Reply<xcb_get_property_reply_t> reply (xcb_get_property_reply (c, xcb_get_property (c, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr));

    if (reply == nullptr || reply->type != XCB_ATOM_WINDOW || reply->format != 32 || xcb_get_property_value_length (reply.get()) != 4)
        return XCB_WINDOW_NONE;

    return *static_cast<const xcb_window_t*> (xcb_get_property_value (reply.get()));
}

/** The client bits of the running window manager's window ids, the ids of its frames among
    them; none where no manager names itself. A window names the client that made it in the
    bits above the server's resource-id mask, the same for every client.
*/
std::optional<uint32_t> windowManagerIds (xcb_connection_t* c, xcb_window_t root)
{
    const auto check = existingAtom (c, "_NET_SUPPORTING_WM_CHECK");

    if (check == XCB_ATOM_NONE)
        return {};

    // A manager's window names itself too: a name left by one that has gone names a window
    // that has gone, or whose id another client now holds.
    const auto managerWindow = windowProperty (c, root, check);

    if (managerWindow == XCB_WINDOW_NONE || windowProperty (c, managerWindow, check) != managerWindow)
        return {};

    return managerWindow & ~xcb_get_setup (c)->resource_id_mask;
}

/** Up the tree to the first window the window manager has marked as a client (WM_STATE), or
    to the root's child where no window manager runs: a reparenting manager's frame is no
    client, and a hint naming it would be ignored. Between its reparenting and its mark the
    manager's frame already holds the window; the window a frame of its holds is the client.
    None for a window that has gone.
*/
xcb_window_t topLevelOf (xcb_connection_t* c, xcb_window_t window)
{
    const auto clientState = existingAtom (c, "WM_STATE");
    const auto clientMask = ~xcb_get_setup (c)->resource_id_mask;
    std::optional<uint32_t> managerIds;
    auto askedForManager = false;

    while (window != XCB_WINDOW_NONE)
    {
        if (clientState != XCB_ATOM_NONE)
        {
            const Reply<xcb_get_property_reply_t> state (xcb_get_property_reply (c, xcb_get_property (c, 0, window, clientState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));

            if (state == nullptr)
                return XCB_WINDOW_NONE;

            if (state->type != XCB_ATOM_NONE)
                return window;
        }

        const Reply<xcb_query_tree_reply_t> tree (xcb_query_tree_reply (c, xcb_query_tree (c, window), nullptr));

        if (tree == nullptr)
            return XCB_WINDOW_NONE;

        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return window;

        if (! askedForManager)
        {
            managerIds = windowManagerIds (c, tree->root);
            askedForManager = true;
        }

        if (managerIds == (tree->parent & clientMask))
            return window;

        window = tree->parent;
    }

    return XCB_WINDOW_NONE;
}
} // namespace

unsigned long WindowStacking::topLevelWindowOf (juce::Component& component)
{
    const auto window = nativeWindowOf (component);

    if (window == XCB_WINDOW_NONE)
        return 0;

    const HeldConnection connection;
    return connection.get() != nullptr ? topLevelOf (connection.get(), window) : 0;
}

bool WindowStacking::keepAbove (juce::Component& dialog, juce::Component& owner)
{
    const auto window = nativeWindowOf (dialog);
    const auto ownerWindow = nativeWindowOf (owner);

    if (window == XCB_WINDOW_NONE || ownerWindow == XCB_WINDOW_NONE)
        return false;

    const HeldConnection connection;
    auto* c = connection.get();

    if (c == nullptr)
        return false;

    const auto target = topLevelOf (c, ownerWindow);

    if (target == XCB_WINDOW_NONE || target == window)
        return false;

    const auto cookie = xcb_change_property_checked (c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &target);

    // The check waits for the server's answer: the hint is settled before JUCE, on its own
    // connection, maps the window.
    const Reply<xcb_generic_error_t> error (xcb_request_check (c, cookie));
    return error == nullptr;
}
