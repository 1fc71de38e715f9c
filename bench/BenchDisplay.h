#pragma once

#include <benchmark/benchmark.h>

/** For a benchmark that puts a window on the display: when no display server answers (DISPLAY
    unset, or no server by that name) it marks the benchmark as skipped, saying why, and returns
    true. Called before any of the benchmark's work, so that a run without a display runs the
    other benchmarks and names the ones it left out. */
bool skippedWithoutDisplay (benchmark::State& state);
