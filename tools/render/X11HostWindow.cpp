/*
 * Gives a plug-in editor a plain X11 window to live in, over a display connection of its own.
 * Requests to X are queued, so each change or query is followed or preceded by an XSync, which
 * waits until the server has handled them.
 */
#include "X11HostWindow.h"

#include <X11/Xlib.h>

struct X11HostWindow::Connection
{
    ~Connection()
    {
        // The display is null when create could not open it.
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Display* display = nullptr;
};

std::unique_ptr<X11HostWindow> X11HostWindow::create (int width, int height)
{
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay (nullptr);

    if (connection->display == nullptr)
        return {};

    auto* display = connection->display;
    const auto screen = DefaultScreen (display);
    // X refuses a window with a zero side, so each is at least 1: a 0 by 0 request gives 1 by 1.
    const auto window = XCreateSimpleWindow (display,
                                             RootWindow (display, screen),
                                             0,
                                             0,
                                             (unsigned int) juce::jmax (1, width),
                                             (unsigned int) juce::jmax (1, height),
                                             0,
                                             BlackPixel (display, screen),
                                             BlackPixel (display, screen));
    XStoreName (display, window, "qvn host");
    XMapWindow (display, window);
    // The window must exist on the server before its id is used over another connection, such as
    // the plug-in's own. False keeps pending events in the queue.
    XSync (display, False);

    return std::unique_ptr<X11HostWindow> (new X11HostWindow (std::move (connection), window));
}

X11HostWindow::X11HostWindow (std::unique_ptr<Connection> connectionToUse, unsigned long windowToUse)
    : connection (std::move (connectionToUse))
    , window (windowToUse)
{
}

X11HostWindow::~X11HostWindow()
{
    // The connection member closes the display only after this body has run.
    XDestroyWindow (connection->display, window);
    XSync (connection->display, False);
}

// The pointer carries the window's id itself and must not be dereferenced.
void* X11HostWindow::getHandle() const noexcept { return reinterpret_cast<void*> (window); }

void X11HostWindow::setSize (int width, int height)
{
    XResizeWindow (connection->display, window, (unsigned int) juce::jmax (1, width), (unsigned int) juce::jmax (1, height));
    XSync (connection->display, False);
}

juce::Rectangle<int> X11HostWindow::getBounds() const
{
    XSync (connection->display, False);

    ::Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;

    if (XGetGeometry (connection->display, window, &root, &x, &y, &width, &height, &border, &depth) == 0)
        return {};

    // The position is dropped, so the rectangle starts at 0, 0; a failed query gives an empty one.
    return { (int) width, (int) height };
}

int X11HostWindow::getNumChildWindows() const
{
    XSync (connection->display, False);

    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;

    // Counts direct children only, not windows nested deeper.
    if (XQueryTree (connection->display, window, &root, &parent, &children, &count) == 0)
        return 0;

    // Xlib allocates the list, which is null when there are no children.
    if (children != nullptr)
        XFree (children);

    return (int) count;
}
