#include "EngineHarness.h"
#include "LatheRig.h"

#include <gtest/gtest.h>

namespace
{
/** The output's gain at a frequency for an input sine at -20 dBFS, in a decode mode. */
double decodedGain (double rate, CuttingLathe::DecodeMode mode, double frequencyHz)
{
    LatheRig rig (rate, false);
    rig.lathe->setDecodeMode (mode);
    const double seconds = std::max (0.5, 20.0 / frequencyHz);
    const auto output = rig.feed (rig.sine (frequencyHz, -20.0), seconds + 0.5);
    return sineAmplitude (channel (output, true), frequencyHz, rate, seconds) / 0.1;
}

/** The 10 Hz input high pass the lathe runs before the cut. */
double inputHighPassGain (double frequencyHz)
{
    return 1.0 / std::sqrt (1.0 + std::pow (10.0 / frequencyHz, 4.0));
}
} // namespace

// Played back by a perfect pickup, "Placement" hears the groove's displacement (-6 dB at
// 1 kHz) and "Velocity" its velocity (0 dB at 1 kHz).
TEST (CuttingLatheDecode, PlacementAndVelocityAtOneKilohertz)
{
    EXPECT_NEAR (decodedGain (192000.0, CuttingLathe::DecodeMode::placement, 1000.0), 0.501187, 0.0002);
    EXPECT_NEAR (decodedGain (192000.0, CuttingLathe::DecodeMode::velocity, 1000.0), 1.0, 0.0004);
}

// The displacement shows the cut emphasis: RIAA recording emphasis over an integrator.
TEST (CuttingLatheDecode, TheCutEmphasis)
{
    const struct
    {
        double frequencyHz, db;
    } cases[] = { { 20.0, 14.61 }, { 100.0, 6.91 }, { 1000.0, 0.0 }, { 10000.0, -6.27 } };

    for (const auto& c : cases)
    {
        const auto gain = decodedGain (192000.0, CuttingLathe::DecodeMode::placement, c.frequencyHz)
                          / 0.501187 / inputHighPassGain (c.frequencyHz);
        EXPECT_NEAR (toDecibels (gain), c.db, 0.01) << c.frequencyHz << " Hz";
    }
}

// "Normal" undoes the cut emphasis: the perfect pickup plays the programme back flat.
TEST (CuttingLatheDecode, NormalIsFlat)
{
    for (const double frequencyHz : { 20.0, 100.0, 1000.0, 10000.0, 20000.0 })
    {
        const auto gain = decodedGain (192000.0, CuttingLathe::DecodeMode::normal, frequencyHz) / inputHighPassGain (frequencyHz);
        EXPECT_NEAR (toDecibels (gain), 0.0, 0.01) << frequencyHz << " Hz";
    }
}
