/*
 * Builds equalisation curves as ratios of factors (1 + T s) and turns them into biquad
 * coefficients. The seeded overload makes a fresh generator and passes it to the other, which
 * picks or draws the time constants for the kind and hands the network to designEmphasis. That
 * step rescales, transforms and sets the gain at 1 kHz. State carries over between calls only in a
 * generator the caller supplies.
 */
#include "dsp/filters/RiaaDesign.h"

#include "dsp/core/MathConstants.h"

#include <cmath>
#include <complex>

namespace
{
// The highest corner of the exact recording network, as a fraction of the rate.
constexpr double recordingCornerFraction = 0.49;

struct Polynomial
{
    double s2 = 0.0, s1 = 0.0, s0 = 1.0;
};

// (1 + a s)(1 + b s); b = 0 for a single factor.
Polynomial factors (double a, double b = 0.0) noexcept
{
    return { a * b, a + b, 1.0 };
}

AnalogSection networkOf (Polynomial numerator, Polynomial denominator) noexcept
{
    return { numerator.s2, numerator.s1, numerator.s0, denominator.s2, denominator.s1, denominator.s0 };
}

struct Drawn
{
    double t1, t2, t3;
};

// The kinds draw T1 first, then T2 and T3 (recording) or T3 and T2 (playback).
Drawn drawTimeConstants (ComponentTolerance& draws, bool t3BeforeT2) noexcept
{
    Drawn d {};
    d.t1 = draws.draw (riaa::t1);

    // Each draw advances the generator, so the order decides which constant gets which deviation;
    // swapping two draws would change the values that an existing seed produces.
    if (t3BeforeT2)
    {
        d.t3 = draws.draw (riaa::t3);
        d.t2 = draws.draw (riaa::t2);
    }
    else
    {
        d.t2 = draws.draw (riaa::t2);
        d.t3 = draws.draw (riaa::t3);
    }

    return d;
}

// Shifts the seed so that the kinds with tolerance start from different states; the others draw
// nothing, so their 0 has no effect.
int seedOffset (RiaaKind kind) noexcept
{
    switch (kind)
    {
        case RiaaKind::recordingWithTolerance:
            return 1;
        case RiaaKind::playbackWithTolerance:
            return 2;
        case RiaaKind::recordingInAmplitudeWithTolerance:
            return 3;
        case RiaaKind::playbackFromAmplitudeWithTolerance:
            return 4;
        case RiaaKind::recording:
        case RiaaKind::playback:
        case RiaaKind::recordingInAmplitude:
        case RiaaKind::playbackFromAmplitude:
        case RiaaKind::amplitudeToVelocity:
        default:
            return 0;
    }
}
} // namespace

double designEmphasis (BiquadCoefficients& section, const AnalogSection& network, double rate) noexcept
{
    constexpr double n = riaa::normalisation;
    // Substitutes s / n for s, so the s^2 terms shrink by n * n and the s terms by n. T3 equals n
    // and becomes 1; T1 becomes 42.4.
    const AnalogSection normalised { network.b2 / (n * n), network.b1 / n, network.b0, network.a2 / (n * n), network.a1 / n, network.a0 };

    const double fn = riaa::matchHz / rate;
    BiquadCoefficients digital;

    // First order over first order: the second-order transform would carry a cancelled pole
    // on the unit circle at the Nyquist frequency.
    if (normalised.b2 == 0.0 && normalised.a2 == 0.0)
    {
        const auto f = AnalogFirstOrder { normalised.b1, normalised.b0, normalised.a1, normalised.a0 }.toDigital (fn);
        digital = BiquadCoefficients { f.b0, f.b1, 0.0, 1.0, f.A1, 0.0 };
    }
    else
    {
        digital = normalised.toDigital (fn).getCoefficients();
    }

    const double magnitude = std::abs (digital.response (riaa::unityGainHz / rate));

    // Scaling only the feedforward terms sets the level at 1 kHz without moving the poles.
    digital.b0 /= magnitude;
    digital.b1 /= magnitude;
    digital.b2 /= magnitude;
    section = digital;
    return magnitude;
}

double designRiaaSection (BiquadCoefficients& section, RiaaKind kind, double rate, ComponentTolerance& draws) noexcept
{
    using namespace riaa;
    // The time constant of a corner just under Nyquist: at 48 kHz it is 23520 Hz, or about 6.77e-6
    // s. In the plain recording curve it adds a second pole, which levels off the rise from T1 and
    // T3.
    const double tn = 1.0 / (2.0 * pi * recordingCornerFraction * rate);

    switch (kind)
    {
        case RiaaKind::recording:
            return designEmphasis (section, networkOf (factors (t1, t3), factors (t2, tn)), rate);
        case RiaaKind::playback:
            return designEmphasis (section, networkOf (factors (t2), factors (t1, t3)), rate);
        case RiaaKind::recordingInAmplitude:
            return designEmphasis (section, networkOf (factors (t1, t3), factors (t0, t2)), rate);
        case RiaaKind::playbackFromAmplitude:
            return designEmphasis (section, networkOf (factors (t0, t2), factors (t1, t3)), rate);
        case RiaaKind::recordingWithTolerance:
        {
            const auto d = drawTimeConstants (draws, false);
            return designEmphasis (section, networkOf (factors (d.t1, d.t3), factors (d.t2)), rate);
        }
        case RiaaKind::playbackWithTolerance:
        {
            const auto d = drawTimeConstants (draws, true);
            return designEmphasis (section, networkOf (factors (d.t2), factors (d.t1, d.t3)), rate);
        }
        // T0 stays at its nominal value here, as only T1, T2 and T3 are drawn.
        case RiaaKind::recordingInAmplitudeWithTolerance:
        {
            const auto d = drawTimeConstants (draws, false);
            return designEmphasis (section, networkOf (factors (d.t1, d.t3), factors (t0, d.t2)), rate);
        }
        case RiaaKind::playbackFromAmplitudeWithTolerance:
        {
            const auto d = drawTimeConstants (draws, true);
            return designEmphasis (section, networkOf (factors (t0, d.t2), factors (d.t1, d.t3)), rate);
        }
        // One factor on each side leaves both s^2 terms zero, so designEmphasis takes its
        // first-order branch.
        case RiaaKind::amplitudeToVelocity:
            return designEmphasis (section, networkOf (factors (t0), factors (tn)), rate);
        default:
            section = BiquadCoefficients::identity();
            return 1.0;
    }
}

double designRiaaSection (BiquadCoefficients& section, RiaaKind kind, double rate, double tolerance, int seed) noexcept
{
    // The seed is widened before the offset is added, so even the largest int cannot overflow. The
    // generator is local, so repeating a call repeats its result.
    ComponentTolerance draws ((int64_t) seed + seedOffset (kind), tolerance);
    return designRiaaSection (section, kind, rate, draws);
}
