#include "common/Watchdog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace
{
std::string currentTestName()
{
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    return info != nullptr ? std::string (info->test_suite_name()) + "." + info->name() : std::string ("(no test)");
}
} // namespace

Watchdog::Watchdog (std::chrono::seconds boundToUse)
    : bound (boundToUse)
    , testName (currentTestName())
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

                              ADD_FAILURE() << testName << ": still waiting after " << bound.count() << " s: a thread is stuck";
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
