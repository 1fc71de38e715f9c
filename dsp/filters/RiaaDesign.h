#pragma once

#include "dsp/filters/AnalogSection.h"
#include "dsp/filters/Biquad.h"
#include "dsp/filters/ComponentTolerance.h"

/*  The RIAA equalisation networks of the cutting and the playback side, built from the same
    three analogue time constants, optionally spoiled by seeded component tolerances.

    Every network is designed through the bilinear transform matched at 2122 Hz (the T3
    corner) and scaled to 0 dB at 1 kHz. "In amplitude" is the velocity curve divided by
    (1 + T0 s): a groove displacement rather than a velocity, with the integration leaking
    below 3 Hz; "from amplitude" is its inverse.
*/

namespace riaa
{
// Time constants in seconds.
constexpr double t1 = 3.18e-3; // 50.05 Hz
constexpr double t2 = 3.18e-4; // 500.5 Hz
constexpr double t3 = 7.5e-5; // 2122 Hz
constexpr double t0 = 0.05305164769729845; // 1 / (6 pi): 3 Hz

/** The unit of the normalised Laplace variable s * normalisation, in seconds. */
constexpr double normalisation = 7.5e-5;
constexpr double matchHz = 2122.065907891938; // 1 / (2 pi normalisation)
constexpr double unityGainHz = 1000.0;
} // namespace riaa

/** The nine networks; values are what the designs and the stored settings count by. */
enum class RiaaKind
{
    recording = 0, // (1 + T1 s)(1 + T3 s) / ((1 + T2 s)(1 + Tn s))
    playback = 1, // (1 + T2 s) / ((1 + T1 s)(1 + T3 s))
    recordingInAmplitude = 2, // recording / (1 + T0 s) without Tn
    playbackFromAmplitude = 3, // the inverse of recordingInAmplitude
    recordingWithTolerance = 4, // (1 + T1 s)(1 + T3 s) / (1 + T2 s), drawn T1, T2, T3
    playbackWithTolerance = 5, // drawn T1, T3, T2
    recordingInAmplitudeWithTolerance = 6, // drawn T1, T2, T3
    playbackFromAmplitudeWithTolerance = 7, // drawn T1, T3, T2
    amplitudeToVelocity = 8 // (1 + T0 s) / (1 + Tn s)
};

/** Builds the network N(s) / D(s) given as an analogue section in s (rad/s), for a rate in
    frames per second: normalised by riaa::normalisation, transformed with the match at
    riaa::matchHz and scaled to unity at 1 kHz. Replaces the coefficients only and returns the
    magnitude at 1 kHz before the scaling. */
double designEmphasis (BiquadCoefficients& section, const AnalogSection& network, double rate) noexcept;

/** Builds a network of a kind. Kinds with tolerance take their three time constants from the
    draws in the order the kind lists; the others ignore the draws. Any other kind value gives
    the identity. Returns the magnitude at 1 kHz before the scaling. */
double designRiaaSection (BiquadCoefficients& section, RiaaKind kind, double rate, ComponentTolerance& draws) noexcept;

/** The same with the draws of a ComponentTolerance seeded at seed + the kind's own offset
    (1 to 4 for kinds 4 to 7). Mono and stereo sections share this design. */
double designRiaaSection (BiquadCoefficients& section, RiaaKind kind, double rate, double tolerance, int seed = 0) noexcept;
