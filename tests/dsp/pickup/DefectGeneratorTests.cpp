#include "dsp/pickup/ClickGenerator.h"
#include "dsp/pickup/CrackleGenerator.h"
#include "dsp/pickup/SerialSeed.h"
#include "dsp/pickup/WearGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Sample indices at which a generator starts an event: the countdown jumps up instead of
// counting down.
template <typename Generator, typename Step>
std::vector<int> eventFrames (Generator& generator, int frames, Step&& step)
{
    std::vector<int> events;

    for (int n = 0; n < frames; ++n)
    {
        const int before = generator.getCountdown();
        step();

        if (generator.getCountdown() != before - 1)
            events.push_back (n);
    }

    return events;
}
} // namespace

TEST (SerialSeed, AnsiGeneratorMasksTo31Bits)
{
    uint32_t state = 1;

    for (const uint32_t expected : { 1103527590u, 377401575u, 662824084u })
    {
        state = ansiRandom (state);
        EXPECT_EQ (state, expected);
    }

    SerialSeed seed { 1.0, 0x7fffffffu };
    for (int i = 0; i < 1000; ++i)
    {
        const double s = seed.signedUniform();
        ASSERT_GE (s, -1.0);
        ASSERT_LE (s, 1.0);
    }
}

TEST (SerialSeed, EveryRecordTakesTheNextCounterValue)
{
    const auto a = SerialSeed::next();
    const auto b = SerialSeed::next (0.5);
    EXPECT_EQ (b.state, a.state + 1);
    EXPECT_EQ (b.value, 0.5);
}

TEST (CrackleGenerator, RateFollowsAmountAndAmountZeroGivesHalfTheBaseRate)
{
    constexpr double rate = 44100.0;
    constexpr int seconds = 100;

    struct Case
    {
        PickupType type;
        double amount, expectedPerSecond;
    };

    // At amount 1 with a 65 um groove at 0.1 m and 33 1/3 RPM: speed 0.1 / 0.134 and
    // g = (1 - 32.5 / 60) x 0.45 + 0.55.
    const double g = (1.0 - 32.5 / 60.0) * 0.45 + 0.55;
    const double busy = (0.1 / 0.134 * g - 0.05) * 10.0 + 1.0;

    for (const auto& c : { Case { PickupType::hifi, 0.0, 51.6 / 2 }, Case { PickupType::club, 0.0, 129.4 / 2 }, Case { PickupType::midfi, 1.0, 90.5 * busy } })
    {
        CrackleGenerator crackle;
        crackle.prepare (rate);
        crackle.setType (c.type);
        crackle.setAmount (c.amount);

        const auto events = eventFrames (crackle, (int) rate * seconds, [&]
                                         { ASSERT_TRUE (std::isfinite (crackle.process (-32.5e-6, 0.1))); });
        const double perSecond = (double) events.size() / seconds;
        EXPECT_NEAR (perSecond, c.expectedPerSecond, 4.0 * std::sqrt (c.expectedPerSecond / seconds) + 0.02 * c.expectedPerSecond) << (int) c.type;
    }
}

TEST (CrackleGenerator, TwoGeneratorsDrawDifferentCrackle)
{
    CrackleGenerator a, b;
    a.prepare (88200.0);
    b.prepare (88200.0);
    int differing = 0;

    for (int n = 0; n < 88200; ++n)
        differing += a.process (-3e-5, 0.1) != b.process (-3e-5, 0.1) ? 1 : 0;

    EXPECT_GT (differing, 1000);
}

TEST (ClickGenerator, AmountZeroIsSilent)
{
    ClickGenerator clicks;
    clicks.prepare (88200.0);
    clicks.setAmount (0.0);

    for (int n = 0; n < 200000; ++n)
        ASSERT_EQ (clicks.process(), 0.0);
}

// The countdown counts the frames between two events, so a spot that comes round again starts
// one revolution of frames after the frame of its previous click.
TEST (ClickGenerator, AClickRepeatsOneRevolutionLater)
{
    constexpr double rate = 88200.0;

    for (const double rpm : { 100.0 / 3.0, 45.0 })
    {
        ClickGenerator clicks;
        clicks.prepare (rate);
        clicks.setType (PickupType::club);
        clicks.setRpm (rpm);
        clicks.setAmount (0.2);

        const int revolution = (int) std::floor (60.0 / rpm * rate + 0.5);
        int repeats = 0, previousRepeats = 0, previousEvent = 0;
        bool spotComesRound = false;

        for (int n = 0; n < (int) rate * 600; ++n)
        {
            const int before = clicks.getCountdown();
            clicks.process();

            if (clicks.getCountdown() == before - 1)
                continue;

            // The event that found repeats left scheduled its own spot one revolution on.
            if (spotComesRound)
            {
                ++repeats;
                EXPECT_EQ (n - previousEvent, revolution + 1) << rpm;
            }

            spotComesRound = previousRepeats > 0;
            if (spotComesRound)
            {
                EXPECT_EQ (clicks.getRepeatsLeft(), previousRepeats - 1);
            }

            previousRepeats = clicks.getRepeatsLeft();
            previousEvent = n;
        }

        EXPECT_GT (repeats, 10) << rpm;
    }
}

TEST (WearGenerator, AmountZeroLeavesTheWall)
{
    WearGenerator wear;
    wear.prepare (88200.0);
    wear.setAmount (0.0);
    wear.reset();

    for (int n = 0; n < 50000; ++n)
        ASSERT_EQ (wear.process (3e-5 * std::sin (2.0 * pi * 3000.0 * n / 88200.0)), 0.0);
}

TEST (WearGenerator, OnlyTheRightWallIsSmoothed)
{
    constexpr double rate = 44100.0;
    WearGenerator left, right;

    for (auto* wear : { &left, &right })
    {
        wear->prepare (rate);
        wear->reset();
    }

    left.setAmount (-1.0);
    right.setAmount (1.0);

    double leftSquares = 0.0, rightSquares = 0.0;

    for (int n = 0; n < 44100; ++n)
    {
        const double wall = 1e-5 * std::sin (2.0 * pi * 50.0 * n / rate);
        const double l = left.process (wall);
        const double r = right.process (wall);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
        leftSquares += l * l;
        rightSquares += r * r;
    }

    EXPECT_GT (rightSquares, 400.0 * leftSquares);
    EXPECT_GT (leftSquares, 0.0) << "the left wall still gets its bursts";
}

TEST (WearGenerator, HardAccelerationScrapes)
{
    constexpr double rate = 88200.0;
    WearGenerator wear;
    wear.prepare (rate);
    wear.reset();
    wear.setAmount (-0.5);

    double gentle = 0.0, hard = 0.0;

    for (int n = 0; n < 88200; ++n)
    {
        const double t = n / rate;
        const double wall = n < 44100 ? 1e-6 * std::sin (2.0 * pi * 100.0 * t) : 3e-5 * std::sin (2.0 * pi * 8000.0 * t);
        const double out = wear.process (wall);
        (n < 44100 ? gentle : hard) += out * out;
    }

    EXPECT_GT (hard, 1000.0 * gentle);
}
