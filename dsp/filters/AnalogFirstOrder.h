#pragma once

#include "dsp/filters/FirstOrderSection.h"

#include <complex>

struct AnalogSection;

namespace detail
{
/** cot (pi fn), which puts a prototype's 1 rad/s exactly on fn; 0 at or above fn = 0.5,
    which folds the whole response onto its DC value. */
double bilinearPrewarp (double normalisedFrequency) noexcept;
} // namespace detail

/** An analogue first-order prototype H(s) = (b1 s + b0) / (a1 s + a0). */
struct AnalogFirstOrder
{
    double b1 = 0.0, b0 = 1.0, a1 = 0.0, a0 = 1.0;

    /** The bilinear transform with its unit frequency prewarped onto fn (cycles per sample);
        at or above fn = 0.5 the response is held at its DC value. */
    MonoFirstOrderSection toDigital (double normalisedFrequency) const noexcept;

    /** H(i w), w in rad/s for a prototype scaled to rad/s. */
    std::complex<double> response (double w) const noexcept;

    /** The second-order section of the product a x b. */
    static AnalogSection multiply (const AnalogFirstOrder& a, const AnalogFirstOrder& b) noexcept;
};
