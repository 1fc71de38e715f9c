#include "LatheRig.h"

#include <gtest/gtest.h>

namespace
{
constexpr double latheMeterRate = 96000.0;
} // namespace

// A 1 kHz sine at -6 dBFS is cut at a peak velocity of 7 cm/s: the meters read the cutter's
// view. At 48 kHz "Precise" the lathe runs at 192 kHz.
TEST (CuttingLatheMeters, OneKilohertzSine)
{
    const struct
    {
        double dbfs, velocity, current, vu, temperature;
    } cases[] = { { -6.0, 0.0700, 0.572, 1.0, 30.45 }, { 0.0, 0.13967, 1.136, 1.995, 55.45 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dbfs);
        LatheRig rig (192000.0, false);
        rig.feed (rig.sine (1000.0, c.dbfs), 5.0);
        auto& lathe = *rig.lathe;

        // The onset's transient is over; what the steady tone reaches:
        lathe.takePeakVelocity();
        rig.feed (rig.sine (1000.0, c.dbfs), 0.1);
        const auto peak = lathe.takePeakVelocity();
        EXPECT_NEAR (peak.left, c.velocity, 0.00005);
        EXPECT_NEAR (peak.right, c.velocity, 0.00005);
        EXPECT_EQ (lathe.takePeakVelocity().left, 0.0) << "a read starts a new peak";

        // The held RMS catches the crests of its own ripple, a thousandth above the RMS.
        EXPECT_NEAR (lathe.getHeldRmsVelocity().left * std::sqrt (2.0), c.velocity * 1.0015, c.velocity * 0.0005);
        EXPECT_NEAR (lathe.getDriveCurrents().left, c.current, 0.0005);
        EXPECT_NEAR (lathe.getVuLevels().right, c.vu, 0.001);
        EXPECT_NEAR (lathe.getTemperature(), c.temperature, 0.01);
    }
}

TEST (CuttingLatheMeters, CorrelationOfMonoAndAntiphase)
{
    for (const bool antiphase : { false, true })
    {
        LatheRig rig (latheMeterRate, false);
        rig.feed (rig.sine (440.0, -12.0, antiphase), 0.5);
        EXPECT_NEAR (InputMeters::correlationOf (rig.lathe->getCorrelation()), antiphase ? -1.0 : 1.0, 1e-9);
    }
}

// The peak meter reads a steady sine's peak; the width pair and the groove's width envelope
// tell mono from antiphase; stopping the host silences the output at once while the meters
// decay.
TEST (CuttingLatheMeters, PeakWidthAndStop)
{
    // The excursion of a 1 kHz sine at -6 dBFS: 7 cm/s.
    constexpr double excursion = 1.1140846016432676e-5;

    for (const bool antiphase : { false, true })
    {
        SCOPED_TRACE (antiphase ? "antiphase" : "mono");
        LatheRig rig (latheMeterRate, true);
        rig.feed (rig.sine (1000.0, -6.0, antiphase), 2.0);
        auto& lathe = *rig.lathe;

        const auto peak = lathe.getPeakLevels();
        EXPECT_NEAR (peak.left, 1.0, 0.001);
        EXPECT_NEAR (peak.right, 1.0, 0.001);

        // The follower of the smoothed magnitude sits between its mean and its peak.
        const auto width = lathe.getWidth();
        const double moving = antiphase ? width.right : width.left;
        EXPECT_GT (moving, 0.5 * 2.0 / M_PI);
        EXPECT_LT (moving, 0.5);
        EXPECT_EQ (antiphase ? width.left : width.right, 0.0);

        // Side excursion deepens the groove to keep the minimum width, and its troughs widen it
        // further: the widest groove is the rest half-width, or twice the excursion past the
        // minimum half-width.
        const double widest = antiphase ? -(55e-6 / 2.0 + 2.0 * excursion) : -65e-6 / 2.0;
        EXPECT_NEAR (lathe.getWidthEnvelope(), widest, antiphase ? 0.5e-6 : 1e-15);

        for (const auto& frame : rig.feed (rig.sine (1000.0, -6.0, antiphase), 0.1, false))
            ASSERT_EQ (frame, StereoFrame {});

        EXPECT_LT (lathe.getPeakLevels().left, peak.left) << "the meters decay while stopped";
    }
}

// Variable pitch looks half a revolution ahead (0.9 s at 33 1/3 RPM); fixed pitch does not.
TEST (CuttingLatheMeters, LookAheadFill)
{
    LatheRig variable (latheMeterRate, true);
    EXPECT_EQ (variable.lathe->getLookAheadFill(), 0.0);
    variable.feedSilence (0.45);
    EXPECT_NEAR (variable.lathe->getLookAheadFill(), 0.5, 0.001);
    variable.feedSilence (0.5);
    EXPECT_EQ (variable.lathe->getLookAheadFill(), 1.0);

    LatheRig fixed (latheMeterRate, false);
    EXPECT_EQ (fixed.lathe->getLookAheadFill(), 1.0);
}
