#include "dsp/core/DelayLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Feeds 1, 2, 3, ... and returns what comes out.
std::vector<double> runRamp (MonoDelayLine& delay, int count, double first = 1.0)
{
    std::vector<double> data ((size_t) count);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = first + (double) i;

    delay.process (data.data(), count);
    return data;
}
} // namespace

TEST (DelayLine, EachSampleComesOutLengthSamplesLater)
{
    for (uint32_t length : { 0u, 1u, 5u, 40u })
    {
        MonoDelayLine delay;
        delay.setLength (length);

        const auto out = runRamp (delay, 100);

        for (uint32_t i = 0; i < 100; ++i)
            EXPECT_EQ (out[i], i < length ? 0.0 : 1.0 + i - length) << "length " << length << " at " << i;
    }
}

// process runs up to the ring's end at a time: blocks of any size, across the wrap, must give
// what pushing one sample at a time gives, with vectors of either width.
TEST (DelayLine, BlocksGiveWhatSingleSamplesGive)
{
    for (bool narrow : { false, true })
        for (uint32_t length : { 1u, 3u, 9u, 32u, 100u })
        {
            MonoDelayLine byBlock, bySample;
            if (narrow)
                byBlock.useNarrowVectors();

            byBlock.setLength (length);
            bySample.setLength (length);
            double next = 1.0;

            for (int count : { 1, 7, 32, 33, 5, 64, 2, 99 })
            {
                std::vector<double> block ((size_t) count);

                for (auto& x : block)
                    x = next++;

                auto expected = block;

                for (auto& x : expected)
                    x = bySample.push (x);

                byBlock.process (block.data(), count);
                ASSERT_EQ (block, expected) << "length " << length << ", block of " << count << (narrow ? ", narrow" : "");
            }
        }
}

// exchange stores what a function of the leaving sample returns, as a push of it would: a run
// at a time up to the ring's end and across its wrap.
TEST (DelayLine, ExchangeGivesWhatPushesOfTheLeavingSamplesGive)
{
    for (uint32_t length : { 1u, 3u, 32u, 100u })
    {
        MonoDelayLine byExchange, byPush;
        byExchange.setLength (length);
        byPush.setLength (length);
        double running = 0.0, expectedRunning = 0.0;

        for (int count : { 1, 7, 32, 5, 64, 2, 99, 100 })
        {
            count = std::min (count, (int) length);
            std::vector<double> seen ((size_t) count), expected ((size_t) count);

            byExchange.exchange (count, [&] (int i, double leaving)
                                 {
                                     seen[(size_t) i] = leaving;
                                     running = std::min (running, leaving) - 1.0;
                                     return running; });

            for (auto& x : expected)
            {
                x = byPush.oldest();
                expectedRunning = std::min (expectedRunning, x) - 1.0;
                byPush.push (expectedRunning);
            }

            ASSERT_EQ (seen, expected) << "length " << length << ", run of " << count;
            ASSERT_EQ (byExchange.getWritePosition(), byPush.getWritePosition());
        }
    }
}

TEST (DelayLine, LengthCountsFramesPlusSecondsRoundedUp)
{
    StereoDelayLine delay;
    delay.setLength (0.001, 44100.0, 3, {});
    EXPECT_EQ (delay.getLength(), 3u + 45u);

    delay.setLength (-1.0, 44100.0, 3, {});
    EXPECT_EQ (delay.getLength(), 3u);
}

TEST (DelayLine, ResizeKeepsNewestSamplesAndFillsOlderSlots)
{
    struct Case
    {
        uint32_t from, to;
        bool reserved;
    };

    const Case cases[] = { { 10, 20, false }, { 20, 10, false }, { 10, 20, true }, { 20, 10, true }, { 10, 14, false }, { 10, 14, true }, { 0, 4, false }, { 7, 7, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.from << " -> " << c.to << (c.reserved ? " reserved" : ""));
        MonoDelayLine delay;
        if (c.reserved)
            delay.reserve (64);

        delay.setLength (c.from);
        runRamp (delay, 33); // fed 1 .. 33, ring holds the newest c.from of them, write position not 0

        delay.setLength (0.0, 0.0, c.to, -1.0);
        EXPECT_EQ (delay.getLength(), c.to);

        // Flush the ring with zeros: first out come the fill slots, then the kept newest samples.
        std::vector<double> out (c.to, 0.0);
        delay.process (out.data(), (int) c.to);

        const uint32_t kept = std::min (c.from, c.to);
        for (uint32_t i = 0; i < c.to; ++i)
        {
            const double expected = i < c.to - kept ? -1.0 : 33.0 - (c.to - 1 - i);
            EXPECT_EQ (out[i], expected) << "slot " << i;
        }
    }
}

TEST (DelayLine, StereoFramesAndClear)
{
    StereoDelayLine delay;
    delay.setLength (2);

    StereoFrame frames[] = { { 1.0, -1.0 }, { 2.0, -2.0 }, { 3.0, -3.0 } };
    delay.process (frames, 3);
    EXPECT_EQ (frames[2], (StereoFrame { 1.0, -1.0 }));

    delay.clear ({ 0.5, 0.5 });
    delay.process (frames, 1);
    EXPECT_EQ (frames[0], (StereoFrame { 0.5, 0.5 }));
}

// A clear or a refill writes the new content only as the stream reaches it: whatever reads
// the ring next (a push, a block, an exchange, a resize or a reserve) must find the new
// content and none of what the ring held before, wherever the write position stood.
TEST (DelayLine, ClearAndRefillReachEachSlotBeforeAnythingReadsIt)
{
    struct Numbered final : MonoDelayLine::Source
    {
        void fill (uint32_t first, double* samples, uint32_t count) const noexcept override
        {
            for (uint32_t i = 0; i < count; ++i)
                samples[i] = 1000.0 + first + i;
        }
    };

    enum class Read
    {
        push,
        process,
        exchange,
        setLength,
        reserve
    };

    const Numbered numbered;

    for (const auto read : { Read::push, Read::process, Read::exchange, Read::setLength, Read::reserve })
        for (const uint32_t length : { 1u, 3u, 8u, 300u, 1000u })
            for (const bool refill : { false, true })
                for (const int pushedBefore : { 0, 5, 777 })
                {
                    MonoDelayLine delay;
                    delay.setLength (length);
                    runRamp (delay, pushedBefore, -5000.0);

                    std::vector<double> expected; // oldest first
                    for (uint32_t i = 0; i < length; ++i)
                        expected.push_back (refill ? 1000.0 + i : 0.5);

                    if (refill)
                        delay.refill (numbered);
                    else
                        delay.clear (0.5);

                    const auto where = ::testing::Message() << "read " << (int) read << ", length " << length << (refill ? ", refill" : ", clear") << " after " << pushedBefore;

                    // A few samples through first, so that the reads begin past the write position.
                    for (int i = 0; i < 2; ++i)
                    {
                        ASSERT_EQ (delay.push (i), expected.front()) << where;
                        expected.erase (expected.begin());
                        expected.push_back (i);
                    }

                    if (read == Read::setLength || read == Read::reserve)
                    {
                        if (read == Read::setLength)
                        {
                            delay.setLength (length + 10);
                            expected.insert (expected.begin(), 10, 0.0);
                        }
                        else
                        {
                            delay.reserve (length + 10);
                        }

                        const auto out = runRamp (delay, (int) expected.size(), 1.0);
                        ASSERT_EQ (out, expected) << where;
                        continue;
                    }

                    std::vector<double> out;
                    const int count = (int) length + 9;

                    if (read == Read::push)
                    {
                        for (int i = 0; i < count; ++i)
                            out.push_back (delay.push (1.0 + i));
                    }
                    else if (read == Read::process)
                    {
                        out = runRamp (delay, count, 1.0);
                    }
                    else
                    {
                        // At most the length at a time.
                        for (int done = 0; done < count;)
                        {
                            const int n = std::min (count - done, (int) length);
                            delay.exchange (n, [&] (int i, double leaving)
                                            {
                                                out.push_back (leaving);
                                                return 1.0 + done + i; });
                            done += n;
                        }
                    }

                    for (int i = 0; i < count; ++i)
                    {
                        expected.push_back (1.0 + i);
                        ASSERT_EQ (out[(size_t) i], expected[(size_t) i]) << where << ", sample " << i;
                    }
                }
}

namespace
{
struct NumberedSource final : MonoDelayLine::Source
{
    void fill (uint32_t first, double* samples, uint32_t count) const noexcept override
    {
        for (uint32_t i = 0; i < count; ++i)
            samples[i] = 1000.0 + first + i;
    }
};

/** The ring as a plain queue, oldest first: what every operation of the delay line means. */
struct NaiveRing
{
    std::vector<double> content;

    double push (double x)
    {
        if (content.empty())
            return x;

        const auto leaving = content.front();
        content.erase (content.begin());
        content.push_back (x);
        return leaving;
    }

    void setLength (size_t length, double fill)
    {
        if (length < content.size())
            content.erase (content.begin(), content.begin() + (std::ptrdiff_t) (content.size() - length));
        else
            content.insert (content.begin(), length - content.size(), fill);
    }

    void clear (double fill) { std::fill (content.begin(), content.end(), fill); }

    void refill()
    {
        for (size_t i = 0; i < content.size(); ++i)
            content[i] = 1000.0 + (double) i;
    }
};

/** Pushes count samples numbered from next through both, in blocks of varying size, and
    expects the same samples out. */
void expectSameStream (MonoDelayLine& delay, NaiveRing& naive, int count, double& next, const ::testing::Message& where)
{
    static constexpr int blocks[] = { 1, 32, 7, 256, 3, 100 };

    for (int done = 0, b = 0; done < count; ++b)
    {
        const int n = std::min (count - done, blocks[b % 6]);
        std::vector<double> block ((size_t) n), expected ((size_t) n);

        for (auto& x : block)
            x = next++;

        for (int i = 0; i < n; ++i)
            expected[(size_t) i] = naive.push (block[(size_t) i]);

        delay.process (block.data(), n);
        ASSERT_EQ (block, expected) << where << ", from output sample " << done;
        done += n;
    }
}
} // namespace

// A resize keeps the newest samples and puts the fill before them, whatever the write position
// and whatever of a clear or refill is still pending, both ways and within or past the
// reserved room; and what the resize leaves pending resizes again the same way.
TEST (DelayLine, ResizeGivesWhatANaiveRingGives)
{
    enum class Before
    {
        stream,
        clear,
        refill
    };

    struct Case
    {
        uint32_t from, to;
    };

    // Longer rings than the pending run's first write (256 slots) leave part of it pending.
    const Case cases[] = { { 300, 900 }, { 900, 300 }, { 1000, 700 }, { 700, 1000 }, { 1000, 400 }, { 1000, 1 }, { 1, 1000 }, { 5, 3 }, { 3, 5 }, { 0, 600 }, { 600, 0 } };
    const NumberedSource numbered;

    for (const auto& c : cases)
        for (const auto before : { Before::stream, Before::clear, Before::refill })
            for (const double position : { 0.0, 0.1, 0.45, 0.6, 0.99 })
                for (const bool reserved : { true, false })
                {
                    MonoDelayLine delay;
                    NaiveRing naive;
                    double next = 1.0;

                    if (reserved)
                        delay.reserve (1000);

                    delay.setLength (c.from);
                    naive.setLength (c.from, 0.0);
                    const auto where = ::testing::Message() << c.from << " -> " << c.to << ", before " << (int) before << ", position " << position << (reserved ? ", reserved" : "");

                    // The stream runs a while, then past the pending run's start into the ring.
                    expectSameStream (delay, naive, (int) c.from + 17, next, where);

                    if (before == Before::clear)
                    {
                        delay.clear (-2.0);
                        naive.clear (-2.0);
                    }
                    else if (before == Before::refill)
                    {
                        delay.refill (numbered);
                        naive.refill();
                    }

                    expectSameStream (delay, naive, (int) (position * c.from), next, where);

                    delay.setLength (0.0, 0.0, c.to, -1.0);
                    naive.setLength (c.to, -1.0);
                    ASSERT_EQ (delay.getLength(), c.to) << where;
                    expectSameStream (delay, naive, (int) (position * c.to) + 5, next, where);

                    // Again, longer and shorter, with what the resize before left pending; then
                    // the ring goes round.
                    for (const auto again : { std::max (c.from, c.to) - 1, std::min (c.from, c.to) / 2 + 1 })
                    {
                        delay.setLength (0.0, 0.0, again, -3.0 - again);
                        naive.setLength (again, -3.0 - again);
                        expectSameStream (delay, naive, 3, next, where);
                    }

                    expectSameStream (delay, naive, 2 * (int) std::max (c.from, c.to) + 3, next, where);
                }
}

// Any sequence of pushes, blocks, exchanges, clears, refills and resizes within the reserved
// room gives what the naive ring gives.
TEST (DelayLine, AnySequenceGivesWhatANaiveRingGives)
{
    const NumberedSource numbered;
    uint32_t state = 59;
    const auto draw = [&state] (uint32_t below)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };

    for (int run = 0; run < 40; ++run)
    {
        MonoDelayLine delay;
        NaiveRing naive;
        delay.reserve (1200);
        double next = 1.0;

        for (int step = 0; step < 60; ++step)
        {
            const auto where = ::testing::Message() << "run " << run << ", step " << step;
            const auto length = (uint32_t) naive.content.size();

            switch (draw (6))
            {
                case 0:
                case 1:
                {
                    const auto to = draw (4) == 0 ? draw (8) : draw (1200);
                    const auto fill = -1.0 - step;
                    delay.setLength (0.0, 0.0, to, fill);
                    naive.setLength (to, fill);
                    break;
                }
                case 2:
                    if (draw (2) == 0)
                    {
                        delay.clear (-0.5);
                        naive.clear (-0.5);
                    }
                    else
                    {
                        delay.refill (numbered);
                        naive.refill();
                    }
                    break;
                case 3:
                    if (length > 0)
                    {
                        const auto n = (int) std::min (length, 1 + draw (300));
                        std::vector<double> seen, expected;
                        delay.exchange (n, [&] (int, double leaving)
                                        {
                                            seen.push_back (leaving);
                                            return next; });

                        for (int i = 0; i < n; ++i)
                            expected.push_back (naive.push (next));

                        next += 1.0;
                        ASSERT_EQ (seen, expected) << where;
                    }
                    break;
                default:
                    expectSameStream (delay, naive, (int) draw (length + 40), next, where);
                    break;
            }

            ASSERT_EQ (delay.getLength(), naive.content.size()) << where;
        }
    }
}
