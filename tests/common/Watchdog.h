#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

/** Guards a test that waits on other threads: if the scope has not ended within the bound,
    the test fails and the process ends, so that a stuck thread shows as a failure instead of
    a hang. The bound is generous, just within CTest's time-out of 300 s; no test outcome
    rests on it.
*/
class Watchdog
{
public:
    explicit Watchdog (std::chrono::seconds bound = std::chrono::seconds (270));
    ~Watchdog();

    Watchdog (const Watchdog&) = delete;
    Watchdog& operator= (const Watchdog&) = delete;

    /** Starts the bound again: for a test of many rounds, each of which must end within it. */
    void renew();

private:
    const std::chrono::seconds bound;
    // Said with the failure: in brief output nothing else names the test the process ends in.
    const std::string testName;
    std::mutex mutex;
    std::condition_variable ended;
    std::chrono::steady_clock::time_point deadline;
    bool scopeEnded = false;
    std::thread thread;
};
