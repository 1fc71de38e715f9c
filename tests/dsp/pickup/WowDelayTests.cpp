#include "dsp/pickup/WowDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

TEST (WowDelay, PlainReadIsExactlyTheBaseDelayOld)
{
    struct Case
    {
        double rate;
        int baseDelay;
    };

    for (const auto& c : { Case { 88200.0, 62 }, Case { 96000.0, 67 }, Case { 192000.0, 134 }, Case { 384000.0, 269 } })
    {
        WowDelay wow;
        wow.rebuild (c.rate, 100.0 / 3.0);
        wow.reset();
        ASSERT_EQ (wow.getBaseDelay(), c.baseDelay);

        for (int n = 0; n < 1000; ++n)
        {
            const auto out = wow.process ({ (double) n, -(double) n });
            ASSERT_EQ (out.left, n >= c.baseDelay ? n - c.baseDelay : 0.0) << c.rate;
            ASSERT_EQ (out.right, -out.left);
        }
    }
}

TEST (WowDelay, TheSwingRepeatsOncePerRevolution)
{
    constexpr double rate = 88200.0;

    for (const double rpm : { 100.0 / 3.0, 45.0, 50.0 / 3.0 })
    {
        WowDelay wow;
        wow.reserve (rate);
        wow.rebuild (rate, rpm);
        const double tablePeriod = wow.getTableLength() * 1000.0 / rate;
        EXPECT_NEAR (tablePeriod, 60.0 / rpm, 1000.0 / rate) << rpm;

        // Eight whole harmonics of the rotation: the table's last entry leads into its first.
        const double first = wow.getTableEntry (0);
        const double next = wow.getTableEntry (1);
        const double last = wow.getTableEntry (wow.getTableLength() - 1);
        EXPECT_LT (std::abs (first - last), 3.0 * std::abs (next - first) + 0.05) << rpm;
    }

    WowDelay fast;
    fast.rebuild (rate, 45.0);
    EXPECT_NEAR (fast.getTableLength() * 1000.0 / rate, 1.33, 0.01);
}

TEST (WowDelay, ModulatedReadFollowsTheSmoothedSwing)
{
    constexpr double rate = 88200.0;
    WowDelay wow;
    wow.rebuild (rate, 45.0);
    wow.reset();

    double swing = 0.0;
    for (int j = 0; j < wow.getTableLength(); ++j)
        swing = std::max (swing, std::abs (wow.getTableEntry (j)));

    ASSERT_GT (swing, 5.0);
    ASSERT_LT (swing, wow.getBaseDelay() - 2.0);

    // A ramp read by a cubic comes back exactly at the fractional delay, so the ramp shows the
    // delay frame by frame.
    constexpr double slope = 1.0e-6;
    double lowest = 1.0e9, highest = -1.0e9;

    for (int n = 0; n < (int) (rate * 1.4); ++n)
    {
        const auto out = wow.processModulated ({ n * slope, 0.0 });

        if (n > 2 * wow.getBaseDelay() + 10)
        {
            const double delay = (n * slope - out.left) / slope;
            lowest = std::min (lowest, delay);
            highest = std::max (highest, delay);
        }
    }

    EXPECT_GT (lowest, wow.getBaseDelay() - swing - 0.5);
    EXPECT_LT (highest, wow.getBaseDelay() + swing + 0.5);
    EXPECT_GT (highest - lowest, swing);
}

TEST (WowDelay, QuantisesTowardsTheLastValue)
{
    WowDelay wow;
    wow.reset();

    // Values above the last one floor, the others ceil: the walls move in whole 0.1 nm steps
    // and never step past where they are going.
    struct Case
    {
        double in, out;
    };

    for (const auto& c : { Case { 3.7e-10, 3.0e-10 }, Case { 5.2e-10, 5.0e-10 }, Case { 4.6e-10, 5.0e-10 }, Case { -2.4e-10, -2.0e-10 }, Case { -2.9e-10, -2.0e-10 } })
    {
        const auto q = wow.quantise ({ c.in, -c.in });
        EXPECT_NEAR (q.left, c.out, 1.0e-22) << c.in;
        EXPECT_NEAR (std::remainder (q.right, WowDelay::quantisationStep), 0.0, 1.0e-22);
    }
}
