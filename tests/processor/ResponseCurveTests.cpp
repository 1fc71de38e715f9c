/*
 * Checks the curves that ResponseCurve computes from a LatheEngine's settings: excursion, largest
 * and smallest width, and velocity over a frequency grid. The tests set up the engine's filters,
 * have the curve fill one flat array and compare it with a small model. In that model the
 * excursion A is gain x emphasis x |M| x a reference value, and the width is the rest width plus
 * or minus 2 x |S| x A x width factor. Filter settings stay in the engine between calls, so they
 * must be set before each computation that depends on them.
 */
#include "common/AllocationCounter.h"
#include "dsp/LatheEngine.h"
#include "processor/ResponseCurve.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr int n = ResponseCurve::numPoints;
constexpr double twoPi = 6.283185307179586476925286766559;
// The excursion at gain 1 where the emphasis is 1, which is at 1 kHz, with the preprocessors off.
constexpr double referenceExcursion = 1.1140846016432676e-05;

struct Curves
{
    // Five runs of n values lie one after another, in the order of the accessors below: velocity
    // (3) is values[4 * n + 3]. The offsets must follow the order in which compute() writes.
    std::array<double, ResponseCurve::numValues> values {};

    double frequency (int i) const { return values[(size_t) i]; }
    double excursion (int i) const { return values[(size_t) (n + i)]; }
    double largest (int i) const { return values[(size_t) (2 * n + i)]; }
    double smallest (int i) const { return values[(size_t) (3 * n + i)]; }
    double velocity (int i) const { return values[(size_t) (4 * n + i)]; }
};

class ResponseCurveTest : public ::testing::Test
{
protected:
    // The engine is prepared at 48 kHz although the curve reaches 30 kHz: the grid has a rate of
    // its own, and 30 kHz is below half of that.
    ResponseCurveTest() { engine.prepare (48000.0, 1); }

    Curves compute (const ResponseCurve::Settings& settings = {})
    {
        Curves c;
        curve.compute (engine, settings, c.values.data());
        return c;
    }

    // Distance is measured as a ratio, to suit a wide frequency range: 500 Hz and 2000 Hz are
    // equally far from 1000 Hz. On a tie the lower index wins.
    int nearestTo (double hz) const
    {
        int best = 0;

        for (int i = 1; i < n; ++i)
            if (std::abs (std::log (curve.getGrid().getFrequencies()[(size_t) i] / hz))
                < std::abs (std::log (curve.getGrid().getFrequencies()[(size_t) best] / hz)))
                best = i;

        return best;
    }

    LatheEngine engine;
    ResponseCurve curve;
};
} // namespace

TEST_F (ResponseCurveTest, GridRunsFrom15HzTo30kHzAtTheDisplayRate)
{
    const auto& grid = curve.getGrid();
    ASSERT_EQ (grid.size(), (size_t) n);
    EXPECT_DOUBLE_EQ (grid.getFrequencies().front(), 15.0);
    EXPECT_NEAR (grid.getFrequencies().back(), 30000.0, 1e-9);
    // The points turn clockwise, as z^-1 does. The last one stands at 0.15625 of a full turn, and
    // 30000 / 0.15625 gives a rate of 192000 Hz.
    EXPECT_NEAR (std::arg (grid.getPoints().back()), -2.0 * twoPi / 2.0 * 0.15625, 1e-12);
    EXPECT_NEAR (grid.getAngularFrequencies()[10], 2.0 * twoPi / 2.0 * grid.getFrequencies()[10], 1e-9);
    // The emphasis is normalised to 1 at 1 kHz, so referenceExcursion can be compared directly
    // near that frequency.
    EXPECT_NEAR (std::abs (curve.getEmphasis().response (1000.0 / ResponseCurve::displayRate)), 1.0, 1e-12);
}

TEST_F (ResponseCurveTest, PlainExcursionFollowsTheEmphasisAndVelocityScalesWithFrequency)
{
    engine.setPreprocessorsActive (false);
    const auto c = compute();
    const auto k = nearestTo (1000.0);

    // The grid has no point at exactly 1 kHz. The nearest lies about 2.4 % above it, hence the 3 %
    // allowed for the emphasis in the next check.
    EXPECT_NEAR (c.frequency (k), 1024.0, 10.0);
    EXPECT_NEAR (c.excursion (k), referenceExcursion, 0.03 * referenceExcursion);

    for (int i = 0; i < n; ++i)
    {
        ASSERT_DOUBLE_EQ (c.frequency (i), curve.getGrid().getFrequencies()[(size_t) i]);
        // Velocity is scaled to equal the excursion at 1 kHz: at 15 kHz it is 15 times the
        // excursion, at 100 Hz a tenth.
        ASSERT_NEAR (c.velocity (i) / c.excursion (i), c.frequency (i) / 1000.0, 1e-12) << i;
        ASSERT_TRUE (std::isfinite (c.excursion (i)));
    }

    ResponseCurve::Settings louder;
    louder.latheGain = 2.0;
    EXPECT_NEAR (compute (louder).excursion (k), 2.0 * c.excursion (k), 1e-18);
}

TEST_F (ResponseCurveTest, WidthCurvesByWidthAndPitchMode)
{
    engine.setPreprocessorsActive (false);

    struct Case
    {
        double restWidth, widthFactor;
        bool variablePitch;
        double expectedLargest, expectedSmallest; // at every frequency; 0 = not constant
    };

    // A width factor of 0 removes the swing, so the largest and smallest width coincide at every
    // frequency and show the resting width alone.
    const Case cases[] = {
        { 6.5e-5, 0.0, true, 6.5e-5, 6.5e-5 }, // no width: the rest width
        { 7.5e-5, 0.0, false, 7.5e-5, 7.5e-5 },
        { 7.62e-5, 0.0, true, 7.62e-5, 7.62e-5 },
        { 5.08e-5, 0.0, true, 5.5e-5, 5.5e-5 }, // imperial Normal raised to the narrowest groove
        { 5.08e-5, 0.0, false, 5.08e-5, 5.08e-5 }, // fixed pitch has no such limit
    };

    for (const auto& cs : cases)
    {
        const auto c = compute ({ cs.restWidth, 1.0, cs.widthFactor, cs.variablePitch });

        for (int i = 0; i < n; ++i)
        {
            ASSERT_NEAR (c.largest (i), cs.expectedLargest, 1e-15) << cs.restWidth << " at " << i;
            ASSERT_NEAR (c.smallest (i), cs.expectedSmallest, 1e-15) << cs.restWidth << " at " << i;
        }
    }

    // A large swing: variable pitch holds the smallest width and shifts the largest with it.
    const auto variable = compute ({ 6.5e-5, 20.0, 1.0, true });
    // With fixed pitch the width swings around 6.5e-5. If the half swing b were 3.25e-5, fixed
    // pitch would give 0 to 13e-5 and variable pitch 5.5e-5 to 18.5e-5: the same span of 4 x b,
    // moved up until the smallest width meets the limit.
    const auto fixed = compute ({ 6.5e-5, 20.0, 1.0, false });
    const auto top = n - 1;

    EXPECT_NEAR (variable.smallest (top), 5.5e-5, 1e-15);
    EXPECT_NEAR (variable.largest (top) - variable.smallest (top), fixed.largest (top) - fixed.smallest (top), 1e-15);
    EXPECT_GT (variable.largest (top), fixed.largest (top));
    // Fixed pitch does not clamp: a width of zero or less stays in the curve as computed.
    EXPECT_LE (fixed.smallest (top), 0.0);
}

TEST_F (ResponseCurveTest, PreprocessorsShapeExcursionAndWidthAsDesigned)
{
    struct Case
    {
        const char* name;
        bool active, excursion, elliptical, velocity;
    };

    // The first case enables each filter but leaves the preprocessors as a whole inactive, so the
    // filters' own switches must have no effect.
    const Case cases[] = {
        { "all off", false, true, true, true },
        { "active, none enabled", true, false, false, false },
        { "excursion high pass", true, true, false, false },
        { "elliptical high pass", true, false, true, false },
        { "velocity low pass", true, false, false, true },
        { "all on", true, true, true, true },
    };

    engine.setPreprocessorsActive (false);
    // The reference for the ratios below is taken with default settings, whose gain is 1, while
    // the preprocessors are off.
    const auto plain = compute();
    const ResponseCurve::Settings settings { 6.5e-5, 1.5, 0.8, false };

    for (const auto& cs : cases)
    {
        // Each case sets the main switch and the three filters anew, since the engine is shared
        // and would otherwise carry over the previous case's filters.
        engine.setPreprocessorsActive (cs.active);
        engine.setExcursionHighPass (cs.excursion, 60.0, ExcursionHighPass::Slope::dB24);
        engine.setEllipticalHighPass (cs.elliptical, 200.0, EllipticalHighPass::Slope::dB12);
        engine.setVelocityLowPass (cs.velocity, 8000.0, VelocityLowPass::Slope::dB12);

        const auto c = compute (settings);
        const auto on = [&] (bool enabled)
        { return cs.active && enabled; };

        for (int i = 0; i < n; ++i)
        {
            // The excursion carries the mid chain on top of the plain curve.
            const auto mid = c.excursion (i) / (1.5 * plain.excursion (i));
            // Half the width swing is |S| x A x W, A already carrying |M|.
            const auto swing = (c.largest (i) - c.smallest (i)) / 4.0;
            // Dividing the half swing by A and the width factor 0.8 leaves |S|. The side response
            // already contains the mid chain, so it is 1 when none of the three filters acts.
            const auto sideTimesMid = swing / (c.excursion (i) * 0.8);

            ASSERT_TRUE (std::isfinite (mid) && std::isfinite (sideTimesMid)) << cs.name << " at " << i;

            // The elliptical filter is absent from this condition because it acts on the side
            // signal alone and must leave the excursion untouched.
            if (! on (cs.excursion) && ! on (cs.velocity))
            {
                ASSERT_NEAR (mid, 1.0, 1e-9) << cs.name << " at " << i;
            }

            if (! on (cs.excursion) && ! on (cs.velocity) && ! on (cs.elliptical))
            {
                ASSERT_NEAR (sideTimesMid, 1.0, 1e-9) << cs.name << " at " << i;
            }
        }

        const auto low = nearestTo (20.0);
        const auto high = nearestTo (25000.0);
        const auto midBand = nearestTo (1000.0);

        // Comparing two booleans tests both directions: the level must fall below half when the
        // filter is on and must not when it is off. A 24 dB slope from 60 Hz is far below half at
        // 20 Hz.
        EXPECT_EQ (c.excursion (low) < 0.5 * 1.5 * plain.excursion (low), on (cs.excursion)) << cs.name;
        EXPECT_EQ (c.excursion (high) < 0.5 * 1.5 * plain.excursion (high), on (cs.velocity)) << cs.name;
        const auto lowSide = (c.largest (low) - c.smallest (low)) / (4.0 * c.excursion (low) * 0.8);
        // The excursion high pass lowers the side too, as |S| includes |M|, so either filter is
        // enough to bring it below half.
        EXPECT_EQ (lowSide < 0.5, on (cs.excursion) || on (cs.elliptical)) << cs.name;
        // 1 kHz lies well inside the band between the 60 Hz and 8 kHz corners, so the gain of 1.5
        // should remain within a small tolerance.
        EXPECT_NEAR (c.excursion (midBand), 1.5 * plain.excursion (midBand), 0.1 * plain.excursion (midBand)) << cs.name;
    }
}

TEST_F (ResponseCurveTest, SwingIsTheSideResponseTimesTheExcursionAsStated)
{
    engine.setPreprocessorsActive (true);
    engine.setExcursionHighPass (true, 40.0, ExcursionHighPass::Slope::dB12);
    engine.setEllipticalHighPass (true, 150.0, EllipticalHighPass::Slope::dB6);
    engine.setVelocityLowPass (true, 12000.0, VelocityLowPass::Slope::dB6);

    // The mid and side responses are fetched straight from the engine, so the curve is checked
    // against the formula and not against its own output.
    std::vector<std::complex<double>> mid, side;
    engine.getPreprocessorResponse (curve.getGrid(), mid, side);
    const auto c = compute ({ 6.5e-5, 1.0, 1.0, false });

    for (int i = 0; i < n; ++i)
    {
        const auto a = std::abs (curve.getEmphasis().responseAt (curve.getGrid().getPoints()[(size_t) i])) * std::abs (mid[(size_t) i]) * referenceExcursion;
        const auto b = std::abs (side[(size_t) i]) * a; // |S| includes |M|: M enters twice
        ASSERT_NEAR (c.excursion (i), a, 1e-18) << i;
        // 3.25e-5 is half the rest width of 6.5e-5. Gain and width factor are both 1 here and drop
        // out of the formula.
        ASSERT_NEAR (c.largest (i), 2.0 * (3.25e-5 + b), 1e-15) << i;
        ASSERT_NEAR (c.smallest (i), 2.0 * (3.25e-5 - b), 1e-15) << i;
    }
}

TEST_F (ResponseCurveTest, ComputingAllocatesNothing)
{
    engine.setPreprocessorsActive (true);
    engine.setExcursionHighPass (true, 40.0, ExcursionHighPass::Slope::dB18);
    std::array<double, ResponseCurve::numValues> values {};
    // This first call runs before the counter exists, so anything allocated once on first use is
    // not counted. The result array is on the stack and adds nothing.
    curve.compute (engine, {}, values.data());

    const AllocationCounter counter;
    curve.compute (engine, {}, values.data());
    EXPECT_EQ (counter.get(), 0);
}
