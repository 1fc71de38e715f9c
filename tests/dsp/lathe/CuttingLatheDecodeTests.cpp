#include "EngineHarness.h"
#include "LatheRig.h"

#include <gtest/gtest.h>

namespace
{
/** The output's gain at a frequency for an input sine at -20 dBFS, in a decode mode. The
    pickup plays without its noise, so every mode hears exactly the same stylus motion. */
double decodedGain (double rate, CuttingLathe::DecodeMode mode, double frequencyHz)
{
    LatheRig rig (rate, false);
    rig.lathe->getPickup().setNoise (false, 1.0);
    rig.lathe->setDecodeMode (mode);
    const double seconds = std::max (0.5, 20.0 / frequencyHz);
    const auto output = rig.feed (rig.sine (frequencyHz, -20.0), seconds + 0.5);
    return sineAmplitude (channel (output, true), frequencyHz, rate, seconds) / 0.1;
}
} // namespace

// "Placement" hears the groove's displacement (-6 dB at 1 kHz) and "Velocity" its velocity
// (0 dB at 1 kHz), both through the same pickup.
TEST (CuttingLatheDecode, PlacementAndVelocityAtOneKilohertz)
{
    const double velocity = decodedGain (192000.0, CuttingLathe::DecodeMode::velocity, 1000.0);
    EXPECT_NEAR (decodedGain (192000.0, CuttingLathe::DecodeMode::placement, 1000.0) / velocity, 0.501187, 0.0002);
    EXPECT_NEAR (decodedGain (192000.0, CuttingLathe::DecodeMode::normal, 1000.0) / velocity, 1.0, 0.0004);
}

// The displacement shows the cut emphasis (RIAA recording emphasis over an integrator), and
// "Normal" takes exactly that away: the two decodes of one stylus motion differ by it.
TEST (CuttingLatheDecode, NormalUndoesTheCutEmphasis)
{
    const struct
    {
        double frequencyHz, db;
    } cases[] = { { 20.0, 14.61 }, { 100.0, 6.91 }, { 1000.0, 0.0 }, { 10000.0, -6.27 } };

    for (const auto& c : cases)
    {
        const auto emphasis = decodedGain (192000.0, CuttingLathe::DecodeMode::placement, c.frequencyHz)
                              / decodedGain (192000.0, CuttingLathe::DecodeMode::normal, c.frequencyHz) / 0.501187;
        EXPECT_NEAR (toDecibels (emphasis), c.db, 0.01) << c.frequencyHz << " Hz";
    }
}
