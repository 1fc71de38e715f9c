#pragma once

#include "dsp/lathe/PickupType.h"

/** Where a pickup's arm holds the stylus: its effective length and overhang in metres and the
    headshell's offset angle in degrees. The tracking error follows from them and the radius.
*/
struct Tonearm
{
    double armLength, overhang, offsetDegrees;

    /** The arm of one of the three pickups (2-4); the other types play through the Hifi arm. */
    static Tonearm forType (PickupType type) noexcept;

    /** Degrees between the stylus and the groove's tangent at a radius (m), clamped to the
        +-6 degrees a stylus can be set to; radii below the innermost groove read as it. */
    double trackingErrorDegrees (double radiusMetres) const noexcept;

    static constexpr double maxErrorDegrees = 6.0;
    static constexpr double innermostRadius = 0.048;
};
