/*
 * Computes filter coefficients from closed formulas, with nothing kept between calls. The biquad
 * designs test for the Nyquist limit, then divide their terms by the leading feedback term and
 * store the feedback negated. The first-order designs all rest on onePoleLowPass: the high pass is
 * its complement, and the moving-average and settling designs only convert a duration to a cutoff.
 */
#include "dsp/filters/FilterDesign.h"

#include "dsp/core/MathConstants.h"

#include <cmath>

namespace
{
// The -3 dB point of an N-frame moving average is close to this over sqrt (N^2 - 1).
constexpr double movingAverageCutoffTimesFrames = 0.442947;

// ln (100) / (2 pi): a one-pole low pass at this many Hz per 1/T settles to 99 % after T.
constexpr double settlingCutoffTimesSeconds = 0.732936;

// Written as a negated less-than so that a NaN frequency also takes the fallback.
bool atOrAboveNyquist (double fn) noexcept { return ! (fn < 0.5); }

// Flips a1 and a2 because the stored form adds its feedback terms.
MonoBiquad normalised (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    return BiquadCoefficients { b0 / a0, b1 / a0, b2 / a0, 1.0, -a1 / a0, -a2 / a0 };
}
} // namespace

MonoBiquad lowPass2 (double fn, double q) noexcept
{
    if (atOrAboveNyquist (fn))
        return BiquadCoefficients::identity();

    // Scales the bilinear transform so that the analogue corner lands exactly on fn. With fn =
    // 0.25 and q = 1, k is 1 and d is 3, giving b = 1/3, 2/3, 1/3 and feedback 0, -1/3.
    const double k = 1.0 / std::tan (pi * fn);
    const double d = k * k + k / q + 1.0;
    return BiquadCoefficients { 1.0 / d, 2.0 / d, 1.0 / d, 1.0, -2.0 * (1.0 - k * k) / d, -(k * k - k / q + 1.0) / d };
}

MonoBiquad highPass2 (double fn, double q) noexcept
{
    if (atOrAboveNyquist (fn))
        return BiquadCoefficients::silence();

    const double w = 2.0 * pi * fn;
    const double alpha = std::sin (w) / (2.0 * q);
    const double c = std::cos (w);
    const double b0 = (1.0 + c) / 2.0 / (1.0 + alpha);
    return BiquadCoefficients { b0, -(1.0 + c) / (1.0 + alpha), b0, 1.0, 2.0 * c / (1.0 + alpha), -(1.0 - alpha) / (1.0 + alpha) };
}

MonoBiquad lowShelf (double fn, double q, double gain) noexcept
{
    if (atOrAboveNyquist (fn))
        return BiquadCoefficients::gain (gain);

    // The shelf's full gain is a * a, hence the root: gain 4 gives a = 2, so DC is raised by 4
    // while Nyquist stays at 1.
    const double a = std::sqrt (gain);
    const double w = 2.0 * pi * fn;
    const double c = std::cos (w);
    const double beta = 2.0 * std::sqrt (a) * std::sin (w) / (2.0 * q);

    return normalised (a * ((a + 1.0) - (a - 1.0) * c + beta),
                       2.0 * a * ((a - 1.0) - (a + 1.0) * c),
                       a * ((a + 1.0) - (a - 1.0) * c - beta),
                       (a + 1.0) + (a - 1.0) * c + beta,
                       -2.0 * ((a - 1.0) + (a + 1.0) * c),
                       (a + 1.0) + (a - 1.0) * c - beta);
}

MonoBiquad highShelf (double fn, double q, double gain) noexcept
{
    if (atOrAboveNyquist (fn))
        return BiquadCoefficients::identity();

    const double a = std::sqrt (gain);
    const double w = 2.0 * pi * fn;
    const double c = std::cos (w);
    const double beta = 2.0 * std::sqrt (a) * std::sin (w) / (2.0 * q);

    return normalised (a * ((a + 1.0) + (a - 1.0) * c + beta),
                       -2.0 * a * ((a - 1.0) + (a + 1.0) * c),
                       a * ((a + 1.0) + (a - 1.0) * c - beta),
                       (a + 1.0) - (a - 1.0) * c + beta,
                       2.0 * ((a - 1.0) - (a + 1.0) * c),
                       (a + 1.0) - (a - 1.0) * c - beta);
}

MonoBiquad peakFilter (double fn, double q, double gain) noexcept
{
    if (atOrAboveNyquist (fn))
        return BiquadCoefficients::silence();

    const double a = std::sqrt (gain);
    const double w = 2.0 * pi * fn;
    const double alpha = std::sin (w) / (2.0 * q);
    // Alpha is multiplied by a in the numerator and divided by it here; at fn the other terms
    // cancel, leaving a * a = gain.
    const double d = 1.0 + alpha / a;
    return BiquadCoefficients { (1.0 + alpha * a) / d, -2.0 * std::cos (w) / d, (1.0 - alpha * a) / d, 1.0, 2.0 * std::cos (w) / d, -(1.0 - alpha / a) / d };
}

MonoBiquad besselLowPass2 (double fn) noexcept
{
    if (atOrAboveNyquist (fn))
        return BiquadCoefficients::identity();

    // The transform puts s = i at fn, where the magnitude is 3 / sqrt (13), about -1.6 dB, so fn
    // is not the -3 dB point.
    const double w = 2.0 * pi * fn;
    const double c = std::cos (w);
    const double l = 4.0 - 2.0 * c;
    const double m = 3.0 * std::sin (w);
    const double b0 = 3.0 * (1.0 - c) / (l + m);
    return BiquadCoefficients { b0, 2.0 * b0, b0, 1.0, -(4.0 - 8.0 * c) / (l + m), -(l - m) / (l + m) };
}

MonoFirstOrderSection onePoleLowPass (double fn) noexcept
{
    // Beyond these limits the formula gives an unstable pole or NaN coefficients.
    if (atOrAboveNyquist (fn))
        return FirstOrderCoefficients::identity();

    if (! (fn > 0.0))
        return FirstOrderCoefficients::silence();

    const double inverseK = 1.0 / std::tan (pi * fn);
    const double d = inverseK + 1.0;
    return FirstOrderCoefficients { 1.0 / d, 1.0 / d, -(1.0 - inverseK) / d };
}

MonoFirstOrderSection firstOrderHighPass (double fn) noexcept
{
    if (atOrAboveNyquist (fn))
        return FirstOrderCoefficients::silence();

    const auto lowPass = onePoleLowPass (fn);
    // Subtracting over the shared denominator keeps the low pass's pole, so the two outputs add up
    // to the input.
    return FirstOrderCoefficients { 1.0 - lowPass.b0, -lowPass.b1 - lowPass.A1, lowPass.A1 };
}

MonoFirstOrderSection movingAverageLowPass (double frames) noexcept
{
    if (! (frames > 1.0))
        return FirstOrderCoefficients::identity();

    // For frames below about 1.336 this cutoff reaches 0.5, and the result is still the identity.
    return onePoleLowPass (movingAverageCutoffTimesFrames / std::sqrt (frames * frames - 1.0));
}

MonoFirstOrderSection settlingLowPass (double settlingSeconds, double sampleRate) noexcept
{
    // Settling in 0.01 s needs 73.3 Hz, or fn = 0.00153 at 48 kHz; a time of zero gives infinity
    // and so the identity.
    return onePoleLowPass (settlingCutoffTimesSeconds / settlingSeconds / sampleRate);
}
