#include "LatheRig.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 96000.0;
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
        LatheRig rig (rate, false);
        rig.feed (rig.sine (440.0, -12.0, antiphase), 0.5);
        EXPECT_NEAR (InputMeters::correlationOf (rig.lathe->getCorrelation()), antiphase ? -1.0 : 1.0, 1e-9);
    }
}
