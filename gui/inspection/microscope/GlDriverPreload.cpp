// JUCE's own display connection is named in its X11 headers, which it shows only on request.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "gui/inspection/microscope/GlDriverPreload.h"
#include "gui/shell/editor/ProcessExit.h"

#include <juce_gui_basics/juce_gui_basics.h>

// X11 and GLX stay in this file: their macros (None, Status, Bool) break JUCE's headers in
// any batch they share.
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <chrono>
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
    bool onSharedDisplay = false;
    bool closed = false;
    std::thread::id loader;
};

/** On JUCE's connection the load may wait for the display's lock, which an exit may hold for
    good (Xlib's default error handler exits from inside a call): that part is waited for
    this long at most.
*/
constexpr auto sharedDisplayExitWait = std::chrono::seconds (5);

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
    gate.onSharedDisplay = false;
    gate.loader = std::this_thread::get_id();
    return true;
}

/** Whether the load may go on to JUCE's connection: not once an exit has begun. */
bool enterSharedDisplay()
{
    auto& gate = getLoadGate();

    {
        const std::lock_guard<std::mutex> sl (gate.lock);

        if (gate.closed)
            return false;

        gate.onSharedDisplay = true;
    }

    gate.ended.notify_all();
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
    if (gate.loader == std::this_thread::get_id())
        return;

    gate.ended.wait (sl, [&gate]
                     { return ! gate.loading || gate.onSharedDisplay; });

    if (gate.loading)
        gate.ended.wait_for (sl, sharedDisplayExitWait, [&gate]
                             { return ! gate.loading; });
}

/** Holds a display's lock for one call. JUCE's threads make their GLX calls on its connection
    holding this lock; a call made there without it can meet one of theirs inside xcb, each
    waiting for the other for good (the first GLX query on a connection is one such call).
*/
struct ScopedDisplayLock
{
    explicit ScopedDisplayLock (Display* d)
        : display (d)
    {
        XLockDisplay (display);
    }
    ~ScopedDisplayLock() { XUnlockDisplay (display); }

    Display* const display;
};

/** Makes JUCE's connection ready for the view's context: the driver's screen and the first
    context on a connection take tens of milliseconds to set up, which JUCE would spend on
    the message thread and on its render thread holding the display's lock. Made here, call
    by call, the display's lock is held one call at a time.
*/
bool prepareConnection (Display* display)
{
    if (display == nullptr)
        return false;

    int errorBase = 0, eventBase = 0;
    bool hasGlx = false;

    {
        const ScopedDisplayLock lock (display);
        hasGlx = glXQueryExtension (display, &errorBase, &eventBase);
    }

    if (! hasGlx)
        return false;

    const int attributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None };
    int count = 0;
    GLXFBConfig* configs = nullptr;

    {
        const ScopedDisplayLock lock (display);
        configs = glXChooseFBConfig (display, DefaultScreen (display), attributes, &count);
    }

    if (configs == nullptr)
        return false;

    // Never made current: a first context is all the connection needs.
    GLXContext context = nullptr;

    {
        const ScopedDisplayLock lock (display);
        context = count > 0 ? glXCreateNewContext (display, configs[0], GLX_RGBA_TYPE, nullptr, True) : nullptr;
        XFree (configs);
    }

    if (context == nullptr)
        return false;

    const ScopedDisplayLock lock (display);
    glXDestroyContext (display, context);
    XFlush (display);
    return true;
}
} // namespace

JUCE_IMPLEMENT_SINGLETON (GlDriverPreload)

GlDriverPreload::GlDriverPreload()
{
    // Before the thread makes its first call, as Xlib asks; JUCE has made the same one.
    XInitThreads();

    if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
        sharedConnection = windowSystem->getDisplay();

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

    // JUCE's window system, whose connection the load prepares too, is made first so that it
    // goes last, after the load has ended.
    juce::XWindowSystem::getInstance();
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

bool GlDriverPreload::hasPreparedJucesConnection() noexcept
{
    auto* preload = getInstanceWithoutCreating();
    return preload != nullptr && preload->finished.load() && preload->preparedShared.load();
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

    // The driver is in place: only the connection's own set-up is left.
    if (configCount.load() > 0 && enterSharedDisplay())
        preparedShared = prepareConnection (static_cast<Display*> (sharedConnection));

    leaveLoad();
    finished = true;
}
