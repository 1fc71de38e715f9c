/*
 * Checks the random sequence behind the defect generators, then crackle, clicks and wear one by
 * one, and last their two-wall block forms. The single-generator tests step one frame at a time
 * and watch the countdown, the repeats left or the energy of the output. The block tests give two
 * sets of generators equal random state and settings, run one set in blocks and the other frame by
 * frame, and compare the outputs within a rounding tolerance. Both sets carry state from call to
 * call, so each must see the frames once and in order.
 */
#include "dsp/pickup/ClickGenerator.h"
#include "dsp/pickup/CrackleGenerator.h"
#include "dsp/pickup/SerialSeed.h"
#include "dsp/pickup/WearGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <xmmintrin.h>

namespace
{

// Sample indices at which a generator starts an event: the countdown jumps up instead of
// counting down.
template <typename Generator, typename Step>
std::vector<int> eventFrames (Generator& generator, int frames, Step&& step)
{
    // The step must advance the generator by exactly one frame: a countdown that stands still or
    // drops by two would be recorded as an event too.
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

// Flush-to-zero and denormals-are-zero while it lives, as the processor runs the engine: decayed
// filters then reach exact zeros.
class FlushToZero
{
public:
    explicit FlushToZero (bool on)
    {
        // The two bits are added to the saved control word, so rounding mode and exception masks
        // stay as they were. With false the mode is left alone, and the destructor writes back
        // what was there.
        if (on)
            _mm_setcsr (saved | 0x8040u);
    }
    ~FlushToZero() { _mm_setcsr (saved); }

private:
    // Initialised before the constructor body runs, so it holds the mode from before the change.
    const unsigned int saved = _mm_getcsr();
};

// Block lengths that cross the block forms' inner passes; the loops cycle through them.
constexpr int defectBlockLengths[] { 1, 7, 33, 64, 65, 200, 2 };

// Runs a block form over frames in blocks of the lengths above next to the per-frame form, and
// expects the same frames to the rounding of another order of operations.
template <typename Block, typename PerFrame>
void expectBlocksMatchFrames (int frames, Block&& block, PerFrame&& perFrame)
{
    // 200 is the longest entry of defectBlockLengths; a longer entry there needs larger buffers
    // here.
    std::vector<StereoFrame> blockOut (200), frameOut (200);
    double peak = 0.0;
    int compared = 0, nonZero = 0;

    for (int start = 0, b = 0; start < frames; ++b)
    {
        // One round of the lengths covers 372 frames, and the last block is cut to what is left.
        // With 44100 frames, 118 rounds end at 43896, five more blocks reach 44066, and the 200
        // shrinks to 34.
        const int n = std::min (defectBlockLengths[(size_t) b % std::size (defectBlockLengths)], frames - start);
        block (start, blockOut.data(), n);

        for (int i = 0; i < n; ++i)
        {
            frameOut[(size_t) i] = perFrame (start + i);
            const auto& a = blockOut[(size_t) i];
            const auto& e = frameOut[(size_t) i];
            peak = std::max ({ peak, std::abs (e.left), std::abs (e.right) });
            // The tolerance scales with the loudest expected sample so far, this frame included,
            // so a decaying tail is not held to its own tiny size. Until the first sound the floor
            // leaves practically no tolerance, and silence must match silence.
            const double tolerance = 1e-12 * std::max (peak, 1e-300);
            // A failed ASSERT returns from this helper only; the calling test goes on with its own
            // checks.
            ASSERT_NEAR (a.left, e.left, tolerance) << "frame " << start + i;
            ASSERT_NEAR (a.right, e.right, tolerance) << "frame " << start + i;
            nonZero += e.left != 0.0 || e.right != 0.0 ? 1 : 0;
            ++compared;
        }

        start += n;
    }

    EXPECT_EQ (compared, frames);
    // Two silent outputs would agree everywhere and prove nothing, so at least one expected frame
    // has to carry sound.
    EXPECT_GT (nonZero, 0) << "the case made no sound";
}

// Programme-like wall positions (m): a tone and a fast wobble on the left; on the right a slow
// tone that the worn stylus still follows, joined by a loud fast one after a quarter second.
StereoFrame wallsAt (int n, double rate) noexcept
{
    const double t = n / rate;
    // The fast tone has run 750 whole cycles at 0.25 s, so it joins at a zero crossing and the
    // wall position does not jump.
    const double loud = t > 0.25 ? -1.5e-5 * std::sin (2.0 * M_PI * 3000.0 * t) : 0.0;
    // Acceleration grows with the square of frequency: the 17 kHz wobble peaks near 2300 m/s², the
    // 440 Hz tone, a hundred times larger in position, near 150. On the right the step is from
    // about 2.7 to 5300 m/s².
    return { 2e-5 * std::sin (2.0 * M_PI * 440.0 * t) + 2e-7 * std::sin (2.0 * M_PI * 17000.0 * t),
             3e-6 * std::sin (2.0 * M_PI * 150.0 * t) + loud };
}
} // namespace

TEST (SerialSeed, AnsiGeneratorMasksTo31Bits)
{
    // Each result is the next state. From 1 the first step gives 1103515245 + 12345 = 1103527590,
    // still below 2^31; the second step is the first that needs the mask.
    uint32_t state = 1;

    for (const uint32_t expected : { 1103527590u, 377401575u, 662824084u })
    {
        state = ansiRandom (state);
        EXPECT_EQ (state, expected);
    }

    // Starts from the largest 31-bit state; both ends of the range are allowed.
    SerialSeed seed { 1.0, 0x7fffffffu };
    for (int i = 0; i < 1000; ++i)
    {
        const double s = seed.signedUniform();
        ASSERT_GE (s, -1.0);
        ASSERT_LE (s, 1.0);
    }
}

TEST (SerialSeed, DrawsOfABlockAreTheConsecutiveDraws)
{
    for (const bool narrow : { false, true })
        for (const int count : { 0, 1, 3, 4, 5, 8, 9, 15, 198, 1001 })
        {
            // The starting state moves with the count: 15 begins at 0x7fffffff, while 198 and 1001
            // begin above 31 bits. The copy is taken before any draw, so both start alike.
            SerialSeed block { 1.0, 0x7ffffff0u + (uint32_t) count }, plain = block;
            // The extra last element holds 7.0, a value no draw between -1 and 1 can produce, and
            // shows whether the block form writes too far.
            std::vector<double> draws ((size_t) count + 1, 7.0);

            if (narrow)
                block.useNarrowVectors();

            block.signedUniforms (draws.data(), count);

            for (int i = 0; i < count; ++i)
                ASSERT_EQ (draws[(size_t) i], plain.signedUniform()) << count << " " << i << (narrow ? " narrow" : "");

            EXPECT_EQ (draws[(size_t) count], 7.0) << "wrote past the block";
            // The state must also end where single draws leave it, or the draws after a block
            // would differ. A count of 0 must leave it unchanged.
            EXPECT_EQ (block.state, plain.state) << count;
        }
}

TEST (SerialSeed, EveryRecordTakesTheNextCounterValue)
{
    // The counter is shared, so the two calls have to follow each other directly for the states to
    // differ by one.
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
    // g is about 0.756 and this comes to about 6.14, so the Midfi case expects roughly 556 events
    // per second.
    const double busy = (0.1 / 0.134 * g - 0.05) * 10.0 + 1.0;

    for (const auto& c : { Case { PickupType::hifi, 0.0, 51.6 / 2 }, Case { PickupType::club, 0.0, 129.4 / 2 }, Case { PickupType::midfi, 1.0, 90.5 * busy } })
    {
        CrackleGenerator crackle;
        crackle.prepare (rate);
        crackle.setType (c.type);
        crackle.setAmount (c.amount);

        // The first argument is half the 65 um groove width, passed as a negative number; the
        // second is the radius in metres.
        const auto events = eventFrames (crackle, (int) rate * seconds, [&]
                                         { ASSERT_TRUE (std::isfinite (crackle.process (-32.5e-6, 0.1))); });
        const double perSecond = (double) events.size() / seconds;
        // Random events scatter by about the square root of their count, hence four standard
        // deviations of the rate plus 2 percent. For Hifi at 25.8 per second over 100 s that
        // allows about 2.5 either way.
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

        // Rounded to whole frames: 158760 at 33 1/3 RPM and 117600 at 45 RPM.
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
                // With 158760 frames lying between the two events, their indices differ by 158761.
                EXPECT_EQ (n - previousEvent, revolution + 1) << rpm;
            }

            // previousRepeats still holds the count left by the event before, so it must be read
            // before the update below. If an event leaves 2, the next one leaves 1 and the one
            // after it 0; the two events that used up a repeat each set the flag, and the distance
            // is checked at the event following each.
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

    // The output is what wear adds to the wall, not the worn wall itself, so an untouched wall
    // gives exact zeros.
    for (int n = 0; n < 50000; ++n)
        ASSERT_EQ (wear.process (3e-5 * std::sin (2.0 * M_PI * 3000.0 * n / 88200.0)), 0.0);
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

    // The sign of the amount picks the wall: negative for left, positive for right. Both get the
    // same input, so only the sign separates them.
    left.setAmount (-1.0);
    right.setAmount (1.0);

    double leftSquares = 0.0, rightSquares = 0.0;

    for (int n = 0; n < 44100; ++n)
    {
        const double wall = 1e-5 * std::sin (2.0 * M_PI * 50.0 * n / rate);
        const double l = left.process (wall);
        const double r = right.process (wall);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
        leftSquares += l * l;
        rightSquares += r * r;
    }

    // A factor of 400 in energy is 20 in amplitude.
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
        // Peak acceleration rises from about 0.4 to 76000 m/s². Both tones complete whole cycles
        // in half a second, so the position meets at zero where they change over.
        const double wall = n < 44100 ? 1e-6 * std::sin (2.0 * M_PI * 100.0 * t) : 3e-5 * std::sin (2.0 * M_PI * 8000.0 * t);
        const double out = wear.process (wall);
        (n < 44100 ? gentle : hard) += out * out;
    }

    EXPECT_GT (hard, 1000.0 * gentle);
}

TEST (DefectGenerators, CrackleForBothWallsMatchesProcessPerFrame)
{
    struct Case
    {
        PickupType type;
        double amount, rate;
        bool flushToZero;
    };

    for (const auto& c : { Case { PickupType::hifi, 0.3, 192000.0, true }, Case { PickupType::club, 1.0, 44100.0, false }, Case { PickupType::midfi, 0.0, 96000.0, false } })
    {
        // A named object keeps the mode for the whole case, so both forms run under it.
        const FlushToZero mode (c.flushToZero);
        CrackleGenerator left, right;

        for (auto* crackle : { &left, &right })
        {
            crackle->prepare (c.rate);
            crackle->setType (c.type);
            crackle->setAmount (c.amount);
            crackle->setRpm (45.0);
        }

        // Copied after the set-up and before the first frame, so the copies hold the same random
        // state; separately built generators would draw different crackle.
        auto plainLeft = left, plainRight = right;
        const auto frames = (int) (2.0 * c.rate);
        std::vector<double> halfWidths ((size_t) frames), radii ((size_t) frames);

        for (int n = 0; n < frames; ++n)
        {
            // Half widths swing between -5 and -55 um, and radii climb from 0.06 towards 0.14 m,
            // starting over every 100000 frames, so both change within a block.
            halfWidths[(size_t) n] = -(3e-5 + 2.5e-5 * std::sin (n * 1e-4));
            radii[(size_t) n] = 0.06 + 0.08 * std::fmod (n * 1e-5, 1.0);
        }

        expectBlocksMatchFrames (
            frames, [&] (int start, StereoFrame* out, int n)
            { CrackleGenerator::processWalls (left, right, halfWidths.data() + start, radii.data() + start, out, n); },
            [&] (int n) -> StereoFrame
            { return { plainLeft.process (halfWidths[(size_t) n], radii[(size_t) n]), plainRight.process (halfWidths[(size_t) n], radii[(size_t) n]) }; });

        // Equal countdowns show that both forms also agree on when the next event is due, beyond
        // the last compared frame.
        EXPECT_EQ (left.getCountdown(), plainLeft.getCountdown()) << (int) c.type;
        EXPECT_EQ (right.getCountdown(), plainRight.getCountdown()) << (int) c.type;
    }
}

TEST (DefectGenerators, ClicksForBothWallsMatchProcessPerFrame)
{
    struct Case
    {
        double leftAmount, rightAmount, rate;
        bool flushToZero; // decayed click filters fall silent only with it
    };

    for (const auto& c : { Case { 0.3, 0.3, 192000.0, true }, Case { 1.0, 0.0, 44100.0, true }, Case { 0.5, 0.2, 96000.0, false } })
    {
        const FlushToZero mode (c.flushToZero);
        ClickGenerator left, right;

        for (auto* clicks : { &left, &right })
        {
            clicks->prepare (c.rate);
            clicks->setType (PickupType::club);
            clicks->setRpm (78.0);
        }

        left.setAmount (c.leftAmount);
        right.setAmount (c.rightAmount);
        auto plainLeft = left, plainRight = right;

        // Twelve seconds at 78 RPM are 15.6 revolutions, which leaves room for clicks to come
        // round again.
        expectBlocksMatchFrames (
            (int) (12.0 * c.rate), [&] (int, StereoFrame* out, int n)
            { ClickGenerator::processWalls (left, right, out, n); },
            [&] (int) -> StereoFrame
            { return { plainLeft.process(), plainRight.process() }; });

        EXPECT_EQ (left.getCountdown(), plainLeft.getCountdown());
        EXPECT_EQ (right.getRepeatsLeft(), plainRight.getRepeatsLeft());
    }
}

TEST (DefectGenerators, WearForBothWallsMatchesProcessPerFrame)
{
    struct Case
    {
        double amount, rate;
        int resetLeftAt; // a reset of one wall restarts its analysis from the next frame
        bool narrow; // 128-bit vectors where the processor has wider ones
    };

    for (const auto& c : { Case { 0.3, 192000.0, -1, false }, Case { 1.0, 44100.0, 20000, false }, Case { 0.05, 96000.0, 1, false }, Case { 0.3, 192000.0, 5000, true } })
    {
        // Fixed states give each block generator and its per-frame partner the same draws, while
        // the two walls differ from each other.
        const SerialSeed leftState { 1.0, 11u }, rightState { 1.0, 12345u };
        WearGenerator left (leftState), right (rightState), plainLeft (leftState), plainRight (rightState);

        for (auto* wear : { &left, &right, &plainLeft, &plainRight })
        {
            wear->reserve (c.rate);
            wear->prepare (c.rate);
            wear->reset();
        }

        if (c.narrow)
        {
            left.useNarrowVectors();
            right.useNarrowVectors();
        }

        left.setAmount (-c.amount);
        plainLeft.setAmount (-c.amount);
        right.setAmount (c.amount);
        plainRight.setAmount (c.amount);

        const auto frames = (int) c.rate;
        std::vector<StereoFrame> walls ((size_t) frames);

        for (int n = 0; n < frames; ++n)
            walls[(size_t) n] = wallsAt (n, c.rate);

        expectBlocksMatchFrames (
            frames, [&] (int start, StereoFrame* out, int n)
            {
                // The block is split so the reset falls between the same two frames as in the
                // per-frame run. For 5000 the block starting at 4941 with 65 frames becomes 59 and
                // 6; for 1 the first part is empty. With -1 no block is split.
                if (start <= c.resetLeftAt && c.resetLeftAt < start + n)
                {
                    WearGenerator::processWalls (left, right, walls.data() + start, out, c.resetLeftAt - start);
                    left.reset();
                    WearGenerator::processWalls (left, right, walls.data() + c.resetLeftAt, out + c.resetLeftAt - start, start + n - c.resetLeftAt);
                }
                else
                {
                    WearGenerator::processWalls (left, right, walls.data() + start, out, n);
                } },
            [&] (int n) -> StereoFrame
            {
                // The reset comes before the frame is processed, matching the split above.
                if (n == c.resetLeftAt)
                    plainLeft.reset();

                return { plainLeft.process (walls[(size_t) n].left), plainRight.process (walls[(size_t) n].right) };
            });
    }
}
