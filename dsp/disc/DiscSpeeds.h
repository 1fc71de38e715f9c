#pragma once

/** The speed the engine's speed-dependent models are measured at (33 1/3 RPM), and the slowest
    a side turns (16 2/3 RPM): the longest revolution its buffers are sized for. */
inline constexpr double referenceRpm = 100.0 / 3.0;
inline constexpr double slowestRpm = 50.0 / 3.0;
