#include "common/Watchdog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

Watchdog::Watchdog (std::chrono::seconds boundToUse)
    : bound (boundToUse)
    , deadline (std::chrono::steady_clock::now() + boundToUse)
{
    thread = std::thread ([this]
                          {
                              std::unique_lock lock (mutex);

                              for (;;)
                              {
                                  const auto until = deadline;

                                  if (! ended.wait_until (lock, until, [&] { return scopeEnded || deadline != until; }))
                                      break;

                                  if (scopeEnded)
                                      return;
                              }

                              ADD_FAILURE() << "still waiting after " << bound.count() << " s: a thread is stuck";
                              std::fflush (stdout);
                              std::fflush (stderr);
                              // The stuck threads cannot be joined: end the process here.
                              std::_Exit (EXIT_FAILURE); });
}

void Watchdog::renew()
{
    {
        const std::lock_guard lock (mutex);
        deadline = std::chrono::steady_clock::now() + bound;
    }

    ended.notify_one();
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
