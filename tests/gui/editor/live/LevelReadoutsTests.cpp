/*
 * Checks how signal levels become readouts: conversion to decibels with a floor, a pair of held
 * peaks, and the overshoot LED with its tooltip. The LED cases carry the held peak in and out
 * through a variable, so each row can start from its own history.
 */
#include "gui/editor/live/LevelReadouts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace LevelReadouts;

namespace
{
double gainOf (double db)
{
    // Inverse of the decibel conversion, since overshootLed takes linear gains: -6 dB becomes
    // about 0.501.
    return std::pow (10.0, db / 20.0);
}
} // namespace

TEST (LevelReadouts, LevelsInDbStopAtTheFloor)
{
    EXPECT_NEAR (levelDb (1.0), 0.0, 1e-12);
    EXPECT_NEAR (levelDb (0.5), -6.0206, 1e-4);
    EXPECT_NEAR (levelDb (0.0), silentLevelDb, 1e-9);
    // Negative and NaN inputs have no usable logarithm, so they must land on the floor like zero
    // does.
    EXPECT_NEAR (levelDb (-1.0), silentLevelDb, 1e-9);
    EXPECT_NEAR (levelDb (std::numeric_limits<double>::quiet_NaN()), silentLevelDb, 1e-9);
}

TEST (LevelReadouts, HeldPairsRiseUntilTheRestart)
{
    HeldPair held;
    held.update (-20.0, -30.0, false);
    // Each channel holds its own maximum: left keeps -20 over -25 while right rises from -30 to
    // -10.
    held.update (-25.0, -10.0, false);
    EXPECT_EQ (held.left, -20.0);
    EXPECT_EQ (held.right, -10.0);
    EXPECT_EQ (held.louder(), -10.0);

    // With the restart flag the new levels replace the held ones even though they are lower.
    held.update (-40.0, -35.0, true);
    EXPECT_EQ (held.left, -40.0);
    EXPECT_EQ (held.right, -35.0);
}

// The tooltip said "-1.0 - held", a negative reduction whenever the LED was lit; it gives how
// far the held peak stands above -1 dB.
TEST (LevelReadouts, OvershootLedLightsAboveMinusOneDbAndHoldsThePeak)
{
    struct Case
    {
        double leftDb, rightDb, heldBefore;
        float brightness;
        int colour;
        const char* tooltip;
        double heldAfter;
    };

    // The held peak decides the result, not the current level alone. In the third row -0.5 dB
    // arrives with 1.5 held, so the advice stays 1.5 + 1 = 2.5 dB. In the fourth both channels are
    // back at -6 but the held 0.0 keeps the LED lit, now with colour 3.
    const Case cases[] = {
        { -6.0, -12.0, silentLevelDb, 0.0f, 1, "", -6.0 },
        { -12.0, 1.5, silentLevelDb, 1.0f, 1, "Reduce plugin input signal level by 2.5 dB to prevent plugin output overshoots", 1.5 },
        { -0.5, -3.0, 1.5, 1.0f, 1, "Reduce plugin input signal level by 2.5 dB to prevent plugin output overshoots", 1.5 },
        { -6.0, -6.0, 0.0, 1.0f, 3, "Reduce plugin input signal level by 1.0 dB to prevent plugin output overshoots", 0.0 },
        { -1.05, -1.2, silentLevelDb, 0.0f, 1, "", -1.05 }, // just below the threshold
        { -80.0, -90.0, silentLevelDb, 0.0f, 1, "", silentLevelDb },
    };

    for (const auto& c : cases)
    {
        // A copy, because the call updates it in place and the table is const.
        auto held = c.heldBefore;
        const auto led = overshootLed (gainOf (c.leftDb), gainOf (c.rightDb), held);
        SCOPED_TRACE (testing::Message() << c.leftDb << " / " << c.rightDb << " held " << c.heldBefore);
        EXPECT_EQ (led.brightness, c.brightness);
        EXPECT_EQ (led.colourIndex, c.colour);
        EXPECT_EQ (led.tooltip, c.tooltip);
        EXPECT_NEAR (held, c.heldAfter, 1e-9);
    }
}
