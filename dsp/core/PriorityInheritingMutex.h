#pragma once

#include <pthread.h>

/** A mutex that lends its waiter's priority to its holder and, when let go, is handed to the
    waiter: a real-time audio thread waiting for it never waits for an ordinary thread that
    the system has put aside while holding it, nor for one that takes it again at once, as a
    plain mutex let go mostly is (a copy taking it chunk after chunk). Linux. Meets the
    Lockable requirements, so std::lock_guard and std::unique_lock hold it. */
class PriorityInheritingMutex
{
public:
    PriorityInheritingMutex() noexcept;
    ~PriorityInheritingMutex();

    PriorityInheritingMutex (const PriorityInheritingMutex&) = delete;
    PriorityInheritingMutex& operator= (const PriorityInheritingMutex&) = delete;

    void lock() noexcept { pthread_mutex_lock (&mutex); }
    bool try_lock() noexcept { return pthread_mutex_trylock (&mutex) == 0; }
    void unlock() noexcept { pthread_mutex_unlock (&mutex); }

private:
    pthread_mutex_t mutex;
};
