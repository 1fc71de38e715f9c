#include "LatheRig.h"

#include "dsp/lathe/GroovePlacement.h"

#include <gtest/gtest.h>

namespace
{
constexpr double geometryRate = 48000.0;
} // namespace

// A vertical excursion makes the groove deeper ahead of it, so that it is never narrower
// than the minimum width: 20 micrometres of side with 65 and 55 micrometre widths settles at
// a half-width of 47.5 micrometres, not at the 32.5 of the rest width.
TEST (GroovePlacement, VerticalExcursionDeepensTheGrooveToTheMinimumWidth)
{
    GroovePlacement placement;
    placement.reserve (geometryRate);
    placement.prepare (geometryRate, 33.333333333333336);
    const SideCutParameters normal;
    placement.startNewCut (normal);

    bool inMarker[32] {};
    double halfWidth[32], radius[32];

    for (int block = 0; block < (int) (2.0 * geometryRate) / 32; ++block)
    {
        StereoFrame excursion[32];
        std::fill (excursion, excursion + 32, StereoFrame { 20e-6, -20e-6 });
        placement.processVariable (excursion, inMarker, halfWidth, radius, 32, normal);
    }

    EXPECT_NEAR (halfWidth[31], -47.5e-6, 1e-12);
    EXPECT_NEAR (-2.0 * (20e-6 + halfWidth[31]), 55e-6, 1e-12);
}

// Silence moves the groove in by one rest width and one land a revolution.
TEST (CuttingLatheGeometry, SilenceInVariablePitchAdvancesByWidthAndLand)
{
    const struct
    {
        bool deep, freeRunning;
        double pitch;
    } cases[] = { { false, false, 77.5e-6 }, { false, true, 77.5e-6 }, { true, false, 100e-6 }, { true, true, 100e-6 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "deep " << c.deep << ", free-running " << c.freeRunning);
        LatheRig rig (geometryRate, true, c.freeRunning);

        if (c.deep)
            rig.setCut (LatheRig::deepMetric());

        rig.feedSilence (4.0);
        EXPECT_NEAR (rig.lathe->getCurrentPitch(), c.pitch, 1e-12);
    }
}

// Beyond half a millimetre the cutter leaves the lacquer: the wall is clipped, and the
// distortion estimate sees it.
TEST (CuttingLatheGeometry, LateralExcursionBeyondHalfAMillimetreIsClipped)
{
    // The cut emphasis lifts 20 Hz by 14.61 dB; the 10 Hz input high pass takes 0.26 dB.
    const double metresPerUnit = std::pow (10.0, 6.0 / 20.0) * 1.1140846016432676e-5 * std::pow (10.0, (14.61 - 0.26) / 20.0);
    double distortion[2];

    for (int i = 0; i < 2; ++i)
    {
        const double peakMetres = i == 0 ? 0.3e-3 : 0.6e-3;
        // The lathe's own estimate: with "Lathe: Input" no pickup adds its share.
        LatheRig rig (geometryRate, false);
        rig.lathe->setPickupType (PickupType::latheInput, 1234, geometryRate);
        rig.feed (rig.sine (20.0, 20.0 * std::log10 (peakMetres / metresPerUnit)), 3.0);
        distortion[i] = rig.lathe->getDistortion();
    }

    EXPECT_LT (distortion[0], 0.01);
    EXPECT_GT (distortion[1], 10.0 * distortion[0]);
}

TEST (CuttingLatheGeometry, AJumpOfFourThousandNinetySixSamplesSeeks)
{
    LatheRig rig (geometryRate, true);
    rig.feedSilence (4.0);
    ASSERT_NEAR (rig.lathe->getCurrentPitch(), 77.5e-6, 1e-12);

    // Without a placement model the look-back groove steps in by a thousandth of the 93.1 mm
    // band a revolution: a seek shows as that pitch.
    rig.position += 4095;
    rig.feedSilence (32 / geometryRate);
    EXPECT_NEAR (rig.lathe->getCurrentPitch(), 77.5e-6, 1e-12) << "a jump of 4095 samples plays on";

    rig.position += 4096;
    rig.feedSilence (32 / geometryRate);
    EXPECT_NEAR (rig.lathe->getCurrentPitch(), 93.1e-6, 1e-12) << "a jump of 4096 samples seeks";
}

// A free-running cut of silence on a 12" side: how long the band holds, and how much of it
// a 20-minute side takes.
TEST (CuttingLatheGeometry, FreeRunningSilenceEstimatesCapacityAndConsumption)
{
    const struct
    {
        bool deep, fixedPitch;
        double capacitySeconds;
    } cases[] = { { false, false, 2162.0 }, { true, false, 1676.0 }, { false, true, 1173.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "deep " << c.deep << ", fixed " << c.fixedPitch);
        LatheRig rig (geometryRate, ! c.fixedPitch, true);

        if (c.deep)
            rig.setCut (LatheRig::deepMetric());

        // Until the cut has moved, nothing tells how long it takes to reach the manual position.
        rig.lathe->setManualPosition (0.1);
        rig.lathe->startNewCut();
        EXPECT_EQ (rig.lathe->getCutProgress(), 0.0);

        rig.feedSilence (6.0);

        EXPECT_NEAR (rig.lathe->getCapacityTime(), c.capacitySeconds, 0.5);
        EXPECT_NEAR (rig.lathe->getConsumption(), 1200.0 / c.capacitySeconds, 0.0005);
        EXPECT_GE (rig.lathe->getRotation(), 0.0);
        EXPECT_LT (rig.lathe->getRotation(), 1.0);

        // The band from the outer radius in to 0.1 m takes its share of the capacity.
        const double seconds = rig.lathe->getCutProgress() / geometryRate;
        EXPECT_NEAR (seconds, c.capacitySeconds * (0.1463 - 0.1) / (0.1463 - 0.0532), 0.5);
    }

    LatheRig following (geometryRate, true);
    following.feedSilence (2.0);
    EXPECT_EQ (following.lathe->getCapacityTime(), 0.0) << "only a free-running cut estimates";
    EXPECT_EQ (following.lathe->getCutProgress(), 0.0);
}

// The captured groove of silence: as wide as the rest width, one land from the previous
// revolution in variable pitch, the fixed pitch less the width in fixed pitch.
TEST (CuttingLatheGeometry, CapturedSilenceHasTheRestWidthAndTheLand)
{
    const struct
    {
        bool variablePitch;
        double land;
    } cases[] = { { true, 12.5e-6 }, { false, 77.9e-6 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.variablePitch ? "variable pitch" : "fixed pitch");
        LatheRig rig (geometryRate, c.variablePitch);
        rig.feedSilence (4.0);

        const auto snapshot = rig.lathe->getGrooveBuffer().read();
        ASSERT_GT (snapshot->validCount, (uint64_t) (2.0 * geometryRate));
        snapshot->computeStatistics();
        const auto& extremes = snapshot->extremes;

        EXPECT_NEAR (extremes[GrooveExtremes::narrowestWidth].getBest().value, 65e-6, 1e-12);
        EXPECT_NEAR (extremes[GrooveExtremes::widestWidth].getBest().value, 65e-6, 1e-12);
        EXPECT_NEAR (extremes[GrooveExtremes::land].getBest().value, c.land, 1e-12);
    }
}

// Switching the capture off pauses the record: nothing new arrives.
TEST (CuttingLatheGeometry, CaptureFollowsItsSwitch)
{
    LatheRig rig (geometryRate, false);
    rig.feedSilence (0.5);
    const auto captured = rig.lathe->getGrooveBuffer().getValidCount();
    ASSERT_GT (captured, 0u);

    rig.lathe->setCaptureEnabled (false);
    rig.feedSilence (0.1);
    EXPECT_EQ (rig.lathe->getGrooveBuffer().getValidCount(), captured);

    rig.lathe->setCaptureEnabled (true);
    rig.feedSilence (0.1);
    EXPECT_GT (rig.lathe->getGrooveBuffer().getValidCount(), 0u);
}

// Leaving the host's position starts a cut from the lead-in; following it again seeks back to
// where the host was, onto the groove the side's placement lays out there.
TEST (CuttingLatheGeometry, SwitchingTheSyncRestartsOrSeeks)
{
    LatheRig rig (geometryRate, true);
    rig.feedSilence (2.0);
    ASSERT_EQ (rig.lathe->getLookAheadFill(), 1.0);

    rig.lathe->setFreeRunning (true);
    rig.feedSilence (32 / geometryRate);
    EXPECT_LT (rig.lathe->getLookAheadFill(), 0.001) << "a new cut from the lead-in";
    rig.feedSilence (4.0);
    EXPECT_GT (rig.lathe->getCapacityTime(), 0.0);

    rig.lathe->setFreeRunning (false);
    EXPECT_EQ (rig.lathe->getCapacityTime(), 0.0) << "only a free-running cut estimates";
    EXPECT_EQ (rig.lathe->getConsumption(), 0.0);
    EXPECT_EQ (rig.lathe->getCutProgress(), 0.0);
    rig.feedSilence (32 / geometryRate);
    EXPECT_NEAR (rig.lathe->getCurrentPitch(), 93.1e-6, 1e-12) << "the look-back groove of a side without a model";
}
