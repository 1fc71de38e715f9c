/*
 * Checks sliding-window minima, maxima and running sums in two ways: against a plain ring that is
 * walked in full at every push, and by comparing block pushes with single pushes of the same
 * values. Input comes from a shape and an index, or from a seeded generator, so a run can be
 * repeated. Both sides receive each value before their results are compared, since an extreme or a
 * sum covers the window that includes the newest value. Nearly all comparisons are exact; only the
 * long-run average has a tolerance.
 */
#include "dsp/lathe/MovingSum.h"
#include "dsp/lathe/SlidingExtremum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

namespace
{
// Lengths around the block lengths (powers of two up to 1024, at most the window) and the ring
// that holds whole blocks.
const uint32_t windowLengths[] = { 1, 2, 3, 7, 8, 9, 63, 64, 65, 513, 1023, 1024, 1025, 2047, 4100 };

// Noise, and long runs that keep the extreme at the window's oldest end or at its newest.
enum class Shape
{
    noise,
    rising,
    falling,
    // Plateaus of 37 equal values, so the extreme is often held by many duplicates, and one
    // leaving must not end it while others remain.
    steps
};

// Only noise draws from the generator; the other shapes depend on the index alone.
double valueAt (Shape shape, int i, std::mt19937& random)
{
    std::uniform_real_distribution<double> value (-1.0, 1.0);

    switch (shape)
    {
        case Shape::rising:
            return 1.0e-3 * i;
        case Shape::falling:
            return -1.0e-3 * i;
        case Shape::steps:
            // The level climbs from -2 to 2 and drops back: indices 0 to 36 give -2, 37 to 73 give
            // -1, and 185 (185 / 37 = 5, remainder 0 by 5) gives -2 again.
            return (double) ((i / 37) % 5) - 2.0;
        case Shape::noise:
        default:
            return value (random);
    }
}

// The last values pushed, as the brute-force reference walks them at every push: a ring of
// plain doubles, since a deque's iterators cost tenfold where the tests run unoptimised.
class Window
{
public:
    // The window starts full of the fill, as the tested classes do after a reset, so the first
    // length pushes return the fill. The length must be at least 1, because push divides by the
    // size and the extremes start from the first slot.
    Window (uint32_t length, double fill)
        : values (length, fill)
    {
    }

    /** Returns the value that leaves. */
    double push (double x)
    {
        // Read before the overwrite: the slot about to be written holds the oldest value. With a
        // length of 1 that is the value of the push before.
        const auto leaving = values[next];
        values[next] = x;
        next = (next + 1) % values.size();
        return leaving;
    }

    double minimum() const
    {
        auto result = values[0];

        for (const auto v : values)
            result = v < result ? v : result;

        return result;
    }

    double maximum() const
    {
        auto result = values[0];

        for (const auto v : values)
            result = v > result ? v : result;

        return result;
    }

    // Added afresh on each call, so no rounding is carried from push to push. The order is that of
    // the slots, not of age, so an exact comparison with a running sum needs values whose sums do
    // not round.
    double sum() const
    {
        auto result = 0.0;

        for (const auto v : values)
            result += v;

        return result;
    }

private:
    std::vector<double> values;
    // The slot of the oldest value, which the next push replaces.
    std::size_t next = 0;
};

// Pick reads from the reference the extreme that matches the Extremum type. A failed ASSERT
// returns from this function only, so the caller still goes on to its next run.
template <typename Extremum, typename Pick>
void matchesBruteForce (Pick pick)
{
    std::mt19937 random (3);

    for (const auto shape : { Shape::noise, Shape::rising, Shape::falling, Shape::steps })
    {
        for (const auto length : windowLengths)
        {
            Extremum extremum;
            extremum.setLength (length);
            extremum.reset (0.25);
            Window window (length, 0.25);

            // The first length pushes drive out the fill, and the rest replace the whole window
            // about twice more. The extra 50 give the shortest windows a real run: 53 pushes at
            // length 1.
            for (int i = 0; i < 3 * (int) length + 50; ++i)
            {
                const double x = valueAt (shape, i, random);
                // With length 3, pushes 0 to 2 expect the fill 0.25 back, and push 3 expects the
                // value of push 0.
                const double expectedLeaving = window.push (x);

                ASSERT_EQ (extremum.push (x), expectedLeaving) << "length " << length << " push " << i;
                ASSERT_EQ (extremum.getExtreme(), pick (window)) << "length " << length << " push " << i << " shape " << (int) shape;
            }
        }
    }
}
} // namespace

TEST (SlidingExtremum, MinimumAndMaximumOfTheWindowAndTheValueLeavingIt)
{
    matchesBruteForce<SlidingMinimum> ([] (const Window& w)
                                       { return w.minimum(); });
    matchesBruteForce<SlidingMaximum> ([] (const Window& w)
                                       { return w.maximum(); });
}

TEST (SlidingExtremum, ShorterWindowWithinTheReservedRoomStartsFromItsFill)
{
    SlidingMaximum maximum;
    maximum.reserve (1000);
    maximum.setLength (1000);
    // Larger than anything that follows, so it would show in the maximum if it survived the change
    // of length and the reset.
    maximum.push (7.0);
    maximum.setLength (10);
    maximum.reset (-3.0);
    EXPECT_EQ (maximum.getExtreme(), -3.0);

    // Nine pushes leave one of the ten fill values, and -3 is still above -5. The tenth push
    // removes it.
    for (int i = 0; i < 9; ++i)
        maximum.push (-5.0);

    EXPECT_EQ (maximum.getExtreme(), -3.0) << "one fill value is still in the window";
    maximum.push (-5.0);
    EXPECT_EQ (maximum.getExtreme(), -5.0);

    // A reset in the middle of a block starts the window over from its fill.
    maximum.push (4.0);
    maximum.reset (-1.0);
    EXPECT_EQ (maximum.getExtreme(), -1.0);
    // The value that leaves is the new fill, not one pushed before the reset.
    EXPECT_EQ (maximum.push (-2.0), -1.0);
}

TEST (MovingSum, AverageOfTheLastValuesStaysExactOverManyWindows)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<double> value (0.0, 1.0);

    for (const uint32_t length : { 1u, 3u, 100u })
    {
        MovingAverage average;
        average.setLength (length);
        average.reset (2.0);
        EXPECT_EQ (average.getAverage(), 2.0);

        std::deque<double> window (length, 2.0);

        // Large values come and go, and small ones come last: what the large ones leave
        // behind must not linger in the sum.
        for (int i = 0; i < 997 * 21 + 500; ++i)
        {
            // The runs of 997 alternate, large ones first. The last 500 values fall in run 21,
            // which is odd and so small, and they outnumber the longest window of 100.
            const double x = (i / 997) % 2 == 0 ? value (random) * 1.0e9 : value (random) * 1.0e-3;
            window.pop_front();
            window.push_back (x);
            average.push (x);
        }

        double expected = 0.0;
        for (const auto x : window)
            expected += x;

        // The expected average is below 0.001, so the tolerance is 1e-12. A sum near 5e10 rounds
        // in steps of almost 1e-5, so a running sum that never shed that error would miss by far.
        EXPECT_NEAR (average.getAverage(), expected / length, 1.0e-12 * std::max (1.0, expected / length)) << length;
    }
}

TEST (MovingSum, StereoSumsBothChannels)
{
    StereoMovingSum sum;
    sum.setLength (4);
    sum.reset ({ 1.0, -1.0 });
    EXPECT_EQ (sum.getSum(), (StereoFrame { 4.0, -4.0 }));

    // One fill frame leaves as this one enters: 4 - 1 + 3 = 6 on the left, -4 + 1 + 3 = 0 on the
    // right.
    sum.push ({ 3.0, 3.0 });
    EXPECT_EQ (sum.getSum(), (StereoFrame { 6.0, 0.0 }));
}

TEST (SlidingWindows, BlockPushesGiveWhatSinglePushesGive)
{
    // Blocks shorter and longer than the extremum's blocks and the windows, so that runs end
    // at block ends, at the ring's end and at the sum's rebuild in every position.
    const int blockLengths[] = { 1, 7, 32, 33, 64, 1000, 3 };
    std::mt19937 random (9);

    for (const auto length : windowLengths)
    {
        for (const auto shape : { Shape::noise, Shape::steps })
        {
            SlidingMinimum minimumByValue, minimumByBlock;
            SlidingMaximum maximumByValue, maximumByBlock;
            MovingAverage averageByValue, averageByBlock;
            StereoMovingSum stereoByValue, stereoByBlock;

            for (auto* e : { &minimumByValue, &minimumByBlock })
                e->setLength (length);

            for (auto* e : { &maximumByValue, &maximumByBlock })
                e->setLength (length);

            for (auto* a : { &averageByValue, &averageByBlock })
                a->setLength (length);

            for (auto* a : { &stereoByValue, &stereoByBlock })
                a->setLength (length);

            int i = 0;

            // One pass through the block lengths is 1140 values. The 2100 extra make even a window
            // of length 1 meet the block of 1000 twice.
            for (int round = 0; i < 3 * (int) length + 2100; ++round)
            {
                const int count = blockLengths[(size_t) round % std::size (blockLengths)];
                std::vector<double> values, minima, maxima, sums;
                std::vector<StereoFrame> frames, stereoSums;

                for (int k = 0; k < count; ++k, ++i)
                {
                    values.push_back (valueAt (shape, i, random));
                    // The scaled right channel makes a mix-up of the two channels visible.
                    frames.push_back ({ values.back(), 1.0e6 * values.back() });
                }

                // The extremum's block push replaces each value with the extreme after it, so it
                // works on copies. The sums go to arrays of their own, which this also sizes.
                minima = maxima = sums = values;
                stereoSums = frames;
                minimumByBlock.push (minima.data(), count);
                maximumByBlock.push (maxima.data(), count);
                averageByBlock.push (values.data(), sums.data(), count);
                stereoByBlock.push (frames.data(), stereoSums.data(), count);

                for (int k = 0; k < count; ++k)
                {
                    minimumByValue.push (values[(size_t) k]);
                    maximumByValue.push (values[(size_t) k]);
                    averageByValue.push (values[(size_t) k]);
                    stereoByValue.push (frames[(size_t) k]);
                    ASSERT_EQ (minima[(size_t) k], minimumByValue.getExtreme()) << "length " << length << " value " << i;
                    ASSERT_EQ (maxima[(size_t) k], maximumByValue.getExtreme()) << "length " << length << " value " << i;
                    // Exact even though sums of noise round: the block form must round just as the
                    // single pushes do.
                    ASSERT_EQ (sums[(size_t) k], averageByValue.getSum()) << "length " << length << " value " << i;
                    ASSERT_EQ (stereoSums[(size_t) k], stereoByValue.getSum()) << "length " << length << " value " << i;
                }

                // The state left after the block must agree too, not only the values written out,
                // as the next block starts from it.
                ASSERT_EQ (minimumByBlock.getExtreme(), minimumByValue.getExtreme());
                ASSERT_EQ (maximumByBlock.getExtreme(), maximumByValue.getExtreme());
                ASSERT_EQ (averageByBlock.getSum(), averageByValue.getSum());
            }
        }
    }
}

TEST (SlidingWindows, AResetForgetsWhatTheRingHeldWhereverItFalls)
{
    // Before the reset the rings fill with values far outside those after it, so a slot read
    // before the fill reached it shows in the extremes or the sum. Eighths keep the sums exact.
    const int blockLengths[] = { 1, 7, 32, 33, 64, 1000, 3 };
    std::mt19937 random (11);
    std::uniform_int_distribution<int> eighths (-8, 8);
    constexpr double fill = 0.25;

    for (const auto length : windowLengths)
    {
        // The first count resets a window of 3 or more before it has filled once; the second
        // resets it after it has been replaced three times over.
        for (const auto pushesBefore : { length / 2 + 1, 3 * length + 5 })
        {
            SlidingMinimum minimumByValue, minimumByBlock;
            SlidingMaximum maximumByValue, maximumByBlock;
            MovingAverage averageByValue, averageByBlock, left, right;

            for (auto* e : { &minimumByValue, &minimumByBlock })
                e->setLength (length);

            for (auto* e : { &maximumByValue, &maximumByBlock })
                e->setLength (length);

            for (auto* a : { &averageByValue, &averageByBlock, &left, &right })
                a->setLength (length);

            for (uint32_t i = 0; i < pushesBefore; ++i)
            {
                // Both signs lie outside the later range of -1 to 1, so a leftover shows in the
                // minimum as well as in the maximum.
                const double x = i % 2 == 0 ? 150.0 : -150.0;
                minimumByValue.push (x);
                minimumByBlock.push (x);
                maximumByValue.push (x);
                maximumByBlock.push (x);
                averageByValue.push (x);
                averageByBlock.push (x);
                StereoFrame frame { x, -x };
                // The same frame serves as input and output; the left average takes x and the
                // right one -x.
                MovingAverage::pushSideBySide (left, right, &frame, &frame, 1);
            }

            for (auto* e : { &minimumByValue, &minimumByBlock })
                e->reset (fill);

            for (auto* e : { &maximumByValue, &maximumByBlock })
                e->reset (fill);

            for (auto* a : { &averageByValue, &averageByBlock, &left, &right })
                a->reset (fill);

            Window window (length, fill);
            int i = 0;

            for (int round = 0; i < 2 * (int) length + 40; ++round)
            {
                const int count = blockLengths[(size_t) round % std::size (blockLengths)];
                std::vector<double> values, minima, maxima, sums;
                std::vector<StereoFrame> frames;

                for (int k = 0; k < count; ++k)
                {
                    // Multiples of 0.125 from -1 to 1. The fill is one as well, so sums over the
                    // longest window are exact in a double whatever the order of adding.
                    values.push_back (eighths (random) / 8.0);
                    // The right channel receives only the fill after the reset, so its sum must
                    // stay at fill times length, 1025 for a length of 4100. Any other sum means an
                    // older value was read.
                    frames.push_back ({ values.back(), fill });
                }

                minima = maxima = sums = values;
                minimumByBlock.push (minima.data(), count);
                maximumByBlock.push (maxima.data(), count);
                averageByBlock.push (values.data(), sums.data(), count);
                MovingAverage::pushSideBySide (left, right, frames.data(), frames.data(), count);

                for (int k = 0; k < count; ++k, ++i)
                {
                    const double x = values[(size_t) k];
                    // The reference moves first, so its extremes and sum already include x when
                    // the single and block forms are held against them.
                    const double expectedLeaving = window.push (x);
                    const double minimum = window.minimum();
                    const double maximum = window.maximum();
                    const double sum = window.sum();

                    // Told only on a failure: a message built at every push costs more than the push.
                    const auto where = [&]
                    { return ::testing::Message() << "length " << length << ", reset after " << pushesBefore << ", push " << i; };
                    ASSERT_EQ (minimumByValue.push (x), expectedLeaving) << where();
                    ASSERT_EQ (maximumByValue.push (x), expectedLeaving) << where();
                    ASSERT_EQ (averageByValue.push (x), expectedLeaving) << where();
                    ASSERT_EQ (minimumByValue.getExtreme(), minimum) << where();
                    ASSERT_EQ (maximumByValue.getExtreme(), maximum) << where();
                    ASSERT_EQ (averageByValue.getSum(), sum) << where();
                    ASSERT_EQ (minima[(size_t) k], minimum) << where();
                    ASSERT_EQ (maxima[(size_t) k], maximum) << where();
                    ASSERT_EQ (sums[(size_t) k], sum) << where();
                    ASSERT_EQ (frames[(size_t) k].left, sum) << where();
                    ASSERT_EQ (frames[(size_t) k].right, fill * length) << where();
                }
            }
        }
    }
}
