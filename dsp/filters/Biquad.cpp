/*
 * Evaluates a biquad's response in powers of the one-sample delay z, and inverts a section by
 * swapping numerator and denominator.
 */
#include "dsp/filters/Biquad.h"

#include "dsp/core/MathConstants.h"

#include <cmath>

namespace
{
// Below this the denominator is treated as a zero on the unit circle.
constexpr double vanishingDenominator = 1.0e-9;
} // namespace

std::complex<double> BiquadCoefficients::response (double normalisedFrequency) const noexcept
{
    return responseAt (std::polar (1.0, -twoPi * normalisedFrequency));
}

std::complex<double> BiquadCoefficients::responseAt (std::complex<double> z) const noexcept
{
    if (isIdentity())
        return 1.0;

    const auto z2 = z * z;
    auto numerator = b0 + b1 * z + b2 * z2;
    // The minus signs undo the stored negation of A1 and A2.
    auto denominator = 1.0 - A1 * z - A2 * z2;

    if (std::abs (denominator) <= vanishingDenominator)
    {
        numerator = b1 + 2.0 * b2 * z;
        denominator = -A1 - 2.0 * A2 * z;
    }

    return numerator / denominator;
}

BiquadCoefficients BiquadCoefficients::inverse() const noexcept
{
    if (b0 == 0.0)
        return identity();

    // Dividing by b0 keeps the leading feedback coefficient at 1: b0 = 2, b1 = 1, A1 = 0.5 give b0
    // = 0.5, b1 = -0.25, A1 = -0.5.
    return { 1.0 / b0, -A1 / b0, -A2 / b0, 1.0, -b1 / b0, -b2 / b0 };
}
