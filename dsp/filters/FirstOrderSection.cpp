/*
 * Evaluates a first-order section's complex gain at one frequency, z being the one-frame delay.
 */
#include "dsp/filters/FirstOrderSection.h"

std::complex<double> FirstOrderCoefficients::response (double normalisedFrequency) const noexcept
{
    const auto z = std::polar (1.0, -6.283185307179586476925286766559 * normalisedFrequency);
    return (b0 + b1 * z) / (1.0 - A1 * z);
}
