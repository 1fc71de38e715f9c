// JUCE's own display connection is named in its X11 headers, which it shows only on request.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "gui/toolkit/components/DisplayErrorFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <mutex>

namespace
{
// Guards the count and the swapping of handlers. The error handler reads the two atomics without
// it, because the last holder's xSync can deliver errors while this lock is held.
std::mutex holdersLock;
int holders = 0;
std::atomic<::Display*> filteredDisplay { nullptr };
std::atomic<XErrorHandler> previousHandler { nullptr };

int dropOwnErrors (::Display* display, XErrorEvent* event)
{
    if (display == filteredDisplay.load())
        return 0;

    auto* previous = previousHandler.load();
    return previous != nullptr ? previous (display, event) : 0;
}
} // namespace

DisplayErrorFilter::DisplayErrorFilter()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return;

    const std::lock_guard<std::mutex> sl (holdersLock);
    // Marks this object as counted, so that one made without a display leaves the count alone when
    // it goes.
    holds = true;

    if (holders++ == 0)
    {
        // Set before the handler goes in, so that its first call already knows which display to
        // filter.
        filteredDisplay = display;
        previousHandler = juce::X11Symbols::getInstance()->xSetErrorHandler (dropOwnErrors);
    }
}

DisplayErrorFilter::~DisplayErrorFilter()
{
    if (! holds)
        return;

    const std::lock_guard<std::mutex> sl (holdersLock);

    if (--holders > 0)
        return;

    auto* symbols = juce::X11Symbols::getInstance();

    {
        // The answers to what was sent while filtered arrive while it still is.
        const juce::XWindowSystemUtilities::ScopedXLock xLock;
        symbols->xSync (filteredDisplay.load(), False);
    }

    // Xlib tells which handler was installed only by replacing it. If that was not dropOwnErrors,
    // someone else set it in the meantime, and it goes straight back.
    if (auto* current = symbols->xSetErrorHandler (previousHandler.load()); current != dropOwnErrors)
        symbols->xSetErrorHandler (current);

    filteredDisplay = nullptr;
}
