#include "gui/inspection/microscope/GlDriverPreload.h"
#include "gui/shell/editor/ProcessExit.h"

// X11 and GLX stay in this file: their macros (None, Status, Bool) break JUCE's headers in
// any batch they share.
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>

namespace
{
/** The load may not overlap the process's exit: the driver's libraries run their constructors
    inside it and register exit handlers as they go, which an exit under way runs (destroying
    what the constructors still build) and whose loader lock it then waits for. A load under
    way is waited for, and none starts after an exit has begun.
*/
struct LoadGate
{
    std::mutex lock;
    std::condition_variable ended;
    bool loading = false;
    bool closed = false;
    std::thread::id loader;
};

LoadGate& getLoadGate()
{
    // Never destroyed: the exit closes it while the statics go.
    alignas (LoadGate) static unsigned char storage[sizeof (LoadGate)];
    static auto& gate = *new (storage) LoadGate();
    return gate;
}

bool enterLoad()
{
    auto& gate = getLoadGate();
    const std::lock_guard<std::mutex> sl (gate.lock);

    if (gate.closed)
        return false;

    gate.loading = true;
    gate.loader = std::this_thread::get_id();
    return true;
}

void leaveLoad()
{
    auto& gate = getLoadGate();

    {
        const std::lock_guard<std::mutex> sl (gate.lock);
        gate.loading = false;
    }

    gate.ended.notify_all();
}

void closeLoadGate()
{
    auto& gate = getLoadGate();
    std::unique_lock<std::mutex> sl (gate.lock);
    gate.closed = true;

    // A load that ends the process itself (an X error with Xlib's default handler) is not
    // waited for.
    if (gate.loader != std::this_thread::get_id())
        gate.ended.wait (sl, [&gate]
                         { return ! gate.loading; });
}
} // namespace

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

    // The thread that starts it may end the process while it runs.
    ProcessExit::addGuard (closeLoadGate);
    ProcessExit::watch();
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

    if (! enterLoad())
    {
        finished = true;
        return;
    }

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

    leaveLoad();
    finished = true;
}
