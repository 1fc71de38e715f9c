#pragma once

#include <cmath>

/** exp (dB x ln (10) / 20): the one conversion the engine uses, so designs match bit for bit. */
inline double decibelsToGain (double decibels) noexcept
{
    return std::exp (decibels * std::log (10.0) / 20.0);
}
