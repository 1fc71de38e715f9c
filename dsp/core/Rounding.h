#pragma once

#include <cmath>
#include <cstdint>

/** Below this magnitude floorOf and ceilOf truncate through an int: a vector form of them may
    take the same path for lanes below it. */
constexpr double truncatesThroughInt = 2147483647.0;

/** std::floor and std::ceil, to the bit and the sign of a zero, without a library call where
    the value fits an int: the truncated value, moved by one where it lies on the wrong side.
    For loops that round a value per sample. */
inline double floorOf (double v) noexcept
{
    if (! (std::abs (v) < truncatesThroughInt))
        return std::floor (v);

    const double t = (double) (int) v;
    const double r = t > v ? t - 1.0 : t;
    return r == 0.0 ? std::copysign (0.0, v) : r;
}

inline double ceilOf (double v) noexcept
{
    if (! (std::abs (v) < truncatesThroughInt))
        return std::ceil (v);

    const double t = (double) (int) v;
    const double r = t < v ? t + 1.0 : t;
    return r == 0.0 ? std::copysign (0.0, v) : r;
}

/** std::round (halves away from zero) without its library call where the value fits an
    int64_t; a result of zero is always +0. */
inline double roundHalfAway (double v) noexcept
{
    if (! (std::abs (v) < 4.0e15))
        return std::round (v);

    const auto whole = (double) (int64_t) v;
    const auto rest = v - whole;

    if (rest >= 0.5)
        return whole + 1.0;

    if (rest <= -0.5)
        return whole - 1.0;

    return whole;
}
