/*
 * Checks the smoothing of one value that moves towards a target frame by frame. Each advance
 * covers a fraction of the remaining distance that depends on q and on the time passed in, held to
 * a largest step and ending in a snap once the target is near. The tests put the value at a known
 * start, advance it and compare it with worked numbers. isMoving is more than a query, because it
 * also clears the mark a jump leaves, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include "gui/inspection/microscope/AnimatedValue.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double pi = 3.14159265358979323846;

// In order: largest step, snap threshold, q, and whether the value is an angle that wraps. The
// first two are so extreme that only q shapes the steps in these tests.
constexpr AnimatedValue::Parameters unlimited { 1e9, 1e-9, 0.9, false };

/** Puts the value at `from`, heading for `to`, with no jump pending. */
void startAt (AnimatedValue& value, double from, double to)
{
    value.setTarget (from);
    value.jumpToTarget();
    // Called only for its effect: it uses up the jump just made, so that a later true means the
    // value really has some way to go.
    value.isMoving();
    value.setTarget (to);
}
} // namespace

TEST (AnimatedValue, OneStepAtFullTimeCoversTheFractionQToTheTwentieth)
{
    struct Case
    {
        double q, covered;
    };

    // These are q to the power 20, rounded to four places, hence the tolerance of 5e-5. For 0.9
    // the second step reaches 0.1216 + 0.8784 x 0.1216 = 0.2284.
    const Case cases[] = { { 0.9, 0.1216 }, { 0.91, 0.1516 }, { 0.88, 0.0776 }, { 0.89, 0.0972 } };

    for (const auto& c : cases)
    {
        AnimatedValue value ({ 1e9, 1e-9, c.q, false });
        startAt (value, 0.0, 1.0);
        value.advance (1.0);
        EXPECT_NEAR (value.getCurrentValue(), c.covered, 5e-5) << "q " << c.q;

        // The next step covers the same fraction of what is left.
        value.advance (1.0);
        EXPECT_NEAR (value.getCurrentValue(), c.covered + (1.0 - c.covered) * c.covered, 1e-4) << "q " << c.q;
    }
}

// The fraction is q to the power 20 t, with t held between 0 and 1, so early frames move fastest:
// at 0.5 a step covers 0.9^10 = 0.349, against 0.122 from 1 on. NaN counts as 1, which keeps it
// out of the value.
TEST (AnimatedValue, TimeIsClampedToTheFirstSecond)
{
    struct Case
    {
        double t, covered;
    };

    // At t = 0 a step covers the whole distance, from t = 1 on the fraction 0.9^20.
    const Case cases[] = {
        { 0.0, 1.0 },
        { -3.0, 1.0 },
        { 0.5, std::pow (0.9, 10.0) },
        { 1.0, std::pow (0.9, 20.0) },
        { 40.0, std::pow (0.9, 20.0) },
        { std::numeric_limits<double>::infinity(), std::pow (0.9, 20.0) },
        { std::numeric_limits<double>::quiet_NaN(), std::pow (0.9, 20.0) },
    };

    for (const auto& c : cases)
    {
        AnimatedValue value (unlimited);
        startAt (value, 0.0, 1.0);
        value.advance (c.t);
        EXPECT_NEAR (value.getCurrentValue(), c.covered, 1e-9) << "t " << c.t;
    }
}

TEST (AnimatedValue, StepLimitAndSnapThreshold)
{
    // The limit holds in both directions.
    AnimatedValue up ({ 0.07, 1e-5, 0.89, false });
    startAt (up, 0.0, 100.0);
    up.advance (1.0);
    EXPECT_DOUBLE_EQ (up.getCurrentValue(), 0.07);

    AnimatedValue down ({ 0.07, 1e-5, 0.89, false });
    startAt (down, 0.0, -100.0);
    down.advance (1.0);
    EXPECT_DOUBLE_EQ (down.getCurrentValue(), -0.07);

    // At or within the threshold the value snaps; beyond it, it only steps.
    struct Case
    {
        double distance;
        bool snaps;
    };

    // The threshold itself still snaps. From 1.5e-5 a step covers about 0.18e-5 and leaves
    // 1.32e-5, which is still too far, so the value goes on moving. A snap isn't reported as a
    // jump.
    for (const auto& c : { Case { 1e-5, true }, Case { 0.5e-5, true }, Case { 1.5e-5, false } })
    {
        AnimatedValue value ({ 0.2, 1e-5, 0.9, false });
        startAt (value, 0.0, c.distance);
        value.advance (1.0);
        EXPECT_EQ (value.getCurrentValue() == value.getTarget(), c.snaps) << c.distance;
        EXPECT_EQ (value.isMoving(), ! c.snaps) << c.distance;
    }
}

TEST (AnimatedValue, AnglesTakeTheShorterArc)
{
    struct Case
    {
        double from, to;
        double direction; // sign of the first step
    };

    const Case cases[] = {
        { 3.0, -3.0, +1.0 }, // across +pi
        { -3.0, 3.0, -1.0 }, // across -pi
        { 0.5, 2.5, +1.0 }, // plainly up
        { 0.2, 2.0 * pi + 0.1, -1.0 } // a whole turn further is 0.1 back
    };

    for (const auto& c : cases)
    {
        AnimatedValue value ({ 120.0, 1e-8, 0.88, true });
        startAt (value, c.from, c.to);
        value.advance (1.0);
        EXPECT_GT ((value.getCurrentValue() - c.from) * c.direction, 0.0) << c.from << " to " << c.to;
        // One step covers 0.88^20 = 0.0776 of the arc, so even the longest one here, 2 rad, gives
        // only about 0.16.
        EXPECT_LT (std::abs (value.getCurrentValue() - c.from), 0.5) << c.from << " to " << c.to;
    }

    // The same angle a turn apart is already there.
    AnimatedValue still ({ 120.0, 1e-8, 0.88, true });
    // Across pi the two angles are 2e-9 apart, within the threshold of 1e-8, so no advance is
    // needed.
    startAt (still, pi - 1e-9, -pi + 1e-9);
    EXPECT_FALSE (still.isMoving());

    // Without wrapping the long way is taken.
    AnimatedValue plain (unlimited);
    startAt (plain, 3.0, -3.0);
    plain.advance (1.0);
    EXPECT_LT (plain.getCurrentValue(), 3.0);
}

TEST (AnimatedValue, JumpsAreReportedOnceByIsMoving)
{
    AnimatedValue value (unlimited);
    startAt (value, 0.0, 5.0);
    EXPECT_TRUE (value.isMoving());

    // The second argument makes the value jump, whatever the time says.
    value.advance (0.3, true);
    EXPECT_DOUBLE_EQ (value.getCurrentValue(), 5.0);
    // Current value and target are already equal here. Reporting true once more lets a caller that
    // draws only while something moves show the new place.
    EXPECT_TRUE (value.isMoving()) << "the jump shows";
    EXPECT_FALSE (value.isMoving()) << "and is cleared by asking";

    value.setTarget (6.0);
    value.jumpToTarget();
    EXPECT_DOUBLE_EQ (value.getCurrentValue(), 6.0);
    EXPECT_TRUE (value.isMoving());
    EXPECT_FALSE (value.isMoving());
}

TEST (AnimatedValue, NonFiniteTargetsAndUserValuesAreIgnored)
{
    AnimatedValue value (unlimited);
    startAt (value, 0.0, 2.0);
    // The user value is stored beside the target and doesn't steer the movement.
    value.setUserValue (1.5);

    for (const auto bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() })
    {
        value.setTarget (bad);
        value.setUserValue (bad);
        EXPECT_EQ (value.getTarget(), 2.0);
        EXPECT_EQ (value.getUserValue(), 1.5);
    }

    // The value still heads for 2.0, and this step takes it to about 0.24. A NaN let in as target
    // would have spread to the current value here.
    value.advance (1.0);
    EXPECT_TRUE (std::isfinite (value.getCurrentValue()));
    EXPECT_GT (value.getCurrentValue(), 0.0);
}
