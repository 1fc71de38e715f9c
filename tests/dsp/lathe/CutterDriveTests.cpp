#include "dsp/lathe/CutterDrive.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double driveRate = 48000.0;

/** Frames until the breaker trips, or -1 within the limit. */
int framesToTrip (CutterDrive& drive, StereoFrame velocity, StereoFrame heldRms, int limit)
{
    for (int i = 0; i < limit; ++i)
        if (drive.update (velocity, heldRms))
            return i;

    return -1;
}
} // namespace

TEST (CutterDrive, CurrentRisesWithVelocityAndHoldsItsPeak)
{
    EXPECT_EQ (cutterCurrent (0.0), 0.0);
    EXPECT_NEAR (cutterCurrent (0.07), (0.082 * 7.0 - 5.863e-5 * 49.0) * M_PI / 2.0, 1e-12);
    EXPECT_EQ (cutterCurrent (-0.07), cutterCurrent (0.07));
    EXPECT_NEAR (cutterCurrent (6.99), 45.04, 0.005);

    // Past the fitted curve's peak it would fall to 0 A at 14 m/s and hide the overload.
    EXPECT_NEAR (cutterCurrent (13.99), 45.04, 0.005);
    EXPECT_NEAR (cutterCurrent (100.0), 45.04, 0.005);

    double previous = 0.0;
    for (double v = 0.0; v < 20.0; v += 0.01)
    {
        ASSERT_GE (cutterCurrent (v), previous) << v;
        previous = cutterCurrent (v);
    }
}

TEST (CutterDrive, HeadSettlesWhereHeatingMatchesCooling)
{
    CutterDrive drive;
    drive.prepare (driveRate);
    const StereoFrame velocity { 0.1, 0.1 };
    const double current = cutterCurrent (0.1);
    const double target = 0.5 * 2.0 * current * current * 125.0;

    for (int i = 0; i < (int) (8.0 * driveRate); ++i)
        drive.update (velocity, {});

    drive.publish();
    EXPECT_NEAR (drive.getTemperature(), (62.5 + target / 2.0) / 3.0, 1e-6);
    EXPECT_FALSE (drive.isTripped()) << "the breaker is off";

    // Without current it relaxes towards the ambient 25 degrees with a time constant of 0.4 s.
    for (int i = 0; i < (int) (0.4 * driveRate); ++i)
        drive.update ({}, {});

    drive.publish();
    EXPECT_NEAR (drive.getTemperature() - 25.0, ((62.5 + target / 2.0) / 3.0 - 25.0) / M_E, 0.01);
}

TEST (CutterDrive, BreakerTripsThreeSecondsIntoAnOverload)
{
    // A held RMS velocity whose current exceeds 1.5 A.
    const double overloaded = 0.12, safe = 0.11;
    ASSERT_GT (cutterCurrent (overloaded), 1.5);
    ASSERT_LT (cutterCurrent (safe), 1.5);

    for (const auto mode : { CutterDrive::BreakerMode::indication, CutterDrive::BreakerMode::action })
    {
        CutterDrive drive;
        drive.prepare (driveRate);
        drive.setBreakerMode (mode);

        EXPECT_EQ (framesToTrip (drive, {}, { safe, safe }, (int) (10.0 * driveRate)), -1);
        const auto frames = framesToTrip (drive, {}, { 0.0, overloaded }, (int) (10.0 * driveRate));
        EXPECT_NEAR (frames / driveRate, 3.0, 0.01);
        EXPECT_EQ (drive.stopsTheCut(), mode == CutterDrive::BreakerMode::action);

        // It stays tripped until the reset command, which also cools the head.
        EXPECT_TRUE (drive.update ({}, {}));
        drive.resetBreaker();
        EXPECT_FALSE (drive.isTripped());
        EXPECT_EQ (drive.getTemperature(), 25.0);
        EXPECT_FALSE (drive.stopsTheCut());
    }
}

TEST (CutterDrive, OverheatingTripsAnEnabledBreakerOnly)
{
    const StereoFrame hot { 2.0, 2.0 };

    CutterDrive off;
    off.prepare (driveRate);
    EXPECT_EQ (framesToTrip (off, hot, hot, (int) (5.0 * driveRate)), -1);
    off.publish();
    EXPECT_GT (off.getTemperature(), 200.0);

    CutterDrive enabled;
    enabled.prepare (driveRate);
    enabled.setBreakerMode (CutterDrive::BreakerMode::indication);
    const auto frames = framesToTrip (enabled, hot, {}, (int) (5.0 * driveRate));
    ASSERT_GT (frames, 0);
    enabled.publish();
    EXPECT_GT (enabled.getTemperature(), 200.0);

    // "Off" keeps a trip but lifts the muting of "Action".
    enabled.setBreakerMode (CutterDrive::BreakerMode::action);
    EXPECT_TRUE (enabled.stopsTheCut());
    enabled.setBreakerMode (CutterDrive::BreakerMode::off);
    EXPECT_FALSE (enabled.stopsTheCut());
    enabled.publish();
    EXPECT_TRUE (enabled.isTripped());
}
