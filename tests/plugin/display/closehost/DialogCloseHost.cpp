#include "HostAudioThread.h"
#include "Vst2HostedPlugin.h"
#include "X11HostWindow.h"
#include "common/DesktopWindows.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include <xcb/xcb.h>

// A VST2 host without an X error handler of its own, as plain Xlib hosts are: Xlib's default
// handler ends the process at the first failed request on any connection in it, the plug-in's
// included. It opens the editor, has the user open one of its dialogs, and closes the editor
// with the dialog still open, a given number of times; then it lets the plug-in go.
//
// usage: qvn_dialog_close_host PLUGIN none|settings|report|message editor-first|window-first CLOSES
//   none          no dialog: the editor closes once it shows
//   settings      the settings dialog, at the gear
//   report        the disc statistics' report save dialog (JUCE's own chooser where no
//                 desktop dialog tool is on PATH)
//   message       the message box of a broken help file, at the help button (HOME holds one)
//   editor-first  effEditClose, then the host destroys its window
//   window-first  the host destroys its window, then effEditClose
//
// It prints "closed N" after each close and exits with 0 once the plug-in has gone; 1 is
// Xlib's default handler at a failed request, 6 a dialog that was still shown after a close.

namespace
{
// Host opcodes of the editor, as every VST2 host numbers them.
constexpr int effEditGetRect = 13;
constexpr int effEditOpen = 14;
constexpr int effEditClose = 15;
constexpr int effEditIdle = 19;

// How long a dialog may take to show while the user keeps clicking where it opens, and how
// long the user waits after a click, longer each round up to a bound.
constexpr juce::uint32 dialogWaitMs = 120000;
constexpr juce::uint32 clickWaitMs = 300;
constexpr juce::uint32 maxRoundsOfWait = 10;

struct FreeReply
{
    void operator() (void* reply) const noexcept { std::free (reply); }
};

template <typename ReplyType>
using Reply = std::unique_ptr<ReplyType, FreeReply>;

/** The host's own questions to the server go through XCB, which hands errors back with the
    replies: a window of the plug-in's that goes while the host looks at it must not end the
    process here.
*/
class ServerView
{
public:
    ServerView()
        : connection (xcb_connect (nullptr, nullptr))
    {
        const Reply<xcb_intern_atom_reply_t> atom (xcb_intern_atom_reply (connection, xcb_intern_atom (connection, 0, 8, "WM_STATE"), nullptr));
        managedAtom = atom != nullptr ? atom->atom : (xcb_atom_t) XCB_NONE;
    }

    ~ServerView() { xcb_disconnect (connection); }

    bool isOpen() const { return xcb_connection_has_error (connection) == 0; }

    /** Whether the host's window holds a window that is shown: the editor's. */
    bool showsChildIn (xcb_window_t hostWindow)
    {
        const Reply<xcb_query_tree_reply_t> tree (xcb_query_tree_reply (connection, xcb_query_tree (connection, hostWindow), nullptr));

        if (tree == nullptr)
            return false;

        const auto* children = xcb_query_tree_children (tree.get());

        for (int i = 0; i < xcb_query_tree_children_length (tree.get()); ++i)
            if (isViewable (children[i]))
                return true;

        return false;
    }

    /** Whether a window besides the host's is shown on the screen as the window manager's
        client: a dialog of the plug-in's. Tooltips and help tips bypass the manager, and a
        frame the manager has yet to drop holds no client.
    */
    bool showsDialogBeside (xcb_window_t hostWindow)
    {
        std::vector<xcb_window_t> queue { getRoot() };

        for (size_t i = 0; i < queue.size(); ++i)
        {
            const Reply<xcb_query_tree_reply_t> tree (xcb_query_tree_reply (connection, xcb_query_tree (connection, queue[i]), nullptr));

            if (tree == nullptr)
                continue;

            const auto* children = xcb_query_tree_children (tree.get());

            for (int c = 0; c < xcb_query_tree_children_length (tree.get()); ++c)
            {
                if (children[c] == hostWindow)
                    continue;

                const auto attributes = getAttributes (children[c]);

                if (attributes == nullptr || attributes->map_state != XCB_MAP_STATE_VIEWABLE || attributes->override_redirect != 0)
                    continue;

                if (isManaged (children[c]))
                    return true;

                queue.push_back (children[c]);
            }
        }

        return false;
    }

    /** Where the window's top left lies on the screen: the window manager places the host's. */
    juce::Point<int> originOf (xcb_window_t window)
    {
        const Reply<xcb_translate_coordinates_reply_t> place (xcb_translate_coordinates_reply (connection, xcb_translate_coordinates (connection, window, getRoot(), 0, 0), nullptr));
        return place != nullptr ? juce::Point<int> (place->dst_x, place->dst_y) : juce::Point<int>();
    }

private:
    xcb_window_t getRoot() { return xcb_setup_roots_iterator (xcb_get_setup (connection)).data->root; }

    bool isManaged (xcb_window_t window)
    {
        const Reply<xcb_get_property_reply_t> state (xcb_get_property_reply (connection, xcb_get_property (connection, 0, window, managedAtom, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
        return state != nullptr && state->type != XCB_NONE;
    }

    Reply<xcb_get_window_attributes_reply_t> getAttributes (xcb_window_t window)
    {
        return Reply<xcb_get_window_attributes_reply_t> (xcb_get_window_attributes_reply (connection, xcb_get_window_attributes (connection, window), nullptr));
    }

    bool isViewable (xcb_window_t window)
    {
        const auto attributes = getAttributes (window);
        return attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    xcb_connection_t* connection;
    xcb_atom_t managedAtom = XCB_NONE;
};

/** Where the user clicks, in turn, to open the dialog: in the editor at scale 1, from its top
    left. Each click lands harmlessly where an earlier one has not yet taken effect, so the
    whole round can be clicked again until the dialog shows.
*/
std::vector<juce::Point<int>> clicksToOpen (const juce::String& dialog, int editorWidth)
{
    // The toolbar's buttons are 24 wide with 1 between, the last 3 in from the right edge.
    const juce::Point<int> settingsButton { editorWidth - 41, 14 };
    const auto helpButton = settingsButton.translated (-25, 0);

    if (dialog == "settings")
        return { settingsButton };

    if (dialog == "message")
        return { helpButton };

    if (dialog == "report")
    {
        // The side's end at the position played ("Set >", "Ok") makes a side long enough for
        // the disc statistics, whose page has the report's save symbol. Where the statistics
        // show, the first two fall on the groove view and the third below "Back to Lathe".
        const juce::Point<int> setSideEnd { 417, 182 }, confirmSide { 417, 203 }, discStatistics { 1019, 78 }, saveReport { 1070, 333 };
        return { setSideEnd, confirmSide, discStatistics, saveReport };
    }

    return {};
}

[[noreturn]] void fail (const juce::String& message, int code)
{
    std::cerr << message << "\n";
    std::_Exit (code);
}

/** A turn of the host's loop: its own messages, then the editor's (effEditIdle). */
void idle (Vst2HostedPlugin& plugin)
{
    plugin.HostedPlugin::idle();
    plugin.dispatch (effEditIdle, 0, 0, nullptr, 0.0f);
    juce::Thread::sleep (10);
}

/** Opens the editor in a new host window, sized as the editor asks. */
std::unique_ptr<X11HostWindow> openEditor (Vst2HostedPlugin& plugin)
{
    // The free headers' ERect, in the order VST2 hosts read it.
    struct EditorRectangle
    {
        juce::int16 top, left, bottom, right;
    };

    EditorRectangle* rectangle = nullptr;
    plugin.dispatch (effEditGetRect, 0, 0, &rectangle, 0.0f);

    if (rectangle == nullptr)
        fail ("no editor size", 3);

    auto window = X11HostWindow::create (rectangle->right - rectangle->left, rectangle->bottom - rectangle->top);

    if (window == nullptr || plugin.dispatch (effEditOpen, 0, 0, window->getHandle(), 0.0f) == 0)
        fail ("no editor", 3);

    return window;
}

/** Clicks where the dialog opens until it shows, each round waiting longer for the editor. */
void openDialog (Vst2HostedPlugin& plugin, ServerView& server, xcb_window_t hostWindow, const juce::String& dialog, int editorWidth)
{
    const auto clicks = clicksToOpen (dialog, editorWidth);
    const auto origin = server.originOf (hostWindow);
    const auto deadline = juce::Time::getMillisecondCounter() + dialogWaitMs;

    for (juce::uint32 round = 1; ! server.showsDialogBeside (hostWindow); ++round)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            fail ("the " + dialog + " dialog did not open", 5);

        for (const auto point : clicks)
        {
            DesktopWindows::clickAt (origin + point);
            const auto roundEnd = juce::Time::getMillisecondCounter() + juce::jmin (round, maxRoundsOfWait) * clickWaitMs;

            while (juce::Time::getMillisecondCounter() < roundEnd && ! server.showsDialogBeside (hostWindow))
                idle (plugin);
        }
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 5)
        fail ("usage: qvn_dialog_close_host PLUGIN none|settings|report|message editor-first|window-first CLOSES", 2);

    const juce::String dialog (argv[2]), order (argv[3]);
    const auto closes = juce::String (argv[4]).getIntValue();

    const juce::ScopedJuceInitialiser_GUI juce;
    DesktopWindows::useXlibDefaultErrorHandler();
    ServerView server;

    if (! server.isOpen())
        fail ("no display", 3);

    // As on a user's desktop, a window manager frames and places the host's window and the
    // editor's dialogs: this host knows a dialog by the manager's taking it over.
    if (! DesktopWindows::waitForWindowManagerQuietly())
        fail ("no window manager", 3);

    juce::String error;
    auto loaded = Vst2HostedPlugin::load (juce::File (argv[1]), error);

    if (loaded == nullptr)
        fail ("not loaded: " + error, 3);

    auto& plugin = static_cast<Vst2HostedPlugin&> (*loaded);
    int dialogsLeft = 0;

    {
        // Audio plays throughout: the disc statistics need a captured side.
        HostAudioThread audio (plugin);

        for (int close = 1; close <= closes; ++close)
        {
            auto window = openEditor (plugin);
            const auto hostWindow = (xcb_window_t) (juce::pointer_sized_uint) window->getHandle();

            while (! server.showsChildIn (hostWindow))
                idle (plugin);

            if (dialog != "none")
                openDialog (plugin, server, hostWindow, dialog, window->getBounds().getWidth());

            if (order == "window-first")
            {
                window.reset();
                plugin.dispatch (effEditClose, 0, 0, nullptr, 0.0f);
            }
            else
            {
                plugin.dispatch (effEditClose, 0, 0, nullptr, 0.0f);
                window.reset();
            }

            std::cout << "closed " << close << std::endl;

            // The editor's dialogs go with it. One left over is told, and the host goes on, as
            // a user would, to see what the next opening does.
            if (server.showsDialogBeside (hostWindow))
            {
                std::cout << "a dialog outlived close " << close << std::endl;
                ++dialogsLeft;
            }
        }
    }

    // effClose: whatever of the editor was left for later goes now.
    loaded.reset();
    return dialogsLeft == 0 ? 0 : 6;
}
