#pragma once

#include "dsp/core/Rounding.h"

#include <algorithm>
#include <array>
#include <cstddef>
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

    /** Widens the groove walls (inner wall A, outer wall B) by the curve at their radii. Both
        walls share the phase: the curve is worked out once for the two. Inline: it runs for
        every record of seconds of groove. */
    void apply (double phase, double& innerWall, double& outerWall, double amount) const noexcept
    {
        const double shape = shapeAt (phase);
        innerWall -= atRadius (shape, innerWall) * amount;
        outerWall += atRadius (shape, outerWall) * amount;
    }

    /** One quarter of the curve: a cubic Hermite segment of length 0.25 from a value and a
        slope to the next ones, in powers of the offset t into it. */
    struct Segment
    {
        double value, slope, square, cube;

        double at (double t) const noexcept { return value + slope * t + square * t * t + cube * t * t * t; }
    };

    Segment segment (size_t k) const noexcept
    {
        const double a = values[k], b = values[(k + 1) % 4];
        const double ma = slopes[k], mb = slopes[(k + 1) % 4];
        return { a, ma, 48.0 * (b - a) - 4.0 * (2.0 * ma + mb), 16.0 * (ma + mb) + 128.0 * (a - b) };
    }

    /** The segment a phase (any real; taken modulo 1) falls in, and the offset into it. */
    static size_t locate (double phase, double& t) noexcept
    {
        const double p = phase - floorOf (phase);
        const auto k = p > 0.0 ? (size_t) std::min ((int) (p * 4.0), 3) : size_t { 0 };
        t = p - (double) k * 0.25;
        return k;
    }

    /** The curve through the four values at a phase (any real; taken modulo 1), before the
        radius scales it. */
    double shapeAt (double phase) const noexcept
    {
        double t = 0.0;
        const auto k = locate (phase, t);
        return segment (k).at (t);
    }

    /** A shape value scaled about the mean for a radius. */
    double atRadius (double shape, double radius) const noexcept { return (shape - mean) * radius / referenceRadius + mean; }
};

/** The curve at a radius and a revolution phase (any real; taken modulo 1). */
double evaluatePeriodicCurve (const LacquerCurve& curve, double radius, double phase) noexcept;
