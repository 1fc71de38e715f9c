/*
 * Checks the analogue filter prototypes against closed-form magnitudes computed without going
 * through their sections. The first three tests build a cascade, read its complex response at
 * angular frequencies in rad/s, and compare the magnitude with a formula in the same w, so an
 * error in one section shows in the product. The Chebyshev tests also sweep a band to confirm the
 * gain limits between the listed points. The last test compares transformed filters as complex
 * numbers, which covers phase as well as magnitude.
 */
#include "dsp/filters/AnalogCascade.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Uses the cosine form inside |x| <= 1 and the cosh form outside, because acos and acosh each give
// NaN in the other's range. Dropping the sign of x in the cosh branch is right for even orders,
// and both callers pass 2 * sections. For order 2 at x = 3 the result is 17, the same as 2 * 3 * 3
// - 1.
double chebyshevPolynomial (int order, double x)
{
    return std::abs (x) <= 1.0 ? std::cos (order * std::acos (x)) : std::cosh (order * std::acosh (std::abs (x)));
}

double decibels (double magnitude) { return 20.0 * std::log10 (magnitude); }

const double listedFrequencies[] = { 0.0, 0.1, 0.5, 0.9, 1.0, 1.5, 3.0, 10.0 };
} // namespace

TEST (AnalogPrototypes, ButterworthMatchesClosedForm)
{
    for (int sections : { 1, 2, 3 })
    {
        const auto cascade = butterworthCascade (sections);
        ASSERT_EQ ((int) cascade.sections.size(), sections);

        for (double w : listedFrequencies)
        {
            // Each section adds two orders, so the usual exponent 2 * order becomes 4 * sections.
            // At w = 1 the result is 0.7071 for every section count.
            const double expected = 1.0 / std::sqrt (1.0 + std::pow (w, 4.0 * sections));
            EXPECT_NEAR (std::abs (cascade.response (w)), expected, 1.0e-12) << sections << " sections at " << w;
        }
    }
}

TEST (AnalogPrototypes, ChebyshevOneRipplesWithinItsBandAndMatchesClosedForm)
{
    struct Case
    {
        int sections;
        double rippleDb;
    };

    for (const auto& c : { Case { 1, 1.0 }, Case { 2, 0.5 }, Case { 4, 0.05 } })
    {
        const auto cascade = chebyshev1Cascade (c.sections, c.rippleDb);
        const double epsilonSquared = std::pow (10.0, c.rippleDb / 10.0) - 1.0;
        const int order = 2 * c.sections;

        for (double w : listedFrequencies)
        {
            // Even orders normalised to unit gain at DC.
            const double t = chebyshevPolynomial (order, w);
            // At DC an even-order polynomial is +1 or -1, so the quotient is 1. Where the
            // polynomial crosses zero the gain peaks at sqrt (1 + epsilonSquared), which is
            // rippleDb, so the ripple lies above 0 dB.
            const double expected = std::sqrt ((1.0 + epsilonSquared) / (1.0 + epsilonSquared * t * t));
            EXPECT_NEAR (std::abs (cascade.response (w)), expected, 1.0e-12) << order << " at " << w;
        }

        for (double w = 0.0; w <= 1.0; w += 0.001)
        {
            const double gainDb = decibels (std::abs (cascade.response (w)));
            EXPECT_GE (gainDb, -1.0e-9) << w;
            EXPECT_LE (gainDb, c.rippleDb + 1.0e-9) << w;
        }
    }
}

TEST (AnalogPrototypes, ChebyshevTwoHasItsHalfPowerPointAtUnityAndStopbandFromItsEdge)
{
    struct Case
    {
        int sections;
        double stopbandDb;
    };

    for (const auto& c : { Case { 1, 40.0 }, Case { 2, 60.0 }, Case { 3, 80.0 } })
    {
        const auto cascade = chebyshev2Cascade (c.sections, c.stopbandDb);
        const int order = 2 * c.sections;
        const double e = std::sqrt (std::pow (10.0, c.stopbandDb / 10.0) - 1.0);
        // Places the edge where the polynomial equals e, which makes the gain at w = 1 exactly
        // half power. For 40 dB and order 2, e is 99.995 and the edge is about 7.106.
        const double edge = std::cosh (std::acosh (e) / order);

        EXPECT_NEAR (std::abs (cascade.response (0.0)), 1.0, 1.0e-12);
        EXPECT_NEAR (std::norm (cascade.response (1.0)), 0.5, 1.0e-12);

        for (double w : listedFrequencies)
        {
            // The formula below divides by w; DC has its own check above.
            if (w == 0.0)
                continue;

            const double t = chebyshevPolynomial (order, edge / w);
            const double expected = 1.0 / std::sqrt (1.0 + e * e / (t * t));
            EXPECT_NEAR (std::abs (cascade.response (w)), expected, 1.0e-12) << order << " at " << w;
        }

        // From the edge upwards the polynomial's argument is at most 1, so the gain cannot exceed
        // 1 / sqrt (1 + e * e), which is -stopbandDb. Steps of 1 % cover three decades.
        for (double w = edge; w < 1000.0 * edge; w *= 1.01)
            EXPECT_LE (decibels (std::abs (cascade.response (w))), -c.stopbandDb + 1.0e-9) << w;
    }

    // Pins the edge of the 60 dB, two-section case to a literal: e is sqrt (1.0e6 - 1) = 999.9995
    // and the order is 4.
    EXPECT_NEAR (std::cosh (std::acosh (999.9995) / 4.0), 3.4184683510176046, 1.0e-12);
}

TEST (AnalogPrototypes, HighPassScalingAndFirstOrderProducts)
{
    const auto lowPass = chebyshev1Cascade (2, 1.0);
    const auto highPass = toHighPass (lowPass);
    const auto scaled = scaleFrequency (lowPass, 2.0 * M_PI * 1000.0);

    // Coefficients run from s down to the constant, numerator first: a is (s + 2) / (3s + 1) and b
    // is 1 / (s + 1). Their product is (s + 2) / (3s^2 + 4s + 1).
    const AnalogFirstOrder a { 1.0, 2.0, 3.0, 1.0 }, b { 0.0, 1.0, 1.0, 1.0 };
    const auto product = AnalogFirstOrder::multiply (a, b);
    const auto asSection = AnalogSection::fromFirstOrder (a);

    for (double w : { 0.05, 0.5, 1.0, 2.0, 20.0 })
    {
        // s -> 1/s mirrors the response about 1 rad/s (conjugated phase).
        EXPECT_LT (std::abs (highPass.response (w) - std::conj (lowPass.response (1.0 / w))), 1.0e-12) << w;
        EXPECT_LT (std::abs (scaled.response (w * 2.0 * M_PI * 1000.0) - lowPass.response (w)), 1.0e-12) << w;
        EXPECT_LT (std::abs (product.response (w) - a.response (w) * b.response (w)), 1.0e-12) << w;
        EXPECT_LT (std::abs (asSection.response (w) - a.response (w)), 1.0e-15) << w;
    }

    EXPECT_EQ (AnalogSection::identity().response (3.0), std::complex<double> (1.0));
}
