/*
 * Exercises cascades of digital biquads in mono and stereo: inversion, design, frequency response,
 * section count, and sample-by-sample against block processing. A shared helper fills four
 * differing sections, so the tests that use it cover shelves, a peak and a general section
 * together. Sections carry history between calls, so the tests that compare two processing paths
 * give each path its own cascade and feed both the same input in the same order. Frequencies
 * passed to the designs are fractions of the sample rate; only the grid and A-weighting tests
 * start from Hz.
 */
#include "dsp/filters/BiquadCascade.h"
#include "dsp/filters/FilterDesign.h"
#include "dsp/filters/FrequencyGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// Minimum-phase sections, so that the inverse is stable.
template <typename Cascade>
Cascade emphasisCascade()
{
    Cascade cascade (4);
    cascade[0].setCoefficients (lowShelf (0.01, 0.7, 4.0));
    cascade[1].setCoefficients (peakFilter (0.1, 2.0, 0.3));
    cascade[2].setCoefficients (highShelf (0.3, 0.5, 2.0));
    // The numerator s^2 + 3s + 2 has roots at -1 and -2, both in the left half plane, so the
    // bilinear transform puts the digital zeros inside the unit circle, where the inverse needs
    // its poles.
    cascade[3].setCoefficients (AnalogSection { 1.0, 3.0, 2.0, 1.0, 1.2, 1.0 }.toDigital (0.05));
    return cascade;
}
} // namespace

TEST (BiquadCascade, FollowedByItsInverseReturnsTheInput)
{
    auto mono = emphasisCascade<MonoCascade>();
    // Taken before any sample runs, so filter and inverse both start from rest.
    auto monoInverse = mono.inverse();
    auto stereo = emphasisCascade<StereoCascade>();
    auto stereoInverse = stereo.inverse();

    std::mt19937 random (7);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    double worst = 0.0;

    for (int i = 0; i < 5000; ++i)
    {
        const double x = noise (random), x2 = noise (random);
        // The inverse undoes the filter on the same sample, with no delay, which is why the
        // comparison is with the current x. This depends on every section having a nonzero b0.
        worst = std::max (worst, std::abs (monoInverse.process (mono.process (x)) - x));

        const auto frame = stereoInverse.process (stereo.process ({ x, x2 }));
        worst = std::max ({ worst, std::abs (frame.left - x), std::abs (frame.right - x2) });
    }

    EXPECT_LT (worst, 1.0e-10);

    // No causal inverse exists for b0 = 0: the section is left as the identity, never infinite.
    const BiquadCoefficients noCausalInverse { 0.0, 1.0, 0.0, 1.0, 0.5, 0.0 };
    EXPECT_TRUE (noCausalInverse.inverse().isIdentity());
}

TEST (BiquadCascade, ChebyshevLowPassRipplesBetweenZeroAndItsRipple)
{
    MonoCascade cascade (4);
    const double cutoff = 0.1;
    // The cutoff is a fraction of the rate and the ripple is in dB. The gain is 1 at DC and the
    // ripple rises above it, hence the limits 0 and 0.05 dB in the sweep.
    cascade.designChebyshevLowPass (cutoff, 0.05);

    EXPECT_NEAR (std::abs (cascade.responseAtFrequency (0.0)), 1.0, 1.0e-12);

    for (double f = 0.0; f <= cutoff; f += cutoff / 500.0)
    {
        const double gainDb = 20.0 * std::log10 (std::abs (cascade.responseAtFrequency (f)));
        EXPECT_GE (gainDb, -1.0e-9) << f;
        EXPECT_LE (gainDb, 0.05 + 1.0e-9) << f;
    }

    EXPECT_LT (std::abs (cascade.responseAtFrequency (0.3)), 1.0e-3);
}

TEST (BiquadCascade, GridResponseIsTheProductAtEachPoint)
{
    const auto cascade = emphasisCascade<MonoCascade>();
    const double rate = 48000.0;
    // The last point lies above half the rate, and 23999 Hz lies just below it.
    const FrequencyGrid grid ({ 0.0, 100.0, 1000.0, 23999.0, 30000.0 }, rate);

    const auto response = cascade.response (grid);
    ASSERT_EQ (response.size(), 5u);

    for (std::size_t i = 0; i < grid.size(); ++i)
    {
        // Points beyond half the rate are expected to read as half the rate: 30000 / 48000 = 0.625
        // becomes 0.5.
        const double fn = std::min (grid.getFrequencies()[i] / rate, 0.5);
        EXPECT_LT (std::abs (response[i] - cascade.responseAtFrequency (fn)), 1.0e-12) << i;
    }

    EXPECT_NEAR (grid.getAngularFrequencies()[2], 2.0 * M_PI * 1000.0, 1.0e-9);
}

TEST (BiquadCascade, CountCoefficientsAndReset)
{
    StereoCascade cascade;
    EXPECT_EQ (cascade.getCount(), 1);
    EXPECT_TRUE (cascade[0].isIdentity());

    // A cascade keeps at least one section, so a count of zero leaves one.
    cascade.setCount (0);
    EXPECT_EQ (cascade.getCount(), 1);

    auto source = StereoCascade::fromAnalog (butterworthCascade (3), 0.1);
    EXPECT_EQ (source.getCount(), 3);

    // Gives the first section a nonzero history, so that the checks after the copy can tell
    // whether it survived.
    cascade.process ({ 1.0, 1.0 });
    const auto stateBefore = cascade[0].y1;
    cascade.copyCoefficients (source);
    EXPECT_EQ (cascade.getCount(), 3);
    EXPECT_EQ (cascade[0].y1, stateBefore); // coefficients only
    EXPECT_EQ (cascade[2].b0, source[2].b0);
    // Sections added by the copy start with empty history, even though the existing one keeps its
    // own.
    EXPECT_TRUE (cascade[2].y1 == StereoFrame {});

    cascade.reset();
    EXPECT_TRUE (cascade[0].y1 == StereoFrame {} && cascade[0].x1 == StereoFrame {});
}

TEST (BiquadCascade, AWeightingFollowsTheStandardCurveRelativeTo1kHz)
{
    struct Case
    {
        double frequencyHz, relativeDb;
    };

    // Matched at 12.2 kHz, the bilinear transform pulls low frequencies down a little at lower
    // rates (about 0.8 dB at 100 Hz at 88.2 kHz).
    for (const double rate : { 352800.0, 384000.0 })
    {
        StereoCascade weighting;
        weighting.designAWeighting (rate);
        ASSERT_EQ (weighting.getCount(), 3);
        // Dividing by the gain at 1 kHz leaves only the shape of the curve under test, not its
        // absolute level.
        const double reference = std::abs (weighting.responseAtFrequency (1000.0 / rate));

        for (const auto& c : { Case { 31.5, -39.4 }, Case { 100.0, -19.1 }, Case { 400.0, -4.8 }, Case { 4000.0, 1.0 }, Case { 10000.0, -2.5 } })
        {
            const double db = 20.0 * std::log10 (std::abs (weighting.responseAtFrequency (c.frequencyHz / rate)) / reference);
            EXPECT_NEAR (db, c.relativeDb, 0.3) << c.frequencyHz << " Hz at " << rate;
        }
    }
}

// The block form keeps its state in locals; frame by frame it must give the very same numbers,
// in place or not, across blocks of any length.
TEST (BiquadCascade, BlockProcessingIsBitIdenticalToTicks)
{
    // These live outside the loop over block lengths, so history left by one block feeds the next,
    // and an error in saving it at a block's end would show in the following block.
    auto byFrame = emphasisCascade<StereoCascade>();
    auto byBlock = emphasisCascade<StereoCascade>();
    auto monoByFrame = emphasisCascade<MonoCascade>();
    auto monoByBlock = emphasisCascade<MonoCascade>();
    std::mt19937 random (7);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);

    for (const int count : { 1, 2, 7, 32, 33, 5 })
    {
        std::vector<StereoFrame> block ((size_t) count);
        std::vector<double> mono ((size_t) count);

        for (size_t i = 0; i < block.size(); ++i)
        {
            block[i] = { uniform (random), uniform (random) };
            mono[i] = uniform (random);
        }

        // Copied before the block calls below, which overwrite their input in place.
        auto expected = block;
        auto monoExpected = mono;

        for (size_t i = 0; i < block.size(); ++i)
        {
            expected[i] = byFrame.process (expected[i]);
            monoExpected[i] = monoByFrame.process (monoExpected[i]);
        }

        byBlock.process (block.data(), count);
        monoByBlock.process (mono.data(), count);

        for (size_t i = 0; i < block.size(); ++i)
        {
            // Exact equality is intended: the block form must do the same arithmetic in the same
            // order, so a reordering that only changes rounding fails here.
            ASSERT_EQ (block[i].left, expected[i].left) << count << " " << i;
            ASSERT_EQ (block[i].right, expected[i].right) << count << " " << i;
            ASSERT_EQ (mono[i], monoExpected[i]) << count << " " << i;
        }
    }

    // Separate input and output arrays.
    MonoBiquad section (peakFilter (0.1, 2.0, 0.3)), sameSection (peakFilter (0.1, 2.0, 0.3));
    const double input[] { 1.0, -0.5, 0.25, 0.0, 0.75 };
    double output[5];
    section.process (input, output, 5);

    for (int i = 0; i < 5; ++i)
        ASSERT_EQ (output[i], sameSection.tick (input[i]));
}
