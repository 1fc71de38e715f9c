#pragma once

#include "dsp/core/StereoFrame.h"

#include <complex>

/** The coefficients of a second-order digital section. The feedback coefficients are stored
    negated: y = b0 x + b1 x1 + b2 x2 + A1 y1 + A2 y2. The default is the identity. */
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    double a0 = 1.0; // always 1, kept for the layout
    double A1 = 0.0, A2 = 0.0;

    static BiquadCoefficients identity() noexcept { return {}; }
    static BiquadCoefficients silence() noexcept { return { 0.0, 0.0, 0.0, 1.0, 0.0, 0.0 }; }
    static BiquadCoefficients gain (double g) noexcept { return { g, 0.0, 0.0, 1.0, 0.0, 0.0 }; }

    bool isIdentity() const noexcept { return b0 == 1.0 && b1 == 0.0 && b2 == 0.0 && A1 == 0.0 && A2 == 0.0; }

    /** The complex response at a normalised frequency (cycles per sample). Where the denominator
        vanishes (a pole-zero cancellation on the unit circle) the ratio of the derivatives is
        returned instead of a NaN. */
    std::complex<double> response (double normalisedFrequency) const noexcept;

    /** The same at a unit-circle point z = e^(-i w); the identity answers 1 without evaluation. */
    std::complex<double> responseAt (std::complex<double> z) const noexcept;

    /** The section whose response is 1 / this one's. A section with b0 = 0 has no causal
        inverse and yields the identity. */
    BiquadCoefficients inverse() const noexcept;
};

/** A second-order section with its running state (direct form I), on doubles or stereo frames.
    Both channels of a stereo section share the coefficients. */
template <typename Sample>
class Biquad : public BiquadCoefficients
{
public:
    Biquad() = default;
    Biquad (const BiquadCoefficients& c) noexcept
        : BiquadCoefficients (c)
    {
    }

    /** Replaces the coefficients, keeping the state. */
    void setCoefficients (const BiquadCoefficients& c) noexcept { static_cast<BiquadCoefficients&> (*this) = c; }
    const BiquadCoefficients& getCoefficients() const noexcept { return *this; }

    Sample tick (Sample x) noexcept
    {
        const Sample y = b0 * x + b1 * x1 + b2 * x2 + A1 * y1 + A2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    /** Input and output may be the same array. The same arithmetic as tick, with the state
        and coefficients in locals: stores to output could alias the members, so the compiler
        would otherwise reload and store all of them every frame. */
    void process (const Sample* input, Sample* output, int count) noexcept
    {
        const double c0 = b0, c1 = b1, c2 = b2, d1 = A1, d2 = A2;
        Sample u1 = x1, u2 = x2, v1 = y1, v2 = y2;

        for (int i = 0; i < count; ++i)
        {
            const Sample x = input[i];
            const Sample y = c0 * x + c1 * u1 + c2 * u2 + d1 * v1 + d2 * v2;
            u2 = u1;
            u1 = x;
            v2 = v1;
            v1 = y;
            output[i] = y;
        }

        x1 = u1;
        x2 = u2;
        y1 = v1;
        y2 = v2;
    }

    void reset() noexcept { x1 = x2 = y1 = y2 = Sample {}; }

    Sample x1 {}, x2 {}, y1 {}, y2 {};
};

using MonoBiquad = Biquad<double>;
using StereoBiquad = Biquad<StereoFrame>;
