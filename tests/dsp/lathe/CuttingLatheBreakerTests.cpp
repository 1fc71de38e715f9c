#include "LatheRig.h"

#include <gtest/gtest.h>

namespace
{
constexpr double breakerRate = 96000.0;

/** Seconds of a 1 kHz tone until the breaker trips, or -1 within the limit. */
double secondsToTrip (LatheRig& rig, double dbfs, double limitSeconds)
{
    const auto tone = rig.sine (1000.0, dbfs);

    while (rig.position < limitSeconds * breakerRate)
    {
        rig.feed (tone, 32 / breakerRate);

        if (rig.lathe->isBreakerTripped())
            return (double) rig.position / breakerRate;
    }

    return -1.0;
}
} // namespace

// The held RMS velocity of a 1 kHz tone draws 1.5 A from about +1.50 dBFS on; an overload
// trips the breaker once its smoother has settled, and a hot head trips it at 200 degrees.
TEST (CuttingLatheBreaker, TripsOnOverloadAfterThreeSecondsAndOnTemperature)
{
    const struct
    {
        double dbfs, seconds; // -1: never within ten seconds
    } cases[] = { { +1.0, -1.0 }, { +2.0, 3.0 }, { +12.0, 0.15 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dbfs);
        LatheRig rig (breakerRate, false);
        rig.lathe->setBreakerMode (CutterDrive::BreakerMode::indication);
        const auto seconds = secondsToTrip (rig, c.dbfs, 10.0);

        if (c.seconds < 0.0)
            EXPECT_EQ (seconds, -1.0);
        else
            EXPECT_NEAR (seconds, c.seconds, 0.01);
    }
}

TEST (CuttingLatheBreaker, IndicationLeavesTheSoundAlone)
{
    std::vector<StereoFrame> outputs[2];

    for (int indication = 0; indication < 2; ++indication)
    {
        // Without its noise the pickup plays the same groove the same way in both lathes.
        LatheRig rig (breakerRate, false);
        rig.lathe->getPickup().setNoise (false, 1.0);
        rig.lathe->setBreakerMode (indication == 1 ? CutterDrive::BreakerMode::indication : CutterDrive::BreakerMode::off);
        outputs[indication] = rig.feed (rig.sine (1000.0, +12.0), 0.5);
        EXPECT_EQ (rig.lathe->isBreakerTripped(), indication == 1);
    }

    EXPECT_TRUE (outputs[0] == outputs[1]);
}

TEST (CuttingLatheBreaker, ActionSilencesFromTheNextFrameUntilReset)
{
    LatheRig rig (breakerRate, false);
    rig.lathe->setBreakerMode (CutterDrive::BreakerMode::action);
    const auto tone = rig.sine (1000.0, +12.0);
    std::vector<StereoFrame> output;

    while (! rig.lathe->isBreakerTripped())
    {
        const auto block = rig.feed (tone, 32 / breakerRate);
        output.insert (output.end(), block.begin(), block.end());
        ASSERT_LT (rig.position, breakerRate);
    }

    // The block that tripped ends in silence that starts inside it, after sound.
    const auto tripBlock = output.size() - 32;
    size_t lastSound = 0;

    for (size_t i = 0; i < output.size(); ++i)
        if (output[i] != StereoFrame {})
            lastSound = i;

    EXPECT_GE (lastSound + 1, tripBlock) << "sound up to the trip";
    EXPECT_LT (lastSound, output.size() - 1) << "silence from the frame after the trip";

    for (const auto& frame : rig.feed (tone, 2.0))
        ASSERT_EQ (frame, StereoFrame {});

    EXPECT_LT (std::abs (rig.lathe->getDriveCurrents().left), 1e-3) << "the head draws no current";

    rig.lathe->resetBreaker();
    EXPECT_EQ (rig.lathe->getTemperature(), 25.0);
    EXPECT_FALSE (rig.lathe->isBreakerTripped());

    const auto after = rig.feed (rig.sine (1000.0, -6.0), 0.1);
    EXPECT_NE (after.back(), StereoFrame {}) << "the cut runs again";
}
