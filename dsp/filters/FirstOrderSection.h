#pragma once

#include "dsp/core/StereoFrame.h"

#include <complex>

/** The coefficients of a first-order digital section, feedback stored negated:
    y = b0 x + b1 x1 + A1 y1. The default is the identity. */
struct FirstOrderCoefficients
{
    double b0 = 1.0, b1 = 0.0, A1 = 0.0;

    static FirstOrderCoefficients identity() noexcept { return {}; }
    static FirstOrderCoefficients silence() noexcept { return { 0.0, 0.0, 0.0 }; }

    std::complex<double> response (double normalisedFrequency) const noexcept;
};

/** A first-order section with its state, on doubles or stereo frames. */
template <typename Sample>
class FirstOrderSection : public FirstOrderCoefficients
{
public:
    FirstOrderSection() = default;
    FirstOrderSection (const FirstOrderCoefficients& c) noexcept
        : FirstOrderCoefficients (c)
    {
    }

    /** Replaces the coefficients, keeping the state. */
    void setCoefficients (const FirstOrderCoefficients& c) noexcept { static_cast<FirstOrderCoefficients&> (*this) = c; }

    Sample tick (Sample x) noexcept
    {
        const Sample y = b0 * x + b1 * x1 + A1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    /** Input and output may be the same array. The arithmetic of tick, with the state and
        coefficients in locals, which stores to output could otherwise alias. */
    void process (const Sample* input, Sample* output, int count) noexcept
    {
        const double c0 = b0, c1 = b1, d1 = A1;
        Sample u1 = x1, v1 = y1;

        for (int i = 0; i < count; ++i)
        {
            const Sample x = input[i];
            const Sample y = c0 * x + c1 * u1 + d1 * v1;
            u1 = x;
            v1 = y;
            output[i] = y;
        }

        x1 = u1;
        y1 = v1;
    }

    void reset() noexcept { x1 = y1 = Sample {}; }

    Sample x1 {}, y1 {};
};

using MonoFirstOrderSection = FirstOrderSection<double>;
using StereoFirstOrderSection = FirstOrderSection<StereoFrame>;
