/*
 * Checks the conversion of analogue first- and second-order sections to digital ones at a design
 * frequency given as a fraction of the sample rate. The bilinear transform bends the frequency
 * axis, so the digital response at f is compared with the prototype's at warped (fn, f), as
 * complex values, which tests phase too. The remaining tests fix known gains at the cutoff and the
 * behaviour once the design frequency reaches half the rate.
 */
#include "Prewarping.h"

#include "dsp/filters/AnalogSection.h"
#include "dsp/filters/FilterDesign.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const double designFrequencies[] = { 0.001, 0.02, 0.1, 0.25, 0.4, 0.49 };
// Stops short of 0.5, which the bilinear transform maps to infinite analogue frequency.
const double evaluatedFrequencies[] = { 0.0, 0.0005, 0.01, 0.1, 0.2, 0.3, 0.45 };
} // namespace

TEST (BilinearTransform, SecondOrderMatchesAnalogueResponseAtWarpedFrequencies)
{
    // Coefficients run from s^2 down to the constant, numerator first, so the low pass is 1 / (s^2
    // + sqrt (2) s + 1).
    const AnalogSection prototypes[] = {
        { 0.0, 0.0, 1.0, 1.0, std::sqrt (2.0), 1.0 }, // low pass
        { 1.0, 0.0, 0.0, 1.0, std::sqrt (2.0), 1.0 }, // high pass
        { 0.0, 1.0, 0.0, 1.0, 0.5, 1.0 }, // band pass
        { 1.0, 3.0, 2.0, 1.0, 1.2, 1.0 }, // general
        { 0.0, 1.0, 0.0, 0.0, 1.0, 1.0 }, // first order s / (s + 1) as a section
    };

    for (const auto& p : prototypes)
        for (double fn : designFrequencies)
        {
            const auto digital = p.toDigital (fn);
            EXPECT_EQ (digital.x1, 0.0);

            for (double f : evaluatedFrequencies)
                EXPECT_LT (std::abs (digital.response (f) - p.response (warped (fn, f))), 1.0e-9)
                    << "b1 " << p.b1 << " design " << fn << " at " << f;
        }
}

TEST (BilinearTransform, FirstOrderMatchesAnalogueResponseAtWarpedFrequencies)
{
    const AnalogFirstOrder prototypes[] = {
        { 0.0, 1.0, 1.0, 1.0 }, // low pass
        { 1.0, 0.0, 1.0, 1.0 }, // high pass, including fn = 0.25 where a0 - k a1 = 0
        { 2.0, 1.0, 1.0, 3.0 },
        { 1.0, 0.0, 1.0, 1.0 / std::tan (M_PI * 0.1) }, // a0 - k a1 is exactly 0 at fn = 0.1
    };

    for (const auto& p : prototypes)
        for (double fn : designFrequencies)
        {
            const auto digital = p.toDigital (fn);

            for (double f : evaluatedFrequencies)
                EXPECT_LT (std::abs (digital.response (f) - p.response (warped (fn, f))), 1.0e-9)
                    << "b1 " << p.b1 << " design " << fn << " at " << f;
        }
}

TEST (BilinearTransform, HighPassOfFirstOrderSectionIsHalfPowerAtItsCutoff)
{
    // Both objects describe s / (s + 1). At fn = 0.25 the warping factor is 1 and the filter
    // becomes (1 - z^-1) / 2, whose gain at 0.25 is sqrt (2) / 2, or -3.0103 dB. At half the rate
    // z^-1 is -1 and the gain is 1. A plain second-order substitution would put a factor (1 +
    // z^-1) above and below there, leaving 0/0 with that limit.
    const AnalogSection section { 0.0, 1.0, 0.0, 0.0, 1.0, 1.0 };
    const AnalogFirstOrder firstOrder { 1.0, 0.0, 1.0, 1.0 };

    EXPECT_NEAR (20.0 * std::log10 (std::abs (section.toDigital (0.25).response (0.25))), -3.0103, 1.0e-4);
    EXPECT_NEAR (20.0 * std::log10 (std::abs (firstOrder.toDigital (0.25).response (0.25))), -3.0103, 1.0e-4);
    EXPECT_NEAR (std::abs (section.toDigital (0.25).response (0.5)), 1.0, 1.0e-12);
}

TEST (BilinearTransform, AtOrAboveHalfTheRateOnlyTheDcGainRemains)
{
    const AnalogSection lowPass { 0.0, 0.0, 2.0, 1.0, 1.0, 1.0 }, highPass { 1.0, 0.0, 0.0, 1.0, 1.0, 1.0 };
    const AnalogFirstOrder firstOrderLowPass { 0.0, 3.0, 1.0, 1.0 };

    // The expected gain is the ratio of the constant terms, 2 / 1, 0 / 1 and 3 / 1, and it must
    // hold at each evaluated frequency, not just at DC.
    for (double fn : { 0.5, 0.6, 2.0 })
        for (double f : { 0.0, 0.1, 0.3 })
        {
            EXPECT_NEAR (std::abs (lowPass.toDigital (fn).response (f)), 2.0, 1.0e-12);
            EXPECT_NEAR (std::abs (highPass.toDigital (fn).response (f)), 0.0, 1.0e-12);
            EXPECT_NEAR (std::abs (firstOrderLowPass.toDigital (fn).response (f)), 3.0, 1.0e-12);
        }
}
