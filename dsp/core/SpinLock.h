#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

/** A lock for a few memory copies between the audio thread and one other thread: a handful
    of compare-and-swap tries, then a try and a yield of the time slice after each failure.
    Meets the BasicLockable requirements, so std::lock_guard holds it. */
class SpinLock
{
public:
    void lock() noexcept
    {
        for (int i = 0; i <= eagerTries; ++i)
            if (try_lock())
                return;

        while (! try_lock())
            std::this_thread::yield();
    }

    bool try_lock() noexcept
    {
        uint32_t expected = 0;
        return state.compare_exchange_strong (expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
    }

    void unlock() noexcept { state.exchange (0, std::memory_order_release); }

private:
    static constexpr int eagerTries = 20;
    std::atomic<uint32_t> state { 0 };
};
