/*
 * Draws component values around a nominal from a seeded 48-bit linear congruential generator;
 * equal seeds give equal sequences.
 */
#include "dsp/filters/ComponentTolerance.h"

namespace
{
constexpr uint64_t multiplier = 25214903917ull;
constexpr uint64_t addend = 11;
constexpr uint64_t stateMask = (uint64_t { 1 } << 48) - 1;
constexpr double twoToMinus32 = 1.0 / 4294967296.0;

// A draw stays at least this fraction of the tolerance away from the nominal.
constexpr double nearestFraction = 0.1;
} // namespace

ComponentTolerance::ComponentTolerance (int64_t seed, double relativeTolerance) noexcept
    : state ((uint64_t) seed & stateMask)
    , tolerance (relativeTolerance)
{
}

double ComponentTolerance::nextUniform() noexcept
{
    state = (state * multiplier + addend) & stateMask;
    // Drops the low 16 bits of the state and scales the other 32 to [0, 1).
    return (double) (uint32_t) (state >> 16) * twoToMinus32;
}

double ComponentTolerance::draw (double nominal) noexcept
{
    const double c = (2.0 * nextUniform() - 1.0) * (1.0 - nearestFraction);
    // Pushes c, within [-0.9, 0.9), away from zero by 0.1: a uniform 0.75 gives c = 0.45 and
    // spread 0.55, while c = 0 goes to -0.1.
    const double spread = c > 0.0 ? c + nearestFraction : c - nearestFraction;
    return spread * nominal * tolerance + nominal;
}
