#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <vector>

/** Holds locks on a thread of its own until released, as the audio thread inside a block or
    the editor inside a long command does.

    Whether a call waited for the locks is decided by order, never by its duration: a call
    that returns while isHeld() is still true did not wait. A call that does wait is let go
    after a generous bound, so that the test fails instead of hanging.
*/
class LockHeldElsewhere
{
public:
    explicit LockHeldElsewhere (const juce::CriticalSection& lock);

    /** Takes the locks in the order given. */
    explicit LockHeldElsewhere (std::initializer_list<const juce::CriticalSection*> locks);

    /** Releases the locks if release() has not. */
    ~LockHeldElsewhere();

    /** True from construction until the locks are released. */
    bool isHeld() const noexcept { return held.load(); }

    /** Releases the locks and waits until the holding thread has let go of them. */
    void release();

    LockHeldElsewhere (const LockHeldElsewhere&) = delete;
    LockHeldElsewhere& operator= (const LockHeldElsewhere&) = delete;

private:
    std::vector<const juce::CriticalSection*> locks;
    std::atomic<bool> held { false };
    std::mutex mutex;
    std::condition_variable releaseRequested;
    bool releasing = false;
    std::thread thread;
};
