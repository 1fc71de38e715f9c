#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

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
