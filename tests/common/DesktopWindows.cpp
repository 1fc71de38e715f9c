// JUCE's own display connection is named in its X11 headers, which it shows only on request.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "DesktopWindows.h"

// Xlib after JUCE: its macros (None, Status, Bool) break JUCE's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
/** A connection of the test's own for one question. */
struct TestConnection
{
    TestConnection()
        : display (XOpenDisplay (nullptr))
    {
    }

    ~TestConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Display* display;
};

Window parentOf (Display* display, Window window, Window& root)
{
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return 0;

    if (children != nullptr)
        XFree (children);

    return parent;
}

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

void pauseBriefly() { std::this_thread::sleep_for (std::chrono::milliseconds (5)); }

constexpr int pollLimit = 4000; // about 20 s of 5 ms pauses
} // namespace

namespace DesktopWindows
{
unsigned long frameOf (unsigned long window)
{
    const TestConnection connection;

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

std::vector<unsigned long> stackingOrder()
{
    const TestConnection connection;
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

bool isAbove (unsigned long a, unsigned long b)
{
    const auto order = stackingOrder();
    const auto frameA = std::find (order.begin(), order.end(), frameOf (a));
    const auto frameB = std::find (order.begin(), order.end(), frameOf (b));
    return frameA != order.end() && frameB != order.end() && frameA > frameB;
}

unsigned long transientFor (unsigned long window)
{
    const TestConnection connection;
    Window owner = 0;

    if (connection.display == nullptr || window == 0 || XGetTransientForHint (connection.display, window, &owner) == 0)
        return 0;

    return owner;
}

juce::Image grabScreen (juce::Rectangle<int> area)
{
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    const TestConnection connection;

    if (connection.display == nullptr)
        return image;

    if (auto* grabbed = XGetImage (connection.display, DefaultRootWindow (connection.display), area.getX(), area.getY(), (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto p = XGetPixel (grabbed, x, y);
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) (p >> 16), (juce::uint8) (p >> 8), (juce::uint8) p));
            }

        XDestroyImage (grabbed);
    }

    return image;
}

void destroyWindow (unsigned long window)
{
    // JUCE may not have sent the window's creation yet.
    if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
    {
        const juce::XWindowSystemUtilities::ScopedXLock xLock;
        XSync (windowSystem->getDisplay(), False);
    }

    const TestConnection connection;

    if (connection.display == nullptr || window == 0)
        return;

    XDestroyWindow (connection.display, window);
    XSync (connection.display, False);
}

void useXlibDefaultErrorHandler() { XSetErrorHandler (nullptr); }

void clickAt (juce::Point<int> point)
{
    const TestConnection connection;

    if (connection.display == nullptr)
        return;

    XTestFakeMotionEvent (connection.display, -1, point.x, point.y, CurrentTime);
    XTestFakeButtonEvent (connection.display, 1, True, CurrentTime);
    XTestFakeButtonEvent (connection.display, 1, False, CurrentTime);
    XSync (connection.display, False);
}

bool waitForWindowManager()
{
    const TestConnection connection;
    auto* display = connection.display;

    if (display == nullptr || ! hasWindowManager (display))
        return false;

    // The manager handles its events in order: once it has framed a window mapped now, it has
    // handled every event before the map.
    const auto probe = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    XMapWindow (display, probe);
    XSync (display, False);
    auto framed = false;

    for (int turn = 0; turn < pollLimit && ! framed; ++turn)
    {
        Window root = 0;
        framed = parentOf (display, probe, root) != root;

        if (! framed)
            pauseBriefly();
    }

    XDestroyWindow (display, probe);
    XSync (display, False);
    return framed;
}

WindowManager::WindowManager()
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

    char program[] = "openbox", noSession[] = "--sm-disable";
    char* arguments[] = { program, noSession, nullptr };
    pid_t started = -1;

    if (posix_spawnp (&started, program, &actions, nullptr, arguments, environ) == 0)
        pid = started;

    posix_spawn_file_actions_destroy (&actions);

    if (pid < 0)
        return;

    const TestConnection connection;

    for (int turn = 0; turn < pollLimit && connection.display != nullptr && ! running; ++turn)
    {
        running = hasWindowManager (connection.display);

        if (! running)
        {
            if (waitpid (pid, nullptr, WNOHANG) == pid)
            {
                pid = -1;
                return;
            }

            pauseBriefly();
        }
    }
}

WindowManager::~WindowManager()
{
    if (pid < 0)
        return;

    kill (pid, SIGTERM);

    while (waitpid (pid, nullptr, 0) < 0 && errno == EINTR)
    {
    }
}
} // namespace DesktopWindows
