#include "dsp/pickup/CartridgeResponse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int cartridgeSeed = 1246;

double magnitudeDb (const MonoCascade& cascade, double frequencyHz, double rate)
{
    return 20.0 * std::log10 (std::abs (cascade.responseAtFrequency (frequencyHz / rate)));
}
} // namespace

TEST (CartridgeResponse, OtherTypesLeaveBothCoilsAtFortyFiveDegrees)
{
    CartridgeResponse cartridge;
    cartridge.design (PickupType::latheFeedback, cartridgeSeed, 96000.0, 1.0);
    EXPECT_NEAR (cartridge.getAngleA(), M_PI / 4.0, 1e-15);
    EXPECT_NEAR (cartridge.getAngleB(), M_PI / 4.0, 1e-15);

    const auto out = cartridge.process ({ 0.3, -0.2 });
    EXPECT_NEAR (out.left, 0.3, 1e-15);
    EXPECT_NEAR (out.right, -0.2, 1e-15);
}

TEST (CartridgeResponse, EveryPickupIsLevelledToTheReferenceLoudness)
{
    for (const double rate : { 44100.0, 88200.0, 192000.0, 384000.0 })
        for (const auto type : { PickupType::hifi, PickupType::club, PickupType::midfi })
        {
            CartridgeResponse cartridge;
            cartridge.design (type, cartridgeSeed, rate, 1.0);
            EXPECT_NEAR (cartridge.measureLateralLoudness(), 1.0, 1e-10) << (int) type << " at " << rate;

            // The coils sit near 45 degrees and leak a little of one channel into the other.
            EXPECT_NEAR (cartridge.getAngleA(), M_PI / 4.0, 0.1);
            EXPECT_NE (cartridge.getAngleA(), cartridge.getAngleB());
        }
}

TEST (CartridgeResponse, SpeedMovesEverySectionFrequency)
{
    constexpr double rate = 384000.0;
    const double o = std::sqrt (45.0 / (100.0 / 3.0));

    for (const auto type : { PickupType::hifi, PickupType::club, PickupType::midfi })
    {
        CartridgeResponse slow, fast;
        slow.design (type, cartridgeSeed, rate, 1.0);
        fast.design (type, cartridgeSeed, rate, o);

        // Levelling moves the whole response by a constant; the shape moves along by o.
        const double offset = magnitudeDb (fast.getLateral(), 1000.0 * o, rate) - magnitudeDb (slow.getLateral(), 1000.0, rate);

        for (const double f : { 10.0, 15.0, 40.0, 3200.0, 5000.0 })
        {
            EXPECT_NEAR (magnitudeDb (fast.getLateral(), f * o, rate) - offset, magnitudeDb (slow.getLateral(), f, rate), 0.02) << (int) type << " at " << f;
            EXPECT_NEAR (magnitudeDb (fast.getVertical(), f * o, rate) - offset, magnitudeDb (slow.getVertical(), f, rate), 0.02) << (int) type << " at " << f;
        }
    }
}

// Club at 45 RPM puts its 20 kHz resonance above half a 44.1 kHz lathe rate: the section
// drops out instead of silencing the lateral path.
TEST (CartridgeResponse, AResonanceBeyondTheBandLeavesThePathOpen)
{
    CartridgeResponse cartridge;
    cartridge.design (PickupType::club, cartridgeSeed, 44100.0, std::sqrt (45.0 / (100.0 / 3.0)));
    EXPECT_GT (magnitudeDb (cartridge.getLateral(), 1000.0, 44100.0), -3.0);
    EXPECT_TRUE (cartridge.getLateral()[0].isIdentity());
}

// The block form runs the two cascades side by side; every cartridge's shape and the plain
// fallback must give the frame-by-frame results to the bit, on either vector width, over
// blocks of odd lengths that carry the state across.
TEST (CartridgeResponse, BlocksGiveWhatFramesGive)
{
    constexpr double rate = 192000.0;

    for (const bool narrow : { false, true })
        for (const auto type : { PickupType::hifi, PickupType::club, PickupType::midfi, PickupType::latheFeedback })
        {
            CartridgeResponse frames, blocks;
            frames.design (type, cartridgeSeed, rate, 1.0);
            blocks.design (type, cartridgeSeed, rate, 1.0);

            if (narrow)
                blocks.useNarrowVectors();

            int n = 0;

            for (const int count : { 33, 1, 7, 32, 0, 20, 33, 33 })
            {
                StereoFrame input[33], block[33];

                for (int i = 0; i < count; ++i, ++n)
                    input[i] = block[i] = { std::sin (0.05 * n) + 0.1 * std::sin (1.3 * n), 0.5 * std::sin (0.21 * n) };

                blocks.process (block, count);

                for (int i = 0; i < count; ++i)
                {
                    const auto expected = frames.process (input[i]);
                    ASSERT_EQ (block[i].left, expected.left) << (int) type << (narrow ? " narrow" : "") << " frame " << n - count + i;
                    ASSERT_EQ (block[i].right, expected.right) << (int) type << (narrow ? " narrow" : "") << " frame " << n - count + i;
                }
            }
        }
}

// A redesign for another pickup while the cartridge plays adds sections with cleared state,
// whose history no longer follows the section before them: the block form must still give
// what frames give, through the redesign and after it.
TEST (CartridgeResponse, BlocksFollowFramesThroughARedesignThatAddsSections)
{
    constexpr double rate = 192000.0;
    const PickupType changes[][2] { { PickupType::club, PickupType::hifi }, { PickupType::club, PickupType::midfi }, { PickupType::midfi, PickupType::hifi }, { PickupType::hifi, PickupType::club } };

    for (const bool narrow : { false, true })
        for (const auto& change : changes)
        {
            CartridgeResponse frames, blocks;
            frames.design (change[0], cartridgeSeed, rate, 1.0);
            blocks.design (change[0], cartridgeSeed, rate, 1.0);

            if (narrow)
                blocks.useNarrowVectors();

            int n = 0;

            for (const int count : { 33, 20, 1, 33, 33 })
            {
                if (n == 53)
                {
                    frames.design (change[1], cartridgeSeed, rate, 1.0);
                    blocks.design (change[1], cartridgeSeed, rate, 1.0);
                }

                StereoFrame input[33], block[33];

                for (int i = 0; i < count; ++i, ++n)
                    input[i] = block[i] = { std::sin (0.05 * n) + 0.1 * std::sin (1.3 * n), 0.5 * std::sin (0.21 * n) };

                blocks.process (block, count);

                for (int i = 0; i < count; ++i)
                {
                    const auto expected = frames.process (input[i]);
                    ASSERT_EQ (block[i].left, expected.left) << (int) change[1] << " frame " << n - count + i;
                    ASSERT_EQ (block[i].right, expected.right) << (int) change[1] << " frame " << n - count + i;
                }
            }
        }
}
