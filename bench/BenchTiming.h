#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <string>

/** Clocks and counters the benchmarks share. */
using Clock = std::chrono::steady_clock;

inline double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

/** CPU time of the calling thread: preemption by other processes on a shared machine does not
    count against a block, the kernel's work on the thread's page faults does. */
inline double threadSeconds() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

/** Iterations per second, as the real-time factor of a benchmark whose iteration is one
    second of programme. */
inline void setRealtimeFactor (benchmark::State& state)
{
    state.counters["realtime_factor"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

/** A line of /proc/self/status in megabytes ("VmRSS", "VmHWM"); 0 when it cannot be read. */
inline double statusMegabytes (const std::string& key)
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind (key + ":", 0) == 0)
            return std::stod (line.substr (key.size() + 1)) / 1024.0;

    return 0.0;
}

/** Sets the resident high-water mark back to the current size; false where the kernel cannot. */
inline bool resetPeakMemory()
{
    std::ofstream clearRefs ("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.flush();
    return clearRefs.good();
}
