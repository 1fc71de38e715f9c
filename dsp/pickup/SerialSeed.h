#pragma once

#include <cstdint>

/** One step of the ANSI C linear congruential generator: (1103515245 x state + 12345) mod 2^31,
    in unsigned 32-bit arithmetic. */
constexpr uint32_t ansiRandom (uint32_t state) noexcept
{
    return (1103515245u * state + 12345u) & 0x7fffffffu;
}

/** The random state of one defect generator, with a scale for what it draws.

    A pickup takes its generators' states from the engine's seed, never from the system's
    random source: the same seed plays the same defects in any process and format. A generator
    built alone takes the next number of a process-wide counter. Consecutive draws are
    consecutive generator states.
*/
struct SerialSeed
{
    double value = 1.0;
    uint32_t state = 0;

    /** A seed whose state is the next number of the process-wide counter (the first is 1).
        Any thread. */
    static SerialSeed next (double value = 1.0) noexcept;

    /** The first of count consecutive numbers of the same counter, taken together. Any thread. */
    static uint32_t take (uint32_t count) noexcept;

    uint32_t draw() noexcept
    {
        state = ansiRandom (state);
        return state;
    }

    /** In [0, 1]. */
    double uniform() noexcept { return (double) draw() / 2147483647.0; }

    /** In [-1, 1]. */
    double signedUniform() noexcept { return (double) draw() / 1073741823.5 - 1.0; }

    /** count consecutive signedUniform draws. Four states at a time (eight where the processor
        has AVX2) come straight from the first, each by its own jump ahead, so they need not wait
        for one another. */
    void signedUniforms (double* out, int count) noexcept;

    /** Keeps signedUniforms to four states at a time, for comparing it with the wide form. */
    void useNarrowVectors() noexcept { wide = false; }

    bool wide = true;
};
