#include "common/Watchdog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/prctl.h>
#include <unistd.h>

namespace
{
/** Where each thread of the process waits, printed by gdb where it is installed: which thread
    is stuck, and on what, is what the failure is for. */
void printThreadStacks()
{
    if (access ("/usr/bin/gdb", X_OK) != 0)
        return;

    // A kernel that lets a process be traced only by its ancestors lets its child in too.
    prctl (PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    const auto command = "timeout 120 /usr/bin/gdb -nx -batch -p " + std::to_string (getpid())
                         + " -ex 'thread apply all bt' 1>&2 2>/dev/null";
    std::fflush (stderr);

    if (std::system (command.c_str()) != 0)
        std::fprintf (stderr, "(gdb could not show the threads)\n");
}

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
                              printThreadStacks();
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
