#pragma once

#include "dsp/filters/AnalogFirstOrder.h"
#include "dsp/filters/Biquad.h"

#include <complex>

/** An analogue second-order prototype H(s) = (b2 s^2 + b1 s + b0) / (a2 s^2 + a1 s + a0).
    The default is the identity (0, 0, 1, 0, 0, 1). */
struct AnalogSection
{
    double b2 = 0.0, b1 = 0.0, b0 = 1.0, a2 = 0.0, a1 = 0.0, a0 = 1.0;

    static AnalogSection identity() noexcept { return {}; }

    /** A first-order prototype as a section with b2 = a2 = 0. */
    static AnalogSection fromFirstOrder (const AnalogFirstOrder& f) noexcept;

    /** The bilinear transform with the prototype's 1 rad/s prewarped onto fn (cycles per
        sample); at or above fn = 0.5 the section keeps only its DC gain. State cleared. */
    MonoBiquad toDigital (double normalisedFrequency) const noexcept;

    /** H(i w). */
    std::complex<double> response (double w) const noexcept;
};
