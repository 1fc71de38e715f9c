#include "common/Watchdog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

Watchdog::Watchdog (std::chrono::seconds bound)
{
    thread = std::thread ([this, bound]
                          {
                              std::unique_lock lock (mutex);

                              if (ended.wait_for (lock, bound, [this] { return scopeEnded; }))
                                  return;

                              ADD_FAILURE() << "still waiting after " << bound.count() << " s: a thread is stuck";
                              std::fflush (stdout);
                              std::fflush (stderr);
                              // The stuck threads cannot be joined: end the process here.
                              std::_Exit (EXIT_FAILURE); });
}

Watchdog::~Watchdog()
{
    {
        const std::lock_guard lock (mutex);
        scopeEnded = true;
    }

    ended.notify_one();
    thread.join();
}
