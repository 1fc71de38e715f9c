#include "DesktopConnection.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
/** Xlib calls its error handler on whichever thread reads the error: the connections whose
    errors are dropped, and the handler that takes the rest, sit under a lock.
*/
struct DroppedErrors
{
    std::mutex lock;
    std::vector<Display*> connections; // under lock
    XErrorHandler passedOn = nullptr; // under lock
};

// Never destroyed: an error may come in as the process exits.
DroppedErrors& droppedErrors()
{
    static auto* errors = new DroppedErrors();
    return *errors;
}

int dropOrPassOn (Display* display, XErrorEvent* event)
{
    XErrorHandler handler = nullptr;

    {
        auto& errors = droppedErrors();
        const std::lock_guard<std::mutex> sl (errors.lock);

        if (std::find (errors.connections.begin(), errors.connections.end(), display) != errors.connections.end())
            return 0;

        handler = errors.passedOn;
    }

    return handler != nullptr ? handler (display, event) : 0;
}

void dropErrorsOf (Display* display)
{
    auto& errors = droppedErrors();
    const std::lock_guard<std::mutex> sl (errors.lock);
    errors.connections.push_back (display);

    // Stays in place once there: another handler set since (Xlib's default one, say) is put
    // behind it, and takes every error of the other connections.
    const auto previous = XSetErrorHandler (dropOrPassOn);

    if (previous != dropOrPassOn)
        errors.passedOn = previous;
}

void passOnErrorsOf (Display* display)
{
    auto& errors = droppedErrors();
    const std::lock_guard<std::mutex> sl (errors.lock);
    errors.connections.erase (std::remove (errors.connections.begin(), errors.connections.end(), display), errors.connections.end());
}
} // namespace

DesktopConnection::DesktopConnection()
    : display (XOpenDisplay (nullptr))
{
    if (display != nullptr)
        dropErrorsOf (display);
}

DesktopConnection::~DesktopConnection()
{
    if (display == nullptr)
        return;

    // Closing handles what is still on its way, errors too.
    XCloseDisplay (display);
    passOnErrorsOf (display);
}
