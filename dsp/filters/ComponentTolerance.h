#pragma once

#include <cstdint>

/** The seeded spread of an analogue component value: a 48-bit linear congruential generator
    whose every draw moves the nominal value by between a tenth of and the whole tolerance,
    above or below. The same seed always gives the same values, so a saved project's simulated
    hardware comes back unchanged.

    The seed is the generator's state as it stands (sign-extended, unscrambled); the arithmetic
    is unsigned and masked to 48 bits.
*/
class ComponentTolerance
{
public:
    /** tolerance is relative: 0.01 is 1 %. */
    ComponentTolerance (int64_t seed, double relativeTolerance) noexcept;

    /** Advances the state and returns its uniform in [0, 1). */
    double nextUniform() noexcept;

    /** Advances the state and returns nominal moved by 0.1 to 1.0 times the tolerance; with
        tolerance 0 the nominal comes back exactly. */
    double draw (double nominal) noexcept;

    uint64_t getState() const noexcept { return state; }

private:
    uint64_t state;
    double tolerance;
};
