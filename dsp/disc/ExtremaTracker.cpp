/*
 * Ranks up to three distinct values: an offer near a better entry is refused, otherwise it shifts
 * worse ones down and clears those near it.
 */
#include "dsp/disc/ExtremaTracker.h"

#include <cstdlib>

namespace
{
bool isNear (const ExtremaTracker::Entry& e, int64_t index, int64_t separation) noexcept
{
    return ! e.isEmpty() && std::llabs (index - e.index) <= separation;
}
} // namespace

void ExtremaTracker::update (double x, int64_t a, int64_t b) noexcept
{
    const Entry offered { x, a };

    if (best.isEmpty() || isBetter (x, best.value))
    {
        third = second;
        second = best;
        best = offered;

        if (isNear (third, a, b))
            third = {};

        if (isNear (second, a, b))
        {
            // Third was tested first, so what moves up is either empty or clear of the new best.
            second = third;
            third = {};
        }

        return;
    }

    if (x == best.value)
        return;

    if (! second.isEmpty() && ! isBetter (x, second.value))
    {
        if (x == second.value)
            return;

        if ((third.isEmpty() || isBetter (x, third.value)) && ! isNear (best, a, b) && ! isNear (second, a, b))
            third = offered;

        return;
    }

    // Here x ranks below best but above any second, so a nearby best already stands for this spot.
    if (isNear (best, a, b))
        return;

    third = second;
    second = offered;

    if (isNear (third, a, b))
        third = {};
}
