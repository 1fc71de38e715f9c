/*
 * Maps first-order analogue prototypes to digital coefficients, evaluates them at s = i w and
 * multiplies two into a second-order section.
 */
#include "dsp/filters/AnalogFirstOrder.h"

#include "dsp/core/MathConstants.h"
#include "dsp/filters/AnalogSection.h"

#include <cmath>

double detail::bilinearPrewarp (double normalisedFrequency) noexcept
{
    return 2.0 * pi * normalisedFrequency < pi ? 1.0 / std::tan (pi * normalisedFrequency) : 0.0;
}

MonoFirstOrderSection AnalogFirstOrder::toDigital (double normalisedFrequency) const noexcept
{
    const double k = detail::bilinearPrewarp (normalisedFrequency);
    const double d = a0 + k * a1;

    // A vanishing denominator would give infinite coefficients.
    if (d == 0.0)
        return FirstOrderCoefficients::identity();

    // Puts s = k (1 - z) / (1 + z), z being one sample of delay, into H(s) and multiplies through
    // by 1 + z. For 1 / (s + 1) at fn = 0.25, k = 1 and d = 2, giving 0.5, 0.5 and 0.
    return FirstOrderCoefficients { (b0 + k * b1) / d, (b0 - k * b1) / d, -(a0 - k * a1) / d };
}

std::complex<double> AnalogFirstOrder::response (double w) const noexcept
{
    return std::complex<double> (b0, b1 * w) / std::complex<double> (a0, a1 * w);
}

AnalogSection AnalogFirstOrder::multiply (const AnalogFirstOrder& a, const AnalogFirstOrder& b) noexcept
{
    return { a.b1 * b.b1, a.b1 * b.b0 + a.b0 * b.b1, a.b0 * b.b0, a.a1 * b.a1, a.a1 * b.a0 + a.a0 * b.a1, a.a0 * b.a0 };
}
