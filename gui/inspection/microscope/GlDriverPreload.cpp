#include "gui/inspection/microscope/GlDriverPreload.h"

// X11 and GLX stay in this file: their macros (None, Status, Bool) break JUCE's headers in
// any batch they share.
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdlib>

JUCE_IMPLEMENT_SINGLETON (GlDriverPreload)

GlDriverPreload::GlDriverPreload()
{
    // Before the thread makes its first call, as Xlib asks; JUCE has made the same one.
    XInitThreads();
    thread = std::thread ([this]
                          { load(); });
}

GlDriverPreload::~GlDriverPreload()
{
    thread.join();

    if (connection != nullptr)
        XCloseDisplay (static_cast<Display*> (connection));

    clearSingletonInstance();
}

void GlDriverPreload::start()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Without a display name there is nothing to load for: JUCE's own fallback is not ours to
    // repeat.
    if (getInstanceWithoutCreating() != nullptr || std::getenv ("DISPLAY") == nullptr)
        return;

    getInstance();
}

bool GlDriverPreload::hasFinished() noexcept
{
    auto* preload = getInstanceWithoutCreating();
    return preload != nullptr && preload->finished.load();
}

int GlDriverPreload::getConfigCount() noexcept
{
    auto* preload = getInstanceWithoutCreating();
    return preload != nullptr && preload->finished.load() ? preload->configCount.load() : 0;
}

std::thread::id GlDriverPreload::getLoadingThread() noexcept
{
    auto* preload = getInstanceWithoutCreating();
    return preload != nullptr && preload->finished.load() ? preload->loader : std::thread::id();
}

void GlDriverPreload::load()
{
    loader = std::this_thread::get_id();
    auto* display = XOpenDisplay (nullptr);
    connection = display;
    int errorBase = 0, eventBase = 0;

    // The first configuration query on a connection is what loads and starts the driver.
    if (display != nullptr && glXQueryExtension (display, &errorBase, &eventBase))
    {
        int count = 0;

        if (auto* configs = glXGetFBConfigs (display, DefaultScreen (display), &count))
        {
            configCount = count;
            XFree (configs);
        }
    }

    finished = true;
}
