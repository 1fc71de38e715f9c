// JUCE's own display connection is named in its X11 headers, which it shows only on request.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "DesktopWindows.h"

// Xlib after JUCE: its macros (None, Status, Bool) break JUCE's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "DesktopConnection.h"
#include "FrameExtentsProbe.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. It is handed to the spawned window manager, which
// needs DISPLAY and PATH from it.
extern char** environ;

namespace
{
// Returns 0 both for a window that has gone and for the root, which has no parent. On success root
// receives the root window, so that callers can tell when they have arrived at the top.
Window parentOf (Display* display, Window window, Window& root)
{
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;

    // Xlib allocates the list of children even though only the parent is wanted here.
    if (children != nullptr)
        XFree (children);

    return parent;
}

// Looks for the property by which a window manager announces itself on the root. The length of 1
// counts 32-bit units, so exactly one window id is asked for; a property of another type comes
// back with no items and counts as not found.
bool hasWindowManager (Display* display)
{
    const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    const auto status = XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW, &type, &format, &items, &remaining, &data);
    const auto found = status == Success && items == 1 && data != nullptr;

    if (data != nullptr)
        XFree (data);

    return found;
}

/** Has the server handle what JUCE has asked of it so far: a window it created may still wait
    in its connection's buffer.
*/
void syncJuceDisplay()
{
    // Does not create the window system: without one there are no requests waiting.
    if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
    {
        const juce::XWindowSystemUtilities::ScopedXLock xLock;
        // False leaves the events in the queue for JUCE; True would discard them.
        XSync (windowSystem->getDisplay(), False);
    }
}
} // namespace

namespace DesktopWindows
{
// Climbs from the window to its ancestor directly below the root. With a client in a frame on the
// root, the first round finds the frame as parent and goes on from there, and the second finds the
// root and returns the frame. A window nobody has reparented is its own result; 0 means that there
// is no display or that a window vanished on the way.
unsigned long frameOf (unsigned long window)
{
    const DesktopConnection connection;

    if (connection.display == nullptr || window == 0)
        return 0;

    for (;;)
    {
        Window root = 0;
        const auto parent = parentOf (connection.display, window, root);

        if (parent == 0)
            return 0;

        if (parent == root)
            return window;

        window = parent;
    }
}

// The root's direct children from bottom to top, which is the order XQueryTree gives. They are
// copied into the vector because Xlib's list has to be freed. The result is empty without a
// display.
std::vector<unsigned long> stackingOrder()
{
    const DesktopConnection connection;
    std::vector<unsigned long> order;

    if (connection.display == nullptr)
        return order;

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (connection.display, DefaultRootWindow (connection.display), &root, &parent, &children, &count) != 0)
        order.assign (children, children + count);

    if (children != nullptr)
        XFree (children);

    return order;
}

// Compares frames, since only direct children of the root appear in the stacking order; a framed
// client's own id would not be found.
bool isAbove (unsigned long a, unsigned long b)
{
    const auto order = stackingOrder();
    const auto frameA = std::find (order.begin(), order.end(), frameOf (a));
    const auto frameB = std::find (order.begin(), order.end(), frameOf (b));
    // Both must be found first: end() lies behind every element, so a missing a would otherwise
    // count as above b.
    return frameA != order.end() && frameB != order.end() && frameA > frameB;
}

unsigned long transientFor (unsigned long window)
{
    const DesktopConnection connection;
    Window owner = 0;

    // XGetTransientForHint answers 0 when the window has gone or names no owner, so both give 0
    // here.
    if (connection.display == nullptr || window == 0 || XGetTransientForHint (connection.display, window, &owner) == 0)
        return 0;

    return owner;
}

juce::Image grabScreen (juce::Rectangle<int> area)
{
    // Cleared at creation, so the caller gets a black image of the requested size when there is no
    // display or the grab fails, as it does for an area reaching off the screen.
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    const DesktopConnection connection;

    if (connection.display == nullptr)
        return image;

    if (auto* grabbed = XGetImage (connection.display, DefaultRootWindow (connection.display), area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                // Unpacks red, green and blue from the low 24 bits, the casts cutting off what
                // lies above: 0x336699 gives 0x33, 0x66 and 0x99. This relies on a screen whose
                // visual orders the channels this way.
                const auto p = XGetPixel (grabbed, x, y);
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) (p >> 16), (juce::uint8) (p >> 8), (juce::uint8) p));
            }

        XDestroyImage (grabbed);
    }

    return image;
}

void destroyWindow (unsigned long window)
{
    // Requests on different connections have no order between them. Without this the destroy
    // request could reach the server before JUCE's request that creates the window.
    syncJuceDisplay();
    const DesktopConnection connection;

    if (connection.display == nullptr || window == 0)
        return;

    XDestroyWindow (connection.display, window);
    XSync (connection.display, False);
}

// Applies to the whole process and is not undone here. It also displaces the handler
// DesktopConnection installed; the next connection that opens puts that one back in front, with
// Xlib's default behind it.
void useXlibDefaultErrorHandler() { XSetErrorHandler (nullptr); }

void movePointerTo (juce::Point<int> point)
{
    const DesktopConnection connection;

    if (connection.display == nullptr)
        return;

    // The -1 stands for the screen the pointer is on, and the coordinates are the root's.
    XTestFakeMotionEvent (connection.display, -1, point.x, point.y, CurrentTime);
    XSync (connection.display, False);
}

void clickAt (juce::Point<int> point)
{
    const DesktopConnection connection;

    if (connection.display == nullptr)
        return;

    // Button events carry no position of their own, so the pointer has to be moved there before
    // the press.
    XTestFakeMotionEvent (connection.display, -1, point.x, point.y, CurrentTime);
    XTestFakeButtonEvent (connection.display, 1, True, CurrentTime);
    XTestFakeButtonEvent (connection.display, 1, False, CurrentTime);
    XSync (connection.display, False);
}

// Returns once the manager has caught up with everything that was sent before this call. It is
// false at once without a display or a manager, since nobody would then reparent the probe and the
// loop below would never end.
bool waitForWindowManager()
{
    const DesktopConnection connection;
    auto* display = connection.display;

    if (display == nullptr || ! hasWindowManager (display))
        return false;

    // The manager handles its events in order: once it has framed a window mapped now, it has
    // handled every event before the map. The answer is its reparenting, however late it
    // comes; the test's watchdog ends a manager that never answers.
    XSetWindowAttributes attributes {};
    // Selected as the window is created, before it is mapped, so that the reparenting cannot slip
    // by unseen.
    attributes.event_mask = StructureNotifyMask;
    const auto probe = XCreateWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, CopyFromParent, InputOutput, nullptr, CWEventMask, &attributes);
    XMapWindow (display, probe);

    for (;;)
    {
        XEvent event;
        XWindowEvent (display, probe, StructureNotifyMask, &event);

        // The map and configure events that the same mask delivers are skipped, and so is a
        // reparenting to the root, which is no framing.
        if (event.type == ReparentNotify && event.xreparent.parent != DefaultRootWindow (display))
            break;
    }

    XDestroyWindow (display, probe);
    XSync (display, False);
    return true;
}

bool waitForWindowManagerQuietly()
{
    const DesktopConnection connection;
    auto* display = connection.display;

    // Checked first, because the wait below needs a manager to answer it.
    if (display == nullptr || ! hasWindowManager (display))
        return false;

    // The answer comes however late; the test's watchdog ends a manager that never answers.
    FrameExtentsProbe (display).waitForAnswer();
    return true;
}

// The window belongs to the connection this object keeps open, as the server destroys a client's
// windows when its connection closes. It is created but not mapped here.
ForeignWindow::ForeignWindow (juce::Rectangle<int> area)
    : connection (std::make_unique<DesktopConnection>())
{
    auto* display = connection->display;

    if (display == nullptr)
        return;

    window = XCreateSimpleWindow (display, DefaultRootWindow (display), area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(), 0, 0, 0);
    // Once this returns the server knows the window, and other connections can use its id.
    XSync (display, False);
}

// This body runs before the connection member closes. Closing destroys the window and everything
// inside it, and requests JUCE still had buffered would then fail on windows that are gone.
ForeignWindow::~ForeignWindow()
{
    // JUCE's last requests on the windows it had in this one reach the server first.
    syncJuceDisplay();
}

// Announces a window manager to whoever looks for one, hasWindowManager() included, but intercepts
// no windows: a window gets its frame when the test calls frame().
FramingWindowManager::FramingWindowManager()
    : connection (std::make_unique<DesktopConnection>())
{
    auto* display = connection->display;

    if (display == nullptr)
        return;

    // The manager's own window names itself, and the root names it.
    const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False);
    checkWindow = XCreateSimpleWindow (display, DefaultRootWindow (display), -10, -10, 1, 1, 0, 0, 0);
    // Format 32 properties are passed as C longs, even where a long has 64 bits, so a Window
    // variable can be handed over as it is.
    const auto id = (Window) checkWindow;
    XChangeProperty (display, checkWindow, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&id), 1);
    XChangeProperty (display, DefaultRootWindow (display), check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (&id), 1);
    XSync (display, False);
}

FramingWindowManager::~FramingWindowManager()
{
    auto* display = connection->display;

    if (display == nullptr)
        return;

    syncJuceDisplay();
    // The root outlives this connection, so its property has to be deleted by hand; otherwise
    // later checks would still find a manager. The check window goes when the connection closes.
    XDeleteProperty (display, DefaultRootWindow (display), XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False));
    XSync (display, False);
}

void FramingWindowManager::frame (unsigned long window)
{
    auto* display = connection->display;

    if (display == nullptr || window == 0)
        return;

    // The window may be one JUCE has only just created, so the server must know it before its
    // attributes are read.
    syncJuceDisplay();
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, window, &attributes);
    // The frame is 10 wider and 30 higher than the client, which sits at 5, 25: a 400 x 300 client
    // gets a 410 x 330 frame with 5 pixels left, right and below, and 25 above.
    const auto frameWindow = XCreateSimpleWindow (display, DefaultRootWindow (display), attributes.x, attributes.y, (unsigned) attributes.width + 10, (unsigned) attributes.height + 30, 0, 0, 0);

    // The save set gives the window back to the root when this connection closes.
    XAddToSaveSet (display, window);
    XReparentWindow (display, window, frameWindow, 5, 25);
    XMapWindow (display, frameWindow);
    XSync (display, False);
}

void FramingWindowManager::markAsClient (unsigned long window)
{
    auto* display = connection->display;

    if (display == nullptr || window == 0)
        return;

    // The property's type is the same atom as its name, as the window manager conventions define
    // it. The second value is the icon window, none here.
    const auto state = XInternAtom (display, "WM_STATE", False);
    const long normal[] = { NormalState, 0 };
    XChangeProperty (display, window, state, state, 32, PropModeReplace, reinterpret_cast<const unsigned char*> (normal), 2);
    XSync (display, False);
}

WindowManager::WindowManager()
{
    // Openbox names itself on the root before it reads its events: a window mapped then can
    // wait unframed in its queue until some later event wakes it. It runs its start-up
    // command once it serves its events; that command's write to a pipe of ours is the sign.
    char folder[] = "/tmp/qvn-openbox-XXXXXX";

    // mkdtemp writes the final name into the array, which is why folder is no const string.
    if (mkdtemp (folder) == nullptr)
        return;

    const auto fifo = std::string (folder) + "/ready";
    // The single quotes keep the redirection inside one argument of sh -c, so that a shell carries
    // it out.
    const auto startup = "sh -c 'echo > " + fifo + "'";
    auto ready = -1;

    // Opened before openbox starts, so that a reader is there when the command writes. Without
    // O_NONBLOCK this open would itself wait for a writer, and none has been started yet.
    if (mkfifo (fifo.c_str(), 0600) == 0)
        ready = open (fifo.c_str(), O_RDONLY | O_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

    char program[] = "openbox", noSession[] = "--sm-disable", startupOption[] = "--startup";
    // The argument list takes pointers to writable characters, so the command is copied into a
    // vector with its terminating zero added.
    std::vector<char> command (startup.begin(), startup.end());
    command.push_back (0);
    char* arguments[] = { program, noSession, startupOption, command.data(), nullptr };
    pid_t started = -1;

    // Not started without the pipe, since no sign could then arrive.
    if (ready >= 0 && posix_spawnp (&started, program, &actions, nullptr, arguments, environ) == 0)
        pid = started;

    posix_spawn_file_actions_destroy (&actions);

    // Waits for the sign or for openbox's end, whichever comes.
    if (pid >= 0)
    {
        while (! running)
        {
            pollfd signal { ready, POLLIN, 0 };

            // Wakes as soon as something is written, and otherwise every 100 ms to see whether
            // openbox has ended.
            if (poll (&signal, 1, 100) > 0 && (signal.revents & POLLIN) != 0)
            {
                const DesktopConnection connection;
                // The write shows that the command ran; the property on the root confirms that a
                // manager is in place.
                running = connection.display != nullptr && hasWindowManager (connection.display);
                break;
            }

            // With WNOHANG this returns 0 while openbox runs. Once it has ended and been reaped,
            // its id may go to another process, so pid is reset and the destructor sends no
            // signal.
            if (waitpid (pid, nullptr, WNOHANG) == pid)
            {
                pid = -1;
                break;
            }
        }
    }

    if (ready >= 0)
        close (ready);

    // The pipe goes first, as rmdir removes only an empty folder.
    unlink (fifo.c_str());
    rmdir (folder);
}

WindowManager::~WindowManager()
{
    if (pid < 0)
        return;

    kill (pid, SIGTERM);

    // Waits until openbox has really ended and is reaped, so that no zombie remains; a wait broken
    // off by a signal is taken up again.
    while (waitpid (pid, nullptr, 0) < 0 && errno == EINTR)
    {
    }
}
} // namespace DesktopWindows
