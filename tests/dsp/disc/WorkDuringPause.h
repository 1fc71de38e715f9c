#pragma once

#include "common/StateTimeLimit.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

/** Runs a piece of work on a second thread while the test's thread waits at a point of its
    own choosing, typically inside the progress callback of a long copy: pause() lets the work
    start and tells whether it finished before the pause ended.

    The wait is bounded as a watchdog, never as a measurement: work that needs nothing the
    paused thread holds finishes long before; work that does need it cannot finish at all.
*/
class WorkDuringPause
{
public:
    explicit WorkDuringPause (std::function<void()> work)
        : thread ([this, w = std::move (work)]
                  {
                      std::unique_lock<std::mutex> lock (mutex);
                      changed.wait (lock, [this] { return paused; });
                      lock.unlock();

                      w();

                      lock.lock();
                      done = true;
                      changed.notify_all(); })
    {
    }

    ~WorkDuringPause() { join(); }

    WorkDuringPause (const WorkDuringPause&) = delete;
    WorkDuringPause& operator= (const WorkDuringPause&) = delete;

    /** Lets the work run and waits for it; true when it finished during the pause. */
    bool pause()
    {
        std::unique_lock<std::mutex> lock (mutex);
        paused = true;
        changed.notify_all();
        return changed.wait_for (lock, stateTimeLimit, [this]
                                 { return done; });
    }

    /** Waits until the work has run, started by pause() or, when there was none, by this. */
    void join()
    {
        if (! thread.joinable())
            return;

        {
            const std::lock_guard<std::mutex> lock (mutex);
            paused = true;
            changed.notify_all();
        }

        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool paused = false, done = false;
    std::thread thread;
};
