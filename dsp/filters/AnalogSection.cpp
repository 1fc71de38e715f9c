/*
 * Carries second-order analogue prototypes over to digital biquads and evaluates them at s = i w.
 */
#include "dsp/filters/AnalogSection.h"

#include <cmath>

AnalogSection AnalogSection::fromFirstOrder (const AnalogFirstOrder& f) noexcept
{
    return { 0.0, f.b1, f.b0, 0.0, f.a1, f.a0 };
}

MonoBiquad AnalogSection::toDigital (double normalisedFrequency) const noexcept
{
    const double k = detail::bilinearPrewarp (normalisedFrequency);
    const double k2 = k * k;
    const double d = a2 * k2 + a1 * k + a0;

    BiquadCoefficients c;
    c.b0 = (b2 * k2 + b1 * k + b0) / d;
    c.b1 = 2.0 * (b0 - b2 * k2) / d;
    c.b2 = (b2 * k2 - b1 * k + b0) / d;
    // A1 and A2 are negated to suit the sum in Biquad::tick. With k = 0 both polynomials become
    // multiples of (1 + z)^2, which cancel to b0 / a0.
    c.A1 = -2.0 * (a0 - a2 * k2) / d;
    c.A2 = -(a2 * k2 - a1 * k + a0) / d;
    return c;
}

std::complex<double> AnalogSection::response (double w) const noexcept
{
    return std::complex<double> (b0 - b2 * w * w, b1 * w) / std::complex<double> (a0 - a2 * w * w, a1 * w);
}
