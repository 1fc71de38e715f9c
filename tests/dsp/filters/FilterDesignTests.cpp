/*
 * Checks the ready-made filter designs against analogue prototypes written out by hand, then their
 * fallbacks, settling time and single-section behaviour. Tables pair each design with its expected
 * prototype or fallback, and one loop runs them all over several cutoffs. Cutoffs are fractions of
 * the sample rate, and below half the rate the digital response at f must equal the prototype's at
 * warped (fn, f). The Biquad tests look at a section itself: its response where pole and zero
 * coincide, and whether running it gives the gain that its response predicts.
 */
#include "Prewarping.h"

#include "dsp/filters/AnalogSection.h"
#include "dsp/filters/FilterDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
const double checkedFrequencies[] = { 0.0, 0.001, 0.02, 0.1, 0.2, 0.3, 0.45, 0.499 };
} // namespace

TEST (FilterDesign, SecondOrderDesignsMatchTheirAnaloguePrototypes)
{
    struct Case
    {
        const char* name;
        // Wrapping the designs as functions of the cutoff alone lets those with different
        // parameters share one table; q and g are bound in the lambdas.
        std::function<MonoBiquad (double)> design;
        AnalogSection prototype;
    };

    // With g = 3, a is 1.732 and r is 1.316. The low shelf prototype then has gain a * a = 3 at DC
    // and a / a = 1 at high frequencies, and the high shelf has the reverse. The peak at s = j
    // reduces to (a / q) / (1 / (a * q)) = a * a = 3, so the full gain g is reached at the centre
    // whatever q is.
    const double q = 0.8, g = 3.0, a = std::sqrt (g), r = std::sqrt (a);

    const Case cases[] = {
        { "lowPass2", [=] (double fn)
          { return lowPass2 (fn, q); },
          { 0.0, 0.0, 1.0, 1.0, 1.0 / q, 1.0 } },
        { "highPass2", [=] (double fn)
          { return highPass2 (fn, q); },
          { 1.0, 0.0, 0.0, 1.0, 1.0 / q, 1.0 } },
        { "lowShelf", [=] (double fn)
          { return lowShelf (fn, q, g); },
          { a, a * r / q, a * a, a, r / q, 1.0 } },
        { "highShelf", [=] (double fn)
          { return highShelf (fn, q, g); },
          { a * a, a * r / q, a, 1.0, r / q, a } },
        { "peakFilter", [=] (double fn)
          { return peakFilter (fn, q, g); },
          { 1.0, a / q, 1.0, 1.0, 1.0 / (a * q), 1.0 } },
        { "besselLowPass2", [] (double fn)
          { return besselLowPass2 (fn); },
          { 0.0, 0.0, 3.0, 1.0, 3.0, 3.0 } },
    };

    for (const auto& c : cases)
        for (double fn : { 0.002, 0.05, 0.2, 0.4 })
        {
            const auto digital = c.design (fn);

            for (double f : checkedFrequencies)
                EXPECT_LT (std::abs (digital.response (f) - c.prototype.response (warped (fn, f))), 1.0e-9)
                    << c.name << " at fn " << fn << ", evaluated at " << f;
        }
}

TEST (FilterDesign, FirstOrderDesignsMatchTheirAnaloguePrototypes)
{
    // These are 1 / (s + 1) and s / (s + 1), with coefficients from s down to the constant.
    const AnalogFirstOrder lowPass { 0.0, 1.0, 1.0, 1.0 }, highPass { 1.0, 0.0, 1.0, 1.0 };

    for (double fn : { 0.002, 0.05, 0.2, 0.4 })
        for (double f : checkedFrequencies)
        {
            EXPECT_LT (std::abs (onePoleLowPass (fn).response (f) - lowPass.response (warped (fn, f))), 1.0e-9) << fn << " " << f;
            EXPECT_LT (std::abs (firstOrderHighPass (fn).response (f) - highPass.response (warped (fn, f))), 1.0e-9) << fn << " " << f;
        }
}

TEST (FilterDesign, DesignsAtOrAboveHalfTheRateFallBack)
{
    struct Case
    {
        const char* name;
        // Common type for first- and second-order designs. The two first-order entries are widened
        // with zero b2 and A2 so that one comparison serves the whole table.
        std::function<BiquadCoefficients (double)> design;
        BiquadCoefficients expected;
    };

    const Case cases[] = {
        { "lowPass2", [] (double fn)
          { return lowPass2 (fn, 0.7); },
          BiquadCoefficients::identity() },
        { "highPass2", [] (double fn)
          { return highPass2 (fn, 0.7); },
          BiquadCoefficients::silence() },
        { "lowShelf", [] (double fn)
          { return lowShelf (fn, 0.7, 2.5); },
          BiquadCoefficients::gain (2.5) },
        { "highShelf", [] (double fn)
          { return highShelf (fn, 0.7, 2.5); },
          BiquadCoefficients::identity() },
        { "peakFilter", [] (double fn)
          { return peakFilter (fn, 0.7, 2.5); },
          BiquadCoefficients::silence() },
        { "besselLowPass2", [] (double fn)
          { return besselLowPass2 (fn); },
          BiquadCoefficients::identity() },
        { "onePoleLowPass", [] (double fn)
          { auto s = onePoleLowPass (fn); return BiquadCoefficients { s.b0, s.b1, 0.0, 1.0, s.A1, 0.0 }; },
          BiquadCoefficients::identity() },
        { "firstOrderHighPass", [] (double fn)
          { auto s = firstOrderHighPass (fn); return BiquadCoefficients { s.b0, s.b1, 0.0, 1.0, s.A1, 0.0 }; },
          BiquadCoefficients::silence() },
    };

    // Cutoffs at and beyond 0.5 must give the same fixed coefficients, compared exactly. The low
    // shelf, for instance, becomes a plain gain of 2.5, its gain at DC.
    for (const auto& c : cases)
        for (double fn : { 0.5, 0.6, 3.0 })
        {
            const auto d = c.design (fn);
            const auto& e = c.expected;
            EXPECT_TRUE (d.b0 == e.b0 && d.b1 == e.b1 && d.b2 == e.b2 && d.A1 == e.A1 && d.A2 == e.A2) << c.name << " at " << fn;

            // Run it: the fallback passes, scales or silences the signal exactly.
            MonoBiquad runner = d;
            for (int i = 0; i < 50; ++i)
            {
                // The offset makes the very first input nonzero, since the sine alone starts at 0.
                const double x = std::sin (0.3 * i) + 0.1;
                EXPECT_EQ (runner.tick (x), e.b0 * x) << c.name << " at " << fn;
            }
        }

    // A cutoff of zero yields all-zero coefficients, so the filter outputs silence.
    const auto zeroCutoff = onePoleLowPass (0.0);
    EXPECT_TRUE (zeroCutoff.b0 == 0.0 && zeroCutoff.b1 == 0.0 && zeroCutoff.A1 == 0.0);
}

TEST (FilterDesign, SettlingLowPassReaches99PercentAfterItsSettlingTime)
{
    for (double seconds : { 0.01, 0.3, 3.0 })
    {
        const double rate = 4800.0;
        MonoFirstOrderSection section = settlingLowPass (seconds, rate);
        // The settling time in samples: 0.01 s at 4800 Hz is 48 and 3 s is 14400.
        const int samples = (int) std::lround (seconds * rate);

        double y = 0.0;
        for (int i = 0; i < samples; ++i)
            y = section.tick (1.0);

        // A one-pole step response misses its target by a factor that shrinks equally each sample,
        // reaching 0.01 here. Over 48 samples that is about 0.9085 per sample, so one sample more
        // or less moves the result by about 0.001, which the tolerance allows.
        EXPECT_NEAR (y, 0.99, 0.002) << seconds;
    }

    // A settling time of zero must give the input full weight at once.
    EXPECT_TRUE (settlingLowPass (0.0, 48000.0).b0 == 1.0);
}

TEST (Biquad, ResponseAtPoleZeroCancellationOnTheUnitCircleIsTheDerivativeRatio)
{
    const double fn = 0.125, c = std::cos (2.0 * M_PI * fn);
    // A1 and A2 are added in the feedback, so the denominator is 1 - 2c z^-1 + z^-2 and the
    // numerator is exactly twice that. Both vanish at fn, where a direct quotient would be 0/0;
    // the ratio of their derivatives gives 2.
    const BiquadCoefficients section { 2.0, -4.0 * c, 2.0, 1.0, 2.0 * c, -1.0 };

    const auto h = section.response (fn);
    EXPECT_FALSE (std::isnan (h.real()) || std::isnan (h.imag()));
    EXPECT_NEAR (h.real(), 2.0, 1.0e-9);
    EXPECT_NEAR (h.imag(), 0.0, 1.0e-9);
    EXPECT_EQ (BiquadCoefficients::identity().responseAt (std::polar (1.0, 0.7)), std::complex<double> (1.0));
}

TEST (Biquad, SteadyStateSineFollowsTheResponseAndStereoMatchesMono)
{
    const double signalFrequency = 0.08;
    MonoBiquad mono = lowPass2 (0.05, 0.9);
    StereoBiquad stereo;
    stereo.setCoefficients (mono);
    const double expectedGain = std::abs (mono.response (signalFrequency));

    double sumSin = 0.0, sumCos = 0.0;
    // At 0.08 cycles per sample a period is 12.5 samples, so 2500 samples hold exactly 200
    // periods. The first 2000 samples let the starting transient die away.
    const int settle = 2000, measured = 2500; // a whole number of periods

    for (int i = 0; i < settle + measured; ++i)
    {
        const double x = std::sin (2.0 * M_PI * signalFrequency * i);
        const double y = mono.tick (x);
        // Scaling by -2 is exact in binary floating point, so the right channel can be compared
        // without a tolerance and still shows any mixing of the channels.
        const auto frame = stereo.tick ({ x, -2.0 * x });
        ASSERT_EQ (frame.left, y);
        ASSERT_EQ (frame.right, -2.0 * y);

        if (i >= settle)
        {
            // Correlating with sine and cosine splits the output into two parts, each amplitude *
            // measured / 2 times the cosine or sine of the phase shift. Their hypot cancels the
            // phase, so 2 / measured times it is the gain.
            sumSin += y * std::sin (2.0 * M_PI * signalFrequency * i);
            sumCos += y * std::cos (2.0 * M_PI * signalFrequency * i);
        }
    }

    EXPECT_NEAR (2.0 * std::hypot (sumSin, sumCos) / measured, expectedGain, 1.0e-6);
}
