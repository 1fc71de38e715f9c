/*
 * Pins the seeded component draws and the RIAA sections designed with them. A design call fills a
 * section's coefficients from a kind, a rate, a tolerance and a seed, and the tests compare those
 * coefficients or their magnitude response in decibels. Only the last test runs samples through a
 * section. Each test builds its own generators and sections, so no state passes between them.
 */
#include "dsp/filters/Biquad.h"
#include "dsp/filters/ComponentTolerance.h"
#include "dsp/filters/RiaaDesign.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
double decibelsAt (const BiquadCoefficients& section, double hz, double rate)
{
    return 20.0 * std::log10 (std::abs (section.response (hz / rate)));
}

constexpr RiaaKind allKinds[] = { RiaaKind::recording,
                                  RiaaKind::playback,
                                  RiaaKind::recordingInAmplitude,
                                  RiaaKind::playbackFromAmplitude,
                                  RiaaKind::recordingWithTolerance,
                                  RiaaKind::playbackWithTolerance,
                                  RiaaKind::recordingInAmplitudeWithTolerance,
                                  RiaaKind::playbackFromAmplitudeWithTolerance,
                                  RiaaKind::amplitudeToVelocity };
} // namespace

TEST (ComponentTolerance, DrawsFromTheSeededGenerator)
{
    ComponentTolerance draws (1, 0.01);
    // The order matters, as each draw advances the generator: the first lands 0.99984 % below the
    // nominal, the next two 0.518 % and 0.770 % above.
    EXPECT_DOUBLE_EQ (draws.draw (1.0), 0.9900016124602408);
    EXPECT_DOUBLE_EQ (draws.draw (1.0), 1.0051751571842469);
    EXPECT_DOUBLE_EQ (draws.draw (1.0), 1.007697558895219);
}

TEST (ComponentTolerance, EveryDrawLiesBetweenATenthOfAndTheWholeTolerance)
{
    for (const int seed : { 0, 1, 17, -5, 9999998 })
    {
        ComponentTolerance draws (seed, 0.02);

        for (int i = 0; i < 2000; ++i)
        {
            const double relative = std::abs (draws.draw (3.0) / 3.0 - 1.0);
            // With 2 % tolerance the deviation must lie between 0.002 and 0.02 on either side; the
            // 1.0e-12 slack absorbs the rounding of scaling by 3.0 and back.
            EXPECT_GE (relative, 0.002 * (1.0 - 1.0e-12)) << "seed " << seed << ", draw " << i;
            EXPECT_LE (relative, 0.02 * (1.0 + 1.0e-12)) << "seed " << seed << ", draw " << i;
        }
    }
}

TEST (ComponentTolerance, NoToleranceGivesTheNominalAndStillAdvances)
{
    ComponentTolerance exact (7, 0.0), spread (7, 0.05);
    // Exact equality holds only if zero tolerance adds no rounding. The draw must still consume
    // the generator, or later components would depend on whether a tolerance was set.
    EXPECT_EQ (exact.draw (0.25), 0.25);
    spread.draw (0.25);
    EXPECT_EQ (exact.getState(), spread.getState());
    EXPECT_NE (exact.getState(), 7u);

    // The state stays within 48 bits, negative seeds included.
    ComponentTolerance negative (-1, 0.01);

    for (int i = 0; i < 100; ++i)
    {
        negative.nextUniform();
        EXPECT_LT (negative.getState(), uint64_t { 1 } << 48);
    }
}

TEST (RiaaDesign, EveryKindMeasuresZeroDecibelsAtOneKilohertz)
{
    for (const auto kind : allKinds)
        for (const double rate : { 44100.0, 88200.0, 176400.0, 384000.0 })
            for (const double tolerance : { 0.0, 0.025 })
            {
                StereoBiquad section;
                // With 2.5 % tolerance the drawn parts shift the curve, so the 0 dB reference has
                // to follow the drawn network, not the nominal one.
                designRiaaSection (section, kind, rate, tolerance, 42);
                EXPECT_NEAR (decibelsAt (section, 1000.0, rate), 0.0, 1.0e-9) << "kind " << (int) kind << " at " << rate;
            }
}

TEST (RiaaDesign, PlaybackCurveAt176400)
{
    struct Case
    {
        double hz, decibels;
    };

    MonoBiquad playback;
    designRiaaSection (playback, RiaaKind::playback, 176400.0, 0.0);

    // The treble figures belong to this design at 176.4 kHz; the analogue RIAA curve gives about
    // -13.73 and -19.62 dB there, outside the 0.005 dB allowed.
    for (const auto& c : { Case { 20.0, 19.27 }, Case { 100.0, 13.09 }, Case { 10000.0, -13.82 }, Case { 20000.0, -19.99 } })
        EXPECT_NEAR (decibelsAt (playback, c.hz, 176400.0), c.decibels, 0.005) << c.hz << " Hz";
}

TEST (RiaaDesign, AmplitudeEmphasisAndItsInverse)
{
    const double rate = 176400.0;
    MonoBiquad recording, playback;
    designRiaaSection (recording, RiaaKind::recordingInAmplitude, rate, 0.0);
    designRiaaSection (playback, RiaaKind::playbackFromAmplitude, rate, 0.0);

    EXPECT_NEAR (decibelsAt (recording, 20.0, rate), 14.61, 0.005);

    // Steps of 1.3 space the points evenly in pitch and end near 63 kHz, below half the rate of
    // 88.2 kHz.
    for (double hz = 5.0; hz < 80000.0; hz *= 1.3)
        EXPECT_NEAR (decibelsAt (recording, hz, rate) + decibelsAt (playback, hz, rate), 0.0, 0.01) << hz << " Hz";
}

TEST (RiaaDesign, ToleranceKindsAreSeededAndOthersIgnoreTheSeed)
{
    const double rate = 96000.0;

    for (const auto kind : allKinds)
    {
        MonoBiquad a, b, c;
        designRiaaSection (a, kind, rate, 0.01, 100);
        designRiaaSection (b, kind, rate, 0.01, 100);
        designRiaaSection (c, kind, rate, 0.01, 101);

        EXPECT_EQ (a.b0, b.b0);
        EXPECT_EQ (a.A1, b.A1);

        // This relies on the enum's numeric values, so renumbering the kinds breaks it. The
        // comparison below works both ways: tolerance kinds must change with the seed, the others
        // must not.
        const bool drawn = (int) kind >= 4 && (int) kind <= 7;
        EXPECT_EQ (a.A1 != c.A1 || a.b1 != c.b1, drawn) << "kind " << (int) kind;
    }

    // Kind 7 with seed s draws from the state s + 4, exactly as an explicit generator does.
    MonoBiquad bySeed, byState;
    designRiaaSection (bySeed, RiaaKind::playbackFromAmplitudeWithTolerance, rate, 0.02, 10);
    ComponentTolerance draws (14, 0.02);
    designRiaaSection (byState, RiaaKind::playbackFromAmplitudeWithTolerance, rate, draws);
    EXPECT_EQ (bySeed.b1, byState.b1);
    EXPECT_EQ (bySeed.A2, byState.A2);
}

TEST (RiaaDesign, DesignsReplaceCoefficientsOnlyAndUnknownKindsAreTheIdentity)
{
    MonoBiquad section;
    // Nonzero history makes it visible if a design clears or overwrites the running state.
    section.x1 = 0.5;
    section.y1 = 0.25;
    designRiaaSection (section, (RiaaKind) 12, 48000.0, 0.0);
    EXPECT_TRUE (section.isIdentity());
    EXPECT_EQ (section.x1, 0.5);
    EXPECT_EQ (section.y1, 0.25);

    // First over first order keeps no pole on the unit circle, so the section settles.
    designRiaaSection (section, RiaaKind::amplitudeToVelocity, 48000.0, 0.0);
    // The history set above survives both designs and would otherwise mix into the impulse
    // response.
    section.reset();
    double y = 0.0;

    // After one second of impulse response, a pole on the unit circle would still leave a residue
    // that does not decay.
    for (int i = 0; i < 48000; ++i)
        y = section.tick (i == 0 ? 1.0 : 0.0);

    EXPECT_LT (std::abs (y), 1.0e-12);
}
