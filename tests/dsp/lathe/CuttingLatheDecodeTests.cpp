#include "EngineHarness.h"
#include "LatheRig.h"

#include "dsp/filters/RiaaDesign.h"

#include <gtest/gtest.h>

namespace
{
/** The output's gain at a frequency for an input sine at -20 dBFS, in a decode mode, left and
    right. The pickup plays without its noise, so every mode hears exactly the same stylus
    motion. */
StereoFrame decodedGain (double rate, CuttingLathe::DecodeMode mode, double frequencyHz, PickupType type = PickupType::club)
{
    LatheRig rig (rate, false);
    rig.lathe->setPickupType (type, 1234, rate);
    rig.lathe->getPickup().setNoise (false, 1.0);
    rig.lathe->setDecodeMode (mode);
    const double seconds = std::max (0.5, 20.0 / frequencyHz);
    const auto output = rig.feed (rig.sine (frequencyHz, -20.0), seconds + 0.5);
    return { sineAmplitude (channel (output, true), frequencyHz, rate, seconds) / 0.1,
             sineAmplitude (channel (output, false), frequencyHz, rate, seconds) / 0.1 };
}

/** The peak cut velocity of a steady sine at -20 dBFS. */
double cutVelocity (double rate, double frequencyHz)
{
    LatheRig rig (rate, false);
    rig.feed (rig.sine (frequencyHz, -20.0), std::max (0.5, 20.0 / frequencyHz));
    rig.lathe->takePeakVelocity();
    rig.feed (rig.sine (frequencyHz, -20.0), std::max (0.1, 2.0 / frequencyHz));
    return rig.lathe->takePeakVelocity().left;
}

struct EmphasisCase
{
    double frequencyHz, db;
};

// The RIAA recording emphasis over an integrator from velocity to displacement, 0 dB at 1 kHz.
const EmphasisCase cutEmphasis[] = { { 20.0, 14.61 }, { 100.0, 6.91 }, { 1000.0, 0.0 }, { 10000.0, -6.27 } };
} // namespace

// "Placement" hears the groove's displacement (-6 dB at 1 kHz), "Velocity" its velocity and
// "Normal" the playback curve (both 0 dB at 1 kHz), all through the same pickup.
TEST (CuttingLatheDecode, PlacementAndVelocityAtOneKilohertz)
{
    const double velocity = decodedGain (192000.0, CuttingLathe::DecodeMode::velocity, 1000.0).left;
    EXPECT_NEAR (decodedGain (192000.0, CuttingLathe::DecodeMode::placement, 1000.0).left / velocity, 0.501187, 0.0002);
    EXPECT_NEAR (decodedGain (192000.0, CuttingLathe::DecodeMode::normal, 1000.0).left / velocity, 1.0, 0.0004);
}

// Where 30 kHz lies at or past half the lathe rate ("Eco" under 44.1 kHz hosts) the velocity
// decode is the plain frame difference, still 0 dB at 1 kHz.
TEST (CuttingLatheDecode, VelocityIsAPlainDifferenceWhereItsBandEdgePassesHalfTheRate)
{
    constexpr double rate = 44100.0;
    const auto difference = [] (double frequencyHz)
    { return std::sin (M_PI * frequencyHz / rate) / std::sin (M_PI * 1000.0 / rate); };

    for (const double frequencyHz : { 1000.0, 5000.0, 12000.0 })
    {
        const double displacement = decodedGain (rate, CuttingLathe::DecodeMode::placement, frequencyHz).left / 0.501187;
        const double velocity = decodedGain (rate, CuttingLathe::DecodeMode::velocity, frequencyHz).left;
        EXPECT_NEAR (velocity / displacement, difference (frequencyHz), 0.002) << frequencyHz << " Hz";
    }
}

// The groove's displacement shows the cut emphasis; the cut velocity is its derivative, so
// velocity over frequency measures it without a pickup in the way.
TEST (CuttingLatheDecode, TheCutEmphasis)
{
    constexpr double rate = 192000.0;
    const double reference = cutVelocity (rate, 1000.0);

    for (const auto& c : cutEmphasis)
    {
        // The 10 Hz input high pass and the frame difference that measures the velocity.
        const double highPass = 1.0 / std::sqrt (1.0 + std::pow (10.0 / c.frequencyHz, 4.0));
        const double difference = std::sin (M_PI * c.frequencyHz / rate) / (M_PI * c.frequencyHz / rate)
                                  / (std::sin (M_PI * 1000.0 / rate) / (M_PI * 1000.0 / rate));
        const double emphasis = cutVelocity (rate, c.frequencyHz) / reference * 1000.0 / c.frequencyHz / highPass / difference;
        EXPECT_NEAR (toDecibels (emphasis), c.db, 0.01) << c.frequencyHz << " Hz";
    }
}

// "Normal" undoes the cut emphasis with each pickup's own drawn components: within half a
// decibel of it, the two channels slightly apart.
TEST (CuttingLatheDecode, NormalUndoesTheCutEmphasisWithinEachPickupsTolerance)
{
    constexpr double rate = 96000.0;

    for (const auto type : { PickupType::hifi, PickupType::club, PickupType::midfi })
    {
        for (const auto& c : cutEmphasis)
        {
            const auto placement = decodedGain (rate, CuttingLathe::DecodeMode::placement, c.frequencyHz, type);
            const auto normal = decodedGain (rate, CuttingLathe::DecodeMode::normal, c.frequencyHz, type);

            // The displacement, with the emphasis taken away exactly, against what "Normal" made of it.
            const double left = normal.left / (placement.left / 0.501187) * std::pow (10.0, c.db / 20.0);
            const double right = normal.right / (placement.right / 0.501187) * std::pow (10.0, c.db / 20.0);
            EXPECT_NEAR (toDecibels (left), 0.0, 0.5) << (int) type << " at " << c.frequencyHz << " Hz";
            EXPECT_NEAR (toDecibels (right), 0.0, 0.5) << (int) type << " at " << c.frequencyHz << " Hz";

            if (c.frequencyHz != 1000.0)
            {
                EXPECT_NE (toDecibels (left), toDecibels (right)) << (int) type << " at " << c.frequencyHz << " Hz";
            }
        }
    }
}

// The playback networks come from the seed: the same seed and rate give the same networks, the
// next seed others; the lathe's own outputs use the exact curve.
TEST (CuttingLatheDecode, PlaybackNetworksFollowTheSeedAndThePickupsTolerance)
{
    constexpr double rate = 96000.0;
    LatheRig rig (rate, false);
    auto& lathe = *rig.lathe;

    BiquadCoefficients exact;
    const double exactNormaliser = designRiaaSection (exact, RiaaKind::playbackFromAmplitude, rate, 0.0);

    for (const auto type : { PickupType::latheInput, PickupType::latheFeedback })
        EXPECT_EQ (lathe.setPickupType (type, 7, rate), exactNormaliser);

    for (const auto type : { PickupType::hifi, PickupType::club, PickupType::midfi })
    {
        const double first = lathe.setPickupType (type, 7, rate);
        EXPECT_EQ (lathe.setPickupType (type, 7, rate), first) << (int) type;
        EXPECT_NE (lathe.setPickupType (type, 8, rate), first) << (int) type;
        EXPECT_NE (first, exactNormaliser) << (int) type;
    }

    // The right channel draws from the generator at seed + 18 itself, with the Hifi's 1 %.
    ComponentTolerance rightDraws (7 + 18, 0.01);
    BiquadCoefficients right;
    const double rightNormaliser = designRiaaSection (right, RiaaKind::playbackFromAmplitudeWithTolerance, rate, rightDraws);
    EXPECT_EQ (lathe.setPickupType (PickupType::hifi, 7, rate), rightNormaliser);
}
