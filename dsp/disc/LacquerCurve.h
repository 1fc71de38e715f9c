#pragma once

#include <array>
#include <cstdint>

/** The slight unevenness of a lacquer's surface around one revolution: a smooth periodic
    curve through four seeded values, scaled with the radius. Applied to a groove snapshot by
    the inspection page, never to the sound. */
struct LacquerCurve
{
    std::array<double, 4> values {}; // at phases 0, 0.25, 0.5 and 0.75
    std::array<double, 4> slopes {};
    double mean = 0.0;
    double amplitude = 5.0e-6; // metres
    double referenceRadius = 0.15; // metres

    /** Draws the four values from the tolerance generator started at seed; returns the
        generator's state afterwards. */
    uint64_t seed (int32_t seedValue) noexcept;

    /** Widens the groove walls (inner wall A, outer wall B) by the curve at their radii. */
    void apply (double phase, double& innerWall, double& outerWall, double amount) const noexcept;
};

/** The curve at a radius and a revolution phase (any real; taken modulo 1). */
double evaluatePeriodicCurve (const LacquerCurve& curve, double radius, double phase) noexcept;
