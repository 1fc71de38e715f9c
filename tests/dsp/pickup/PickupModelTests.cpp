#include "dsp/pickup/PickupModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double halfWidth = -32.5e-6;
constexpr double excursionScale = 2.2228910213459283e-05; // metres per unit of programme
constexpr int pickupSeed = 1234;

/** A pickup of a type prepared at a lathe rate, playing 33 1/3 RPM with every defect off. */
std::unique_ptr<PickupModel> makePickup (PickupType type, double rate, double rpm = 100.0 / 3.0, std::unique_ptr<PickupModel> pickup = std::make_unique<PickupModel>(), int seedBase = pickupSeed + 5)
{
    pickup->prepare (rate);
    pickup->setRpm (rpm);
    pickup->setType (type, seedBase, rate);
    pickup->setDisplacementScale (excursionScale);
    pickup->setNoise (false, 1.0);
    pickup->reset();
    return pickup;
}

/** The walls of a lateral groove of amplitude a (m) at f Hz, frame n. */
StereoFrame lateralGroove (double a, double frequencyHz, double rate, int n)
{
    const double m = a * std::sin (2.0 * M_PI * frequencyHz * n / rate);
    return { m + halfWidth, m - halfWidth };
}

double rms (const std::vector<double>& v, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < v.size(); ++i)
        sum += v[i] * v[i];
    return std::sqrt (sum / (double) (v.size() - from));
}

// Mid output of a pickup playing a groove for a number of frames.
std::vector<double> playMid (PickupModel& pickup, double amplitude, double frequencyHz, double rate, int frames)
{
    std::vector<double> mid ((size_t) frames);
    for (int n = 0; n < frames; ++n)
    {
        const auto walls = lateralGroove (amplitude, frequencyHz, rate, n);
        mid[(size_t) n] = pickup.process (walls.left, walls.right, 0.1, halfWidth, true).mid;
    }
    return mid;
}
} // namespace

TEST (PickupModel, LatencyIsTracingPlusTheWowsBaseDelay)
{
    struct Case
    {
        double rate;
        uint32_t latency;
    };

    for (const auto& c : { Case { 88200.0, 91 }, Case { 96000.0, 98 }, Case { 176400.0, 170 }, Case { 192000.0, 184 }, Case { 352800.0, 330 }, Case { 384000.0, 358 } })
        EXPECT_EQ (makePickup (PickupType::hifi, c.rate)->latency(), c.latency) << c.rate;
}

// The dry path is delayed by exactly the tracing latency, so what the stylus adds to a clean
// tone is small; a dry path off by the 13 frames that 25-sample half-band branches would give
// leaves the tone only about 7 dB down at 192 kHz.
TEST (PickupModel, DeltaOfACleanToneStaysFortyDecibelsDown)
{
    for (const double rate : { 88200.0, 192000.0 })
        for (const auto type : { PickupType::hifi, PickupType::club, PickupType::midfi })
        {
            const double amplitude = 0.1 * excursionScale; // -20 dBFS at 1 kHz
            const int frames = (int) (0.3 * rate);

            auto normal = makePickup (type, rate);
            const double level = rms (playMid (*normal, amplitude, 1000.0, rate, frames), (size_t) frames / 2);

            auto delta = makePickup (type, rate);
            delta->setDeltaOutput (true);
            const double difference = rms (playMid (*delta, amplitude, 1000.0, rate, frames), (size_t) frames / 2);

            EXPECT_LT (20.0 * std::log10 (difference / level), -40.0) << "type " << (int) type << " at " << rate;
        }
}

// A tip set square to the groove traces a silent groove perfectly, so the coils rest at their
// operating points: nothing comes out, and nothing in delta.
TEST (PickupModel, SilentGrooveGivesSilenceAndNoDeltaInEveryType)
{
    for (const auto type : { PickupType::hifi, PickupType::club, PickupType::midfi })
        for (const bool delta : { false, true })
        {
            auto pickup = makePickup (type, 96000.0);
            pickup->setTrackingAngle (false, 0.0);
            pickup->setDeltaOutput (delta);

            for (int n = 0; n < 20000; ++n)
            {
                const auto out = pickup->process (halfWidth, -halfWidth, 0.1, halfWidth, true);
                ASSERT_LT (std::abs (out.mid) + std::abs (out.side), 1e-15) << (int) type << " frame " << n;
            }
        }
}

TEST (PickupModel, CrossedWallsAreTracedAsTheirMidPoint)
{
    auto crossed = makePickup (PickupType::club, 96000.0);
    auto merged = makePickup (PickupType::club, 96000.0);

    for (int n = 0; n < 5000; ++n)
    {
        const double a = 1e-6 * std::sin (0.01 * n) + 2e-6, b = -1e-6;
        const auto x = crossed->process (a, b, 0.1, 0.0, true);
        const auto y = merged->process (0.5 * (a + b), 0.5 * (a + b), 0.1, 0.0, true);
        ASSERT_EQ (x.mid, y.mid) << n;
        ASSERT_EQ (x.side, y.side) << n;
    }
}

TEST (PickupModel, TypeChangeWhilePlayingTakesEffectWithinTheHold)
{
    constexpr double rate = 88200.0;
    auto pickup = makePickup (PickupType::hifi, rate);
    const int hold = pickup->getHoldLength();
    EXPECT_EQ (hold, (int) std::floor (0.15 * rate + 0.5));

    for (int n = 0; n < 3 * hold; ++n)
        pickup->process (halfWidth, -halfWidth, 0.1, halfWidth, true);

    // A second request while the first waits takes effect at the same instant.
    pickup->setType (PickupType::club, pickupSeed + 5, rate);
    int switchedAt = -1;

    for (int n = 0; n <= hold && switchedAt < 0; ++n)
    {
        if (n == hold / 2)
            pickup->setType (PickupType::midfi, pickupSeed + 5, rate);

        pickup->process (halfWidth, -halfWidth, 0.1, halfWidth, true);

        if (pickup->getType() != PickupType::hifi)
            switchedAt = n;
    }

    EXPECT_EQ (switchedAt, hold);
    EXPECT_TRUE (pickup->getType() == PickupType::midfi);
    EXPECT_FALSE (pickup->isRebuildPending());
}

TEST (PickupModel, ResetAppliesATypeChangeMadeWhileStopped)
{
    auto pickup = makePickup (PickupType::hifi, 88200.0);
    pickup->process (halfWidth, -halfWidth, 0.1, halfWidth, true);

    pickup->setType (PickupType::midfi, pickupSeed + 5, 88200.0);
    EXPECT_TRUE (pickup->getType() == PickupType::hifi);
    pickup->reset();
    EXPECT_TRUE (pickup->getType() == PickupType::midfi);
    EXPECT_FALSE (pickup->isRebuildPending());
}

TEST (PickupModel, ANewSeedRedrawsTheCartridgeOnTheAudioThread)
{
    constexpr double rate = 96000.0;
    auto pickup = makePickup (PickupType::club, rate);
    const double before = pickup->getCartridge().getLateral()[0].b0;

    for (int n = 0; n < 100; ++n)
        pickup->process (halfWidth, -halfWidth, 0.1, halfWidth, true);

    pickup->setType (PickupType::club, pickupSeed + 6, rate);
    ASSERT_TRUE (pickup->isRebuildPending());

    for (int n = 0; n <= pickup->getHoldLength(); ++n)
        pickup->process (halfWidth, -halfWidth, 0.1, halfWidth, true);

    EXPECT_NE (pickup->getCartridge().getLateral()[0].b0, before);
    EXPECT_EQ (makePickup (PickupType::club, rate)->getCartridge().getLateral()[0].b0, before) << "the same seed draws the same cartridge";
}

TEST (PickupModel, NoiseSwitchTakesWhiteNoiseLoopsAndWowTogether)
{
    constexpr double rate = 96000.0;

    for (const bool noise : { false, true })
    {
        auto pickup = makePickup (PickupType::hifi, rate);
        pickup->setNoise (noise, 1.0);
        std::vector<double> mid ((size_t) rate);

        for (int n = 0; n < (int) rate; ++n)
            mid[(size_t) n] = pickup->process (halfWidth, -halfWidth, 0.1, halfWidth, true).mid;

        if (noise)
        {
            EXPECT_GT (rms (mid, mid.size() / 2), 1e-9);
        }
        else
        {
            EXPECT_LT (rms (mid, 0), 1e-15);
        }
    }

    // Not live: no dust, white noise or loops on a silent groove.
    auto stopped = makePickup (PickupType::hifi, rate);
    stopped->setNoise (true, 1.0);
    double sum = 0.0;
    for (int n = 0; n < 20000; ++n)
        sum += std::abs (stopped->process (halfWidth, -halfWidth, 0.1, halfWidth, false).mid);
    EXPECT_LT (sum / 20000, 1e-15);
}

// The seed chooses the defects, whatever played or was built before: a host may build instances
// of its own before the one it plays.
TEST (PickupModel, TheSeedAloneChoosesTheDefects)
{
    constexpr double rate = 88200.0;
    constexpr int frames = 20000;

    const auto play = [] (PickupModel& pickup)
    {
        pickup.setNoise (true, 1.0);
        pickup.setDust (true, 1.0);
        pickup.setWear (true, 0.5);
        std::vector<double> mid;

        for (int n = 0; n < frames; ++n)
        {
            const auto walls = lateralGroove (2e-6, 440.0, rate, n);
            mid.push_back (pickup.process (walls.left, walls.right, 0.1, halfWidth, true).mid);
        }

        return mid;
    };

    auto first = makePickup (PickupType::club, rate);
    const auto reference = play (*first);

    // Played before and reset; built after others; given the seed after another one.
    first->reset();
    EXPECT_EQ (play (*first), reference) << "played again after a reset";
    EXPECT_EQ (play (*makePickup (PickupType::club, rate)), reference) << "built later";

    auto reseeded = makePickup (PickupType::club, rate);
    reseeded->setType (PickupType::club, pickupSeed + 6, rate);
    play (*reseeded);
    reseeded->setType (PickupType::club, pickupSeed + 5, rate);
    reseeded->reset();
    EXPECT_EQ (play (*reseeded), reference) << "given the seed again";

    auto other = makePickup (PickupType::club, rate);
    other->setType (PickupType::club, pickupSeed + 6, rate);
    other->reset();
    const auto otherMid = play (*other);
    int differing = 0;

    for (int n = 0; n < frames; ++n)
        differing += otherMid[(size_t) n] != reference[(size_t) n] ? 1 : 0;

    EXPECT_GT (differing, 19000) << "another seed, another disc";
}

TEST (PickupModel, DistortionMeterStartsAtZeroAndRisesOverASecond)
{
    constexpr double rate = 88200.0;
    auto pickup = makePickup (PickupType::midfi, rate);
    EXPECT_EQ (pickup->getDistortionRatio(), 0.0);

    // A loud tone: the Midfi coils saturate.
    std::vector<double> ratio;
    for (int n = 0; n < (int) (1.5 * rate); ++n)
    {
        const auto walls = lateralGroove (2.0 * excursionScale, 3000.0, rate, n);
        pickup->process (walls.left, walls.right, 0.1, halfWidth, true);
        if (n % 4410 == 0)
            ratio.push_back (pickup->getDistortionRatio());
    }

    EXPECT_GT (ratio.back(), 1e-6);
    EXPECT_LT (ratio[2], 0.3 * ratio.back()) << "at 0.1 s";
    EXPECT_GT (ratio[15], 0.5 * ratio.back()) << "at 0.75 s";

    pickup->reset();
    EXPECT_EQ (pickup->getDistortionRatio(), 0.0);
}

TEST (PickupModel, SameSeedRateAndSpeedGiveIdenticalDesigns)
{
    for (const auto type : { PickupType::hifi, PickupType::club, PickupType::midfi })
    {
        auto a = makePickup (type, 192000.0, 45.0);
        auto b = makePickup (type, 192000.0, 45.0);
        const auto& x = a->getCartridge();
        const auto& y = b->getCartridge();

        ASSERT_EQ (x.getLateral().getCount(), y.getLateral().getCount());
        for (int i = 0; i < x.getLateral().getCount(); ++i)
        {
            EXPECT_EQ (x.getLateral()[i].b0, y.getLateral()[i].b0);
            EXPECT_EQ (x.getLateral()[i].A2, y.getLateral()[i].A2);
        }

        EXPECT_EQ (x.getAngleA(), y.getAngleA());
        EXPECT_EQ (a->getSaturatorPreEq()[0].b1, b->getSaturatorPreEq()[0].b1);
    }
}

// The noise, dust and cartridge designs are made again only for a new speed, rate, type or
// seed: a pickup moved to a setting plays what one set up afresh at it plays.
TEST (PickupModel, DesignsFollowEveryNewSpeedRateTypeAndSeed)
{
    constexpr double rate = 88200.0, otherRate = 96000.0;
    constexpr double rpm = 45.0;
    constexpr int frames = 6000;

    const auto play = [] (PickupModel& pickup)
    {
        pickup.setNoise (true, 1.0);
        pickup.setDust (true, 1.0);
        pickup.reset();
        std::vector<double> mid;

        for (int n = 0; n < frames; ++n)
        {
            const auto walls = lateralGroove (2e-6, 440.0, rate, n);
            mid.push_back (pickup.process (walls.left, walls.right, 0.1, halfWidth, true).mid);
        }

        return mid;
    };

    struct History
    {
        PickupType type;
        double rate, rpm;
        int seedBase;
        std::function<void (PickupModel&)> moveToTheSetting;
    };

    constexpr int seedBase = pickupSeed + 5;

    const History histories[] = {
        { PickupType::club, rate, 100.0 / 3.0, seedBase, [] (PickupModel& p)
          { p.setRpm (rpm); } },
        { PickupType::club, rate, rpm, seedBase, [] (PickupModel& p)
          { p.setRpm (78.0); p.setRpm (rpm); } },
        { PickupType::club, rate, rpm, seedBase, [] (PickupModel& p)
          { p.setRpm (rpm); } },
        { PickupType::midfi, rate, rpm, seedBase, [] (PickupModel& p)
          { p.setType (PickupType::club, seedBase, rate); p.reset(); } },
        { PickupType::club, otherRate, rpm, seedBase, [] (PickupModel& p)
          { p.prepare (rate); p.setType (PickupType::club, seedBase, rate); } },
        { PickupType::club, rate, rpm, seedBase + 4, [] (PickupModel& p)
          { p.setType (PickupType::club, seedBase, rate); } },
    };

    const auto reference = play (*makePickup (PickupType::club, rate, rpm));

    for (size_t h = 0; h < std::size (histories); ++h)
    {
        auto pickup = makePickup (histories[h].type, histories[h].rate, histories[h].rpm, std::make_unique<PickupModel>(), histories[h].seedBase);
        histories[h].moveToTheSetting (*pickup);
        const auto mid = play (*pickup);

        for (int n = 0; n < frames; ++n)
            ASSERT_EQ (mid[(size_t) n], reference[(size_t) n]) << "history " << h << ", frame " << n;
    }
}

// The lathe hands the pickup a block at a time, and the meters and the cartridge then run a
// stage at a time: the motions and the meters must be those of sample by sample, to the bit,
// through a type change with its hold and the instant that passes the groove untouched. The
// defects, drawn a block ahead, draw from the same random states in both pickups.
TEST (PickupModel, BlocksPlayWhatSingleSamplesPlay)
{
    constexpr double rate = 192000.0;
    const int blockSizes[] { 32, 1, 33, 7, 0, 20, 64, 5 };

    struct Case
    {
        bool delta, dust, noise, narrow;
    };

    for (const auto& c : { Case { false, false, false, false },
                           Case { true, false, false, false },
                           Case { false, true, true, false },
                           Case { true, true, true, false },
                           Case { false, true, false, false },
                           Case { false, false, true, false },
                           Case { false, true, true, true },
                           Case { true, true, true, true },
                           Case { false, false, true, true } })
    {
        SCOPED_TRACE (std::string (c.delta ? "delta" : "output") + (c.dust ? ", wear and dust" : "") + (c.noise ? ", noise" : "") + (c.narrow ? ", SSE2 alone" : ""));
        auto single = makePickup (PickupType::hifi, rate);
        auto blocks = makePickup (PickupType::hifi, rate);

        if (c.narrow)
            blocks->useNarrowVectors();

        for (auto* pickup : { single.get(), blocks.get() })
        {
            pickup->setDeltaOutput (c.delta);

            if (c.dust)
            {
                pickup->setWear (true, 0.4);
                pickup->setDust (true, 2.0);
                pickup->setCrackleAmount (0.5);
                pickup->setClicksAmount (0.8);
            }

            pickup->setNoise (c.noise, 1.0);
        }

        const int frames = 2 * single->getHoldLength() + 5000;
        int n = 0, block = 0;
        bool switched = false;

        while (n < frames)
        {
            if (! switched && n >= 4000)
            {
                single->setType (PickupType::club, pickupSeed + 5, rate);
                blocks->setType (PickupType::club, pickupSeed + 5, rate);
                switched = true;
            }

            const int count = std::min (blockSizes[block++ % 8], frames - n);
            double inner[64], outer[64], radius[64], width[64];
            PickupModel::Motion motions[64];

            for (int i = 0; i < count; ++i)
            {
                const auto walls = lateralGroove (3e-6, 1000.0, rate, n + i);
                const double vertical = 1e-6 * std::sin (2.0 * M_PI * 3100.0 * (n + i) / rate);
                inner[i] = walls.left + vertical;
                outer[i] = walls.right - vertical;
                radius[i] = 0.1 - 1e-9 * (n + i);
                width[i] = halfWidth;
            }

            // Some blocks play while the host is stopped, which draws no surface.
            const bool live = block % 5 != 3;
            blocks->process (inner, outer, radius, width, count, live, motions);

            for (int i = 0; i < count; ++i)
            {
                const auto expected = single->process (inner[i], outer[i], radius[i], width[i], live);
                ASSERT_EQ (motions[i].mid, expected.mid) << n + i;
                ASSERT_EQ (motions[i].side, expected.side) << n + i;
            }

            ASSERT_EQ (blocks->getDistortionRatio(), single->getDistortionRatio()) << n;
            ASSERT_EQ (blocks->getNoiseRatio(), single->getNoiseRatio()) << n;
            n += count;
        }

        EXPECT_TRUE (blocks->getType() == PickupType::club);
        EXPECT_GT (blocks->getDistortionRatio(), 0.0);
    }
}

// Walls that cross are traced as one wall at their mid-point, which the block form decides two
// frames at a time: blocks of every parity must still play what single samples play.
TEST (PickupModel, BlocksTraceCrossingWallsAsSingleSamplesDo)
{
    constexpr double rate = 192000.0;
    auto single = makePickup (PickupType::hifi, rate);
    auto blocks = makePickup (PickupType::hifi, rate);

    for (auto* pickup : { single.get(), blocks.get() })
        pickup->setWear (true, 0.4);

    int n = 0, crossed = 0;

    for (const int count : { 32, 7, 33, 1, 20, 32, 33, 5, 32, 32 })
    {
        double inner[33], outer[33], radius[33], width[33];
        PickupModel::Motion motions[33];

        for (int i = 0; i < count; ++i)
        {
            // A vertical swing larger than the half-width crosses the walls half of the time.
            const double vertical = 5e-5 * std::sin (2.0 * M_PI * 2000.0 * (n + i) / rate);
            inner[i] = halfWidth + vertical;
            outer[i] = -halfWidth - vertical;
            radius[i] = 0.1;
            width[i] = halfWidth;
            crossed += inner[i] > outer[i] ? 1 : 0;
        }

        blocks->process (inner, outer, radius, width, count, true, motions);

        for (int i = 0; i < count; ++i)
        {
            const auto expected = single->process (inner[i], outer[i], radius[i], width[i], true);
            ASSERT_EQ (motions[i].mid, expected.mid) << n + i;
            ASSERT_EQ (motions[i].side, expected.side) << n + i;
        }

        n += count;
    }

    EXPECT_GT (crossed, 0);
}

// Once the meters' one-second ramp has run its length, the block form works the ratios out a
// pair of frames at a time: the meters must still read what single samples read, on either
// vector width, over blocks of every parity.
TEST (PickupModel, MetersAtFullRampReadWhatSingleSamplesRead)
{
    constexpr double rate = 48000.0;
    const int blockSizes[] { 32, 1, 33, 7, 20, 2 };

    for (const bool narrow : { false, true })
    {
        SCOPED_TRACE (narrow ? "SSE2 alone" : "widest");
        auto single = makePickup (PickupType::hifi, rate);
        auto blocks = makePickup (PickupType::hifi, rate);

        if (narrow)
            blocks->useNarrowVectors();

        for (auto* pickup : { single.get(), blocks.get() })
        {
            pickup->setDust (true, 2.0);
            pickup->setCrackleAmount (0.5);
            pickup->setNoise (true, 1.0);
        }

        const int frames = (int) rate + 4000;
        int n = 0, block = 0, full = 0;

        while (n < frames)
        {
            const int count = std::min (blockSizes[block++ % 6], frames - n);
            double inner[33], outer[33], radius[33], width[33];
            PickupModel::Motion motions[33];

            for (int i = 0; i < count; ++i)
            {
                const auto walls = lateralGroove (3e-6, 1000.0, rate, n + i);
                inner[i] = walls.left;
                outer[i] = walls.right;
                radius[i] = 0.1;
                width[i] = halfWidth;
            }

            blocks->process (inner, outer, radius, width, count, true, motions);

            for (int i = 0; i < count; ++i)
                single->process (inner[i], outer[i], radius[i], width[i], true);

            ASSERT_EQ (blocks->getDistortionRatio(), single->getDistortionRatio()) << n;
            ASSERT_EQ (blocks->getNoiseRatio(), single->getNoiseRatio()) << n;
            full += n >= (int) rate ? 1 : 0;
            n += count;
        }

        EXPECT_GT (full, 100);
        EXPECT_GT (blocks->getNoiseRatio(), 0.0);
    }
}
