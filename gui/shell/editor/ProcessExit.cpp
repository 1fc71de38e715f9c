#include "gui/shell/editor/ProcessExit.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unistd.h>
#include <vector>

extern "C" int __cxa_thread_atexit_impl (void (*) (void*), void*, void*);
extern "C" void* __dso_handle;

namespace
{
// How long the exit waits for another thread's message loop to reach the hold: the message
// it runs meanwhile is allowed to end. A loop that does not dispatch at all (a host's own
// thread, outside its calls) runs nothing of ours either.
constexpr int holdWaitMs = 2000;

struct Guards
{
    std::mutex lock;
    std::array<ProcessExit::Guard, 4> guards {};
    size_t count = 0;
};

Guards& getGuards()
{
    // Never destroyed: the exit reads it after static destruction may have begun elsewhere.
    alignas (Guards) static unsigned char storage[sizeof (Guards)];
    static auto& guards = *new (storage) Guards();
    return guards;
}

std::atomic<bool> begun { false };

void runGuards()
{
    auto& guards = getGuards();
    std::array<ProcessExit::Guard, 4> toRun {};
    size_t count = 0;

    {
        const std::lock_guard<std::mutex> sl (guards.lock);
        toRun = guards.guards;
        count = guards.count;
    }

    for (size_t i = 0; i < count; ++i)
        toRun[i]();
}

/** Holds the plug-in's message thread in a message that never returns, once it has run what
    it runs now; nothing when this thread is the message thread or holds its lock. */
void holdMessageThread()
{
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();

    if (manager == nullptr || manager->isThisTheMessageThread() || manager->currentThreadHasLockedMessageManager())
        return;

    struct Hold : public juce::CallbackMessage
    {
        // Left to the process's end: the held thread waits on them while the statics go.
        juce::WaitableEvent* const reached = new juce::WaitableEvent (true);
        juce::WaitableEvent* const never = new juce::WaitableEvent (true);

        void messageCallback() override
        {
            reached->signal();

            for (;;)
                never->wait (-1);
        }
    };

    auto* hold = new Hold();
    auto* reached = hold->reached;

    if (hold->post())
        reached->wait (holdWaitMs);
}

void begin()
{
    if (begun.exchange (true))
        return;

    runGuards();
    holdMessageThread();
}

void beginAtExit() { begin(); }

/** Runs when a watched thread ends, and on a thread that calls exit(), before any exit
    handler. */
void threadEnds (void*)
{
    // The main thread's thread-exit functions run only with the process.
    if (gettid() == getpid())
        begin();
    else
        runGuards();
}

// No heap in it: it is never destroyed, and a plug-in unloaded with a heap block held here would
// leave that block behind.
struct WatchedThreads
{
    std::mutex lock;
    std::array<pid_t, 64> threads {};
    size_t count = 0;

    pid_t* end() noexcept { return threads.data() + count; }
};

WatchedThreads& getWatchedThreads()
{
    alignas (WatchedThreads) static unsigned char storage[sizeof (WatchedThreads)];
    static auto& watched = *new (storage) WatchedThreads();
    return watched;
}

void forgetThread (void* unused)
{
    threadEnds (unused);
    auto& watched = getWatchedThreads();
    const std::lock_guard<std::mutex> sl (watched.lock);
    watched.count = (size_t) (std::remove (watched.threads.data(), watched.end(), gettid()) - watched.threads.data());
}
} // namespace

void ProcessExit::watch()
{
    // Registered as a thread_local's destructor is, without a thread_local: a module's own
    // dynamic TLS is what LeakSanitizer's check at exit trips over.
    {
        auto& watched = getWatchedThreads();
        const std::lock_guard<std::mutex> sl (watched.lock);

        if (std::find (watched.threads.data(), watched.end(), gettid()) == watched.end() && watched.count < watched.threads.size())
        {
            watched.threads[watched.count++] = gettid();
            __cxa_thread_atexit_impl (forgetThread, nullptr, &__dso_handle);
        }
    }

    // Once per process, at the first editor: the handler runs before every static made until
    // then, and a host that opens editors again and again does not lengthen the exit's list.
    static std::atomic<bool> registered { false };

    if (! registered.exchange (true))
        std::atexit (beginAtExit);
}

void ProcessExit::addGuard (Guard guard)
{
    auto& guards = getGuards();
    const std::lock_guard<std::mutex> sl (guards.lock);

    for (size_t i = 0; i < guards.count; ++i)
        if (guards.guards[i] == guard)
            return;

    jassert (guards.count < guards.guards.size());

    if (guards.count < guards.guards.size())
        guards.guards[guards.count++] = guard;
}

bool ProcessExit::hasBegun() noexcept { return begun.load(); }
