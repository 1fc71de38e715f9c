#include "common/LockHeldElsewhere.h"

namespace
{
// Far beyond any call that does not wait, even under a sanitizer on a loaded machine, and
// within CTest's time-out of 300 s.
constexpr auto holdBound = std::chrono::seconds (240);
} // namespace

LockHeldElsewhere::LockHeldElsewhere (const juce::CriticalSection& lock)
    : LockHeldElsewhere ({ &lock })
{
}

LockHeldElsewhere::LockHeldElsewhere (std::initializer_list<const juce::CriticalSection*> locksToHold)
    : locks (locksToHold)
{
    std::atomic<bool> started { false };

    thread = std::thread ([this, &started]
                          {
                              for (auto* lock : locks)
                                  lock->enter();

                              held = true;
                              started = true;

                              {
                                  std::unique_lock lock (mutex);
                                  releaseRequested.wait_for (lock, holdBound, [this] { return releasing; });
                              }

                              // Cleared before the locks go, so that whoever gets them sees it.
                              held = false;

                              for (auto it = locks.rbegin(); it != locks.rend(); ++it)
                                  (*it)->exit(); });

    while (! started)
        std::this_thread::yield();
}

LockHeldElsewhere::~LockHeldElsewhere() { release(); }

void LockHeldElsewhere::release()
{
    {
        const std::lock_guard lock (mutex);
        releasing = true;
    }

    releaseRequested.notify_one();

    if (thread.joinable())
        thread.join();
}
