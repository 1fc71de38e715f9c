/*
 * Drives LatheEngine with known signals and compares the results with values worked out
 * beforehand, exactly where the path allows it. A typical test sets quality and parameters, calls
 * prepare for a rate, then reset, and pushes frames through runEngine; further runs on the same
 * engine continue from what its delay lines hold. Signal tests index their expected output by
 * getLatencySamples, so they lean on the latency tables checked before them. Eco at 96 kHz serves
 * for exact comparisons because it runs without resampling. The last group counts heap allocations
 * during processing and parameter changes.
 */
#include "EngineHarness.h"
#include "common/AllocationCounter.h"
#include "dsp/pickup/PickupTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr auto eco = Quality::eco, precise = Quality::precise, highest = Quality::highest;

//==============================================================================
struct OversamplingCase
{
    Quality quality;
    double sampleRate;
    uint32_t factor;
    int upTaps; // 0 for factor 1
};

// The rates sit close to the points where the factor steps down. Precise gives 4 at 88199 Hz, 2
// from 88200 and 1 from 176400; highest halves at 176400 and again at 352800. Eco has its limit
// elsewhere: it still doubles at exactly 48000 but no longer at 48000.5. The same factor can come
// with different taps: 4 has 345 taps for precise and 101 for highest.
const OversamplingCase oversamplingCases[] = {
    { eco, 44100.0, 2, 173 },
    { eco, 48000.0, 2, 173 },
    { eco, 48000.5, 1, 0 },
    { eco, 96000.0, 1, 0 },
    { precise, 44100.0, 4, 345 },
    { precise, 88199.0, 4, 345 },
    { precise, 88200.0, 2, 51 },
    { precise, 176399.0, 2, 51 },
    { precise, 176400.0, 1, 0 },
    { highest, 48000.0, 8, 689 },
    { highest, 88200.0, 4, 101 },
    { highest, 176399.0, 4, 101 },
    { highest, 176400.0, 2, 23 },
    { highest, 352799.0, 2, 23 },
    { highest, 352800.0, 1, 0 },
};

TEST (LatheEngineOversampling, QualityAndRateChooseFactorAndSamplerPair)
{
    for (const auto& c : oversamplingCases)
    {
        SCOPED_TRACE (testing::Message() << "quality " << (int) c.quality << " at " << c.sampleRate);
        // The last argument is the choice in force before the call, factor 4 with pair 1. Where
        // the new factor is 1 no pair is needed, and that index 1 must come back unchanged.
        const auto choice = LatheEngine::chooseOversampling (c.quality, c.sampleRate, { 4, 1 });
        EXPECT_EQ (choice.factor, c.factor);

        // The pair is checked through the engine's own tables and not against a literal index, so
        // the order in which the pairs are stored is free to change.
        if (c.factor > 1)
        {
            EXPECT_EQ (LatheEngine::samplerFactors[(size_t) choice.pairIndex], c.factor);
            EXPECT_EQ (LatheEngine::samplerTaps[(size_t) choice.pairIndex], c.upTaps);
        }
        else
        {
            EXPECT_EQ (choice.pairIndex, 1) << "factor 1 keeps the pair last used";
        }
    }
}

TEST (LatheEngineOversampling, PreparedEngineRunsTheChosenPair)
{
    LatheEngine engine;
    engine.setQuality (eco);
    engine.prepare (48000.0, 1);
    EXPECT_EQ (engine.getOversamplingFactor(), 2u);
    EXPECT_EQ (engine.getUpSamplerTaps(), 173);
    EXPECT_EQ (engine.getDownSamplerTaps(), 172);

    engine.setQuality (highest);
    engine.prepare (88200.0, 1);
    EXPECT_EQ (engine.getOversamplingFactor(), 4u);
    EXPECT_EQ (engine.getUpSamplerTaps(), 101);
    EXPECT_EQ (engine.getDownSamplerTaps(), 101);

    // The taps tell a kept choice from a fallback. Precise at 44.1 kHz would also give factor 4,
    // but with 345 taps instead of the 101 left over from highest at 88.2 kHz.
    engine.setQuality (static_cast<Quality> (7));
    engine.prepare (44100.0, 1);
    EXPECT_EQ (engine.getOversamplingFactor(), 4u) << "an unknown quality keeps the current choice";
    EXPECT_EQ (engine.getUpSamplerTaps(), 101);
}

//==============================================================================
TEST (LatheEngineLatency, PreprocessorLatencyFollowsTheRate)
{
    const struct
    {
        double sampleRate;
        uint32_t latency;
    } cases[] = { { 44100.0, 3552 }, { 48000.0, 3696 }, { 88200.0, 7056 }, { 96000.0, 7344 } };

    // One engine goes through the four rates in turn, so a latency left over from the previous
    // prepare would show. The figures are not proportional to the rate: twice 3552 is 7104, yet
    // 88.2 kHz expects 7056.
    LatheEngine engine;

    for (const auto& c : cases)
    {
        engine.prepare (c.sampleRate, 1);
        EXPECT_EQ (engine.getPreprocessorLatency(), c.latency) << c.sampleRate;
    }
}

// The samplers', the stylus carver's and the pickup's delays, padded to whole host frames.
TEST (LatheEngineLatency, SamplersAndLatheAddWholeHostFrames)
{
    const struct
    {
        Quality quality;
        double sampleRate;
        // The sums in the table count frames at the oversampled rate and end in the padding that
        // makes them divisible by the factor. Eco at 44.1 kHz has 172 + 78 + 91 = 341; one more
        // makes 342, which is 171 host frames. The padding has to be written out, since integer
        // division would silently drop a remainder.
        uint32_t samplerAndLatheFrames;
    } cases[] = {
        { eco, 44100.0, (172 + 78 + 91 + 1) / 2 }, // 2x at 88.2 kHz
        { precise, 44100.0, (344 + 157 + 170 + 1) / 4 }, // 4x at 176.4 kHz
        { highest, 44100.0, (688 + 315 + 330 + 3) / 8 }, // 8x at 352.8 kHz
        { precise, 88200.0, (50 + 157 + 170 + 1) / 2 }, // 2x at 176.4 kHz
        { highest, 88200.0, (100 + 315 + 330 + 3) / 4 }, // 4x at 352.8 kHz
        { highest, 192000.0, (22 + 343 + 358 + 1) / 2 }, // 2x at 384 kHz
        { eco, 96000.0, 85 + 98 }, // no oversampling
    };

    for (const auto& c : cases)
    {
        LatheEngine engine;
        engine.setQuality (c.quality);
        engine.prepare (c.sampleRate, 1);
        EXPECT_EQ (engine.getLatencySamples(), engine.getPreprocessorLatency() + c.samplerAndLatheFrames)
            << "quality " << (int) c.quality << " at " << c.sampleRate;
    }
}

TEST (LatheEngineLatency, ReportedLatencyAtEachRateAndQuality)
{
    // These totals tie the two tests above together. At 44.1 kHz the pre-processors take 3552
    // frames, to which eco adds 171 and precise 168, giving 3723 and 3720.
    const struct
    {
        double sampleRate;
        // These members hold latencies but share their names with the Quality constants. In the
        // loop below a bare eco is still the quality, while c.eco is the expected figure.
        uint32_t eco, precise, highest;
    } cases[] = {
        { 44100.0, 3723, 3720, 3719 },
        { 48000.0, 3874, 3871, 3870 },
        { 88200.0, 7225, 7245, 7243 },
        { 96000.0, 7527, 7547, 7545 },
    };

    for (const auto& c : cases)
    {
        for (const auto quality : { eco, precise, highest })
        {
            LatheEngine engine;
            engine.setQuality (quality);
            engine.prepare (c.sampleRate, 1);
            const auto expected = quality == eco ? c.eco : (quality == precise ? c.precise : c.highest);
            EXPECT_EQ (engine.getLatencySamples(), expected) << "quality " << (int) quality << " at " << c.sampleRate;
        }
    }
}

//==============================================================================
struct NullCase
{
    Quality quality;
    double sampleRate;
    // The defaults describe fixed pitch, where no look-ahead is expected even though the type is
    // club, so the plain cases need to give only quality and rate.
    bool variablePitch = false;
    PickupType type = PickupType::club;
    uint32_t lookAhead = 0; // frames by which every path lags the reported latency
};

class LatheEngineNull : public testing::TestWithParam<NullCase>
{
};

// With the pre-processors and the lathe off, the wet path is the input through the samplers:
// a linear-phase response centred exactly on the reported latency, and a gain before the
// lathe stage is undone after it. In variable pitch with a pickup type every path also waits
// for the lathe's look-ahead, which the host is not told of, so that switching the lathe on
// does not move the programme; with "Lathe: Input" none does.
TEST_P (LatheEngineNull, OutputIsInputDelayedByTheLatency)
{
    // The names bind by position, so their order has to follow the member order of NullCase.
    const auto [quality, sampleRate, variablePitch, type, lookAhead] = GetParam();
    auto engine = makeNullEngine (sampleRate, quality, variablePitch);
    engine->setPickupType (type, 1234, sampleRate);
    engine->reset();
    engine->setGainAndWidth (2.0, 1.0, ExcursionScale {});
    ASSERT_EQ (engine->getLookAheadSamples(), lookAhead);
    // The true delay is the reported one plus the look-ahead. Eco at 44.1 kHz in variable pitch
    // gives 3723 + 39690 = 43413 frames.
    const auto latency = (size_t) (engine->getLatencySamples() + lookAhead);

    // With 500 frames before the impulse and 400 after its delayed centre, the 299 frames compared
    // on either side of the centre stay inside the buffer.
    const size_t impulseAt = 500;
    std::vector<StereoFrame> input (impulseAt + latency + 400);
    input[impulseAt] = { 1.0, -0.5 };
    const auto output = runEngine (*engine, input);

    const size_t centre = impulseAt + latency;
    // The sum of an impulse response is its gain at 0 Hz. A result of 1 therefore shows unity gain
    // through the samplers and the gain of 2 undone; left standing, it would give 2. The check
    // inside the loop lets no sample exceed the one at the centre, which pins the peak to the
    // latency.
    double sum = 0.0;

    for (size_t i = 0; i < output.size(); ++i)
    {
        sum += output[i].left;
        EXPECT_LE (std::abs (output[i].left), std::abs (output[centre].left)) << i;
    }

    EXPECT_NEAR (sum, 1.0, 1e-6);
    // The right input is -0.5 times the left, so finding the same ratio at the centre shows that
    // both channels get the same response and do not leak into each other.
    EXPECT_NEAR (output[centre].right, -0.5 * output[centre].left, 1e-12);

    // Mirror symmetry about the centre is what linear phase means for an impulse response. A delay
    // that was off by a fraction of a frame would break it even if the peak stayed in place.
    for (size_t k = 1; k < 300; ++k)
        ASSERT_NEAR (output[centre + k].left, output[centre - k].left, 1e-12) << "asymmetric at " << k;

    // A programme well inside the pass band comes out as the delayed input.
    std::vector<StereoFrame> programme (latency + 3000);

    // The channels carry different tones, so swapped or mixed channels cannot pass.
    for (size_t i = 100; i < programme.size(); ++i)
    {
        const double t = (double) i / sampleRate;
        programme[i] = { 0.5 * std::sin (2 * M_PI * 440.0 * t) + 0.3 * std::sin (2 * M_PI * 3100.0 * t),
                         0.4 * std::sin (2 * M_PI * 1000.0 * t) };
    }

    // Without this the programme would start on top of what the impulse run left in the delay
    // lines.
    engine->reset();
    const auto delayed = runEngine (*engine, programme);

    // The tones begin abruptly at frame 100, and that onset contains frequencies the samplers do
    // not pass unchanged. Starting 400 frames after the latency gives it 300 frames to ring out
    // before the comparison.
    for (size_t i = latency + 400; i < programme.size(); ++i)
    {
        ASSERT_NEAR (delayed[i].left, programme[i - latency].left, 1e-4) << i;
        ASSERT_NEAR (delayed[i].right, programme[i - latency].right, 1e-4) << i;
    }
}

// The three non-zero look-aheads are 0.9 s in host frames: 39690 at 44.1 kHz, 43200 at 48 kHz and
// 86400 at 96 kHz. Those cases also differ in quality, so the value must follow the host rate and
// not the oversampled one.
INSTANTIATE_TEST_SUITE_P (QualitiesAndRates,
                          LatheEngineNull,
                          testing::Values (NullCase { eco, 44100.0 },
                                           NullCase { precise, 44100.0 },
                                           NullCase { highest, 44100.0 },
                                           NullCase { eco, 48000.0 },
                                           NullCase { precise, 48000.0 },
                                           NullCase { highest, 48000.0 },
                                           NullCase { eco, 96000.0 },
                                           NullCase { precise, 96000.0 },
                                           NullCase { highest, 96000.0 },
                                           NullCase { eco, 44100.0, true, PickupType::latheInput, 0 },
                                           NullCase { precise, 48000.0, true, PickupType::latheInput, 0 },
                                           NullCase { highest, 96000.0, true, PickupType::latheInput, 0 },
                                           NullCase { eco, 44100.0, true, PickupType::club, 39690 },
                                           NullCase { precise, 48000.0, true, PickupType::latheFeedback, 43200 },
                                           NullCase { highest, 96000.0, true, PickupType::hifi, 86400 }));

//==============================================================================
// The gain before the lathe stage is undone after it by a compensation delayed as long as the
// wet path, also across changes shorter and longer than that delay. Factor 1 keeps the samplers
// out and the gains are powers of two, so the output is the input exactly.
TEST (LatheEngineGain, CompensationFollowsItsGainThroughTheWetDelay)
{
    auto engine = makeNullEngine (96000.0, eco);
    ASSERT_EQ (engine->getOversamplingFactor(), 1u);
    const auto latency = (size_t) engine->getLatencySamples();
    // The shortest segment below grows to 64 frames and is meant to be shorter than the delay.
    ASSERT_GT (latency, 64u);

    struct Segment
    {
        double gain;
        size_t frames;
    };

    // At the latency of 7527 frames, the 0.5 and 4.0 segments last 3776 and 64 frames. Three gain
    // changes are then inside the wet delay at once, so a compensation that remembered only one
    // pending gain would undo the wrong one.
    const Segment segments[] = { { 2.0, 3 * latency }, { 0.5, latency / 2 }, { 4.0, 32 }, { 0.25, 2 * latency }, { 1.0, 2 * latency } };
    std::vector<StereoFrame> input, output;

    for (const auto& segment : segments)
    {
        // Rounds down to a multiple of 32 and adds 32 more, so a segment is never empty: 32
        // becomes 64, and latency / 2 = 3763 becomes 3776.
        const auto part = makeNoise (segment.frames / 32 * 32 + 32, (int) input.size(), false);
        engine->setGainAndWidth (segment.gain, 1.0, ExcursionScale {});
        // The frames played so far are passed as the start, so the position runs on across
        // segments while the engine keeps its delayed audio.
        const auto out = runEngine (*engine, part, input.size());
        input.insert (input.end(), part.begin(), part.end());
        output.insert (output.end(), out.begin(), out.end());
    }

    // The extra 100 frames skip the start fade, which lasts 48 frames at this rate and would spoil
    // an exact comparison.
    for (size_t i = latency + 100; i < output.size(); ++i)
        ASSERT_EQ (output[i], input[i - latency]) << i;
}

//==============================================================================
// Factor 1 (Eco at 96 kHz) keeps the samplers out, so the ramp is exact.
TEST (LatheEngineFades, StartFadeRisesLinearlyAfterReset)
{
    auto engine = makeNullEngine (96000.0, eco);
    ASSERT_EQ (engine->getOversamplingFactor(), 1u);
    const auto latency = (size_t) engine->getLatencySamples();
    const size_t length = 48; // floor (96000 x 0.0005 + 0.5)

    // A constant input of 1.0 turns the output into the fade gain itself: 0 at the latency, 1/48
    // one frame later and 1 after 48 frames.
    const auto output = runEngine (*engine, std::vector<StereoFrame> (latency + 200, StereoFrame { 1.0, 1.0 }));

    for (size_t i = 0; i < latency; ++i)
        ASSERT_EQ (output[i].left, 0.0);

    for (size_t k = 0; k < length; ++k)
        ASSERT_DOUBLE_EQ (output[latency + k].left, (double) k / (double) length) << k;

    EXPECT_EQ (output[latency + length].left, 1.0);
}

TEST (LatheEngineFades, BypassFadesToTheDelayedDryInput)
{
    for (const double sampleRate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (sampleRate);
        // Prepared without a reset, the wet path rests on silence: the output is the dry part alone.
        LatheEngine engine;
        engine.getLathe().setFixedPitch (0.001 / 7.0);
        engine.setLatheActive (false);
        engine.setBypass (false);
        engine.prepare (sampleRate, 1);
        const auto latency = (size_t) engine.getLatencySamples();
        // The bypass fade takes 50 ms, rounded to the nearest frame: 2205 at 44.1 kHz and 2400 at
        // 48 kHz.
        const auto h = (size_t) std::floor (sampleRate * 0.05 + 0.5);

        // Longer than the latency, so the dry delay holds nothing but this constant when bypass is
        // switched on. From then on the output shows the fade gain directly, with the sign telling
        // the channels apart.
        const std::vector<StereoFrame> constant (latency + 64, StereoFrame { 1.0, -1.0 });
        const auto settled = runEngine (engine, constant);
        // With bypass off the dry input must not be heard at all, although it has already come
        // through its delay.
        ASSERT_EQ (settled.back().left, 0.0);

        engine.setBypass (true);
        const auto output = runEngine (engine, std::vector<StereoFrame> (h + 64, StereoFrame { 1.0, -1.0 }), constant.size());

        for (size_t k = 0; k <= h; ++k)
        {
            ASSERT_NEAR (output[k].left, (double) k / (double) h, 1e-12) << k;
            ASSERT_NEAR (output[k].right, -(double) k / (double) h, 1e-12) << k;
        }

        EXPECT_EQ (output.back().left, 1.0);

        // Resting on bypass, the output is the input delayed by exactly the latency.
        std::vector<StereoFrame> ramp (latency + 200);
        // No two frames are alike and the left channel starts at 2, clear of the constant 1 before
        // it, so a delay wrong by a single frame cannot pass.
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = { 2.0 + (double) i, -(double) i };

        const auto delayed = runEngine (engine, ramp, constant.size() + output.size());

        // The first frames out are still the constant that was waiting in the dry delay; the ramp
        // follows once the latency has passed.
        for (size_t i = 0; i < ramp.size(); ++i)
            ASSERT_EQ (delayed[i], i < latency ? (StereoFrame { 1.0, -1.0 }) : ramp[i - latency]) << i;
    }
}
//==============================================================================
TEST (LatheEngineLatheStage, ZeroWidthKeepsATenThousandthOfTheSide)
{
    auto engine = makeNullEngine (96000.0, eco);
    engine->setGainAndWidth (2.0, 0.0, ExcursionScale {});
    const auto latency = (size_t) engine->getLatencySamples();

    const auto input = makeNoise (latency + 500, 9, false);
    const auto output = runEngine (*engine, input);

    // Mid and side are taken apart again to test them separately. Left 0.4 and right 0.2 have mid
    // 0.3 and side 0.1; the side shrinks to 0.00001, so the output is 0.30001 and 0.29999. The
    // gain of 2 must have cancelled in both.
    for (size_t i = latency + 100; i < output.size(); ++i)
    {
        const auto& in = input[i - latency];
        const double mid = (output[i].left + output[i].right) * 0.5;
        const double side = (output[i].left - output[i].right) * 0.5;
        ASSERT_NEAR (mid, (in.left + in.right) * 0.5, 1e-12);
        ASSERT_NEAR (side, (in.left - in.right) * 0.5 * 0.0001, 1e-12);
    }
}

TEST (LatheEngineLatheStage, PeakHoldKeepsTheLargestMagnitudeForItsWindow)
{
    auto engine = makeNullEngine (96000.0, eco);
    const auto latency = (size_t) engine->getLatencySamples();
    // The hold lasts 0.15 s, which is 14400 frames at this rate.
    const auto window = (size_t) std::ceil (96000.0 * 0.15);

    std::vector<StereoFrame> input (latency + 128);
    input[64] = { -0.8, 0.25 };
    // The input runs on past the latency so that the single frame has gone through the engine
    // before the hold is read. Its left value is negative, so a hold of 0.8 shows that magnitudes
    // are compared and not signed values.
    runEngine (*engine, input);
    EXPECT_EQ (engine->getPeakHold(), std::make_pair (0.8, 0.25));

    // The hold restarts from the current frame once its window has passed.
    runEngine (*engine, std::vector<StereoFrame> (window), input.size());
    EXPECT_EQ (engine->getPeakHold(), std::make_pair (0.0, 0.0));
}

// The editor reads the peak hold on its own thread while blocks run, without a lock.
TEST (LatheEngineLatheStage, PeakHoldIsReadWhileTheEngineProcesses)
{
    auto engine = makeNullEngine (48000.0, eco);
    const auto input = makeNoise (48000, 5, false);
    std::atomic<bool> done { false };
    std::atomic<int> outOfRange { 0 };

    std::thread editor ([&]
                        {
                            while (! done)
                            {
                                // The condition below is written as a negated range, so a NaN
                                // counts as out of range too; comparing for values outside the
                                // range would let it through.
                                const auto [left, right] = engine->getPeakHold();

                                // The input stays below 0.5; the oversampling filters ring a little above it.
                                if (! (left >= 0.0 && left < 1.0 && right >= 0.0 && right < 1.0))
                                    ++outOfRange;
                            } });

    runEngine (*engine, input);
    // The flag ends the reader's loop, and the join must come before the engine and the counters
    // go out of scope, since the thread uses them by reference. An ASSERT between start and join
    // could return early and destroy a running thread, which ends the program.
    done = true;
    editor.join();

    EXPECT_EQ (outOfRange.load(), 0);
    // Rules out a pass in which the hold simply stayed at zero.
    EXPECT_GT (engine->getPeakHold().first, 0.4);
}

//==============================================================================
TEST (LatheEngineSides, SideListAndRangesFollowTheLatheRate)
{
    LatheEngine engine; // quality 1: factor 4 at 44.1 kHz
    engine.prepare (44100.0, 1);
    engine.setNumSides (3);
    ASSERT_EQ (engine.getNumSides(), 3);

    // The range is given as start and end in host frames and comes back in seconds. The lathe
    // keeps it at its own rate, 441000 x 4 = 1764000, while the level recorder stays in host
    // frames.
    engine.setSideRange (44100 * 10, 44100 * 20, 45.0, 0.5, 44100.0, 1);
    engine.setSideRange (0, 44100 * 7, 33.333333333333336, 0.5, 44100.0, 2);

    auto ranges = engine.getSideTimeRanges();
    ASSERT_EQ (ranges.size(), 3u);
    EXPECT_EQ (ranges[1], std::make_pair (10.0, 20.0));
    EXPECT_EQ (engine.getLathe().getSide (1).getRange().first, 44100 * 10 * 4);
    EXPECT_EQ (engine.getLevelRecorder (1).getRecordCount(), 3u);
    EXPECT_EQ (engine.getLevelRecorder (1).getStartSample(), 44100 * 10);
    EXPECT_EQ (engine.getLevelRecorder (2).getRecordCount(), 2u);
    // A record of 132300 frames is 3 s at 44.1 kHz. The 7 s of this side are 308700 frames, which
    // hold two full records.
    EXPECT_EQ (engine.getLevelRecorder (2).getRecordLength(), 132300u);

    // The later sides move down by one, and the recorders must move with them: the 10 to 20 s side
    // and its three records are now at index 0.
    engine.removeSide (0);
    ranges = engine.getSideTimeRanges();
    ASSERT_EQ (ranges.size(), 2u);
    EXPECT_EQ (ranges[0], std::make_pair (10.0, 20.0));
    EXPECT_EQ (engine.getLevelRecorder (0).getRecordCount(), 3u);

    // The first call removes the 10 to 20 s side and leaves the 0 to 7 s one; the second finds a
    // single side and must do nothing.
    engine.removeSide (0);
    engine.removeSide (0);
    EXPECT_EQ (engine.getNumSides(), 1) << "the last side stays";
    EXPECT_EQ (engine.getSideTimeRanges()[0], std::make_pair (0.0, 7.0));

    // A side added after prepare must get a recorder set up for the current rate as well.
    engine.setNumSides (2);
    EXPECT_EQ (engine.getLevelRecorder (1).getRecordLength(), 132300u);
}
//==============================================================================
// A pre-processor is designed again only for a new cutoff, slope or rate: after any history of
// settings, switches, qualities and rates the engine plays what one set up afresh plays.
TEST (LatheEngineFilters, DesignsFollowEveryNewSettingAndRate)
{
    struct Setting
    {
        bool on;
        double cutoffHz;
        int slope; // 0 .. 2
    };

    struct Step
    {
        // A set step reads only the setting. A prepare step reads only the rate, and a quality
        // step goes to eco and back to precise at that rate.
        enum
        {
            set,
            prepare,
            quality
        } kind;
        Setting setting;
        double rate;
    };

    const auto apply = [] (LatheEngine& engine, Setting s)
    {
        // One setting drives all three filters, with the cutoff scaled for each: 150 Hz becomes
        // 37.5 Hz, 150 Hz and 9000 Hz. The elliptical slopes are numbered one higher, hence slope
        // + 1.
        engine.setExcursionHighPass (s.on, s.cutoffHz / 4.0, static_cast<ExcursionHighPass::Slope> (s.slope));
        engine.setEllipticalHighPass (s.on, s.cutoffHz, static_cast<EllipticalHighPass::Slope> (s.slope + 1));
        engine.setVelocityLowPass (s.on, s.cutoffHz * 60.0, static_cast<VelocityLowPass::Slope> (s.slope));
    };

    // The last setting of each history is the one it ends on.
    const Setting a { true, 150.0, 2 }, otherSlope { true, 150.0, 0 }, otherCutoff { true, 90.0, 2 }, aOff { false, 150.0, 2 };
    // Each history aims at one way to keep a stale design: settings made before the first prepare,
    // or carried to another rate; a change of slope alone or cutoff alone; switching on with
    // cutoff and slope unchanged; leaving a rate and returning; and changing a cutoff and
    // restoring it after a trip through eco.
    const std::vector<std::vector<Step>> histories {
        { { Step::set, a, 0.0 }, { Step::prepare, {}, 48000.0 } },
        { { Step::prepare, {}, 44100.0 }, { Step::set, a, 0.0 }, { Step::prepare, {}, 48000.0 } },
        { { Step::prepare, {}, 48000.0 }, { Step::set, a, 0.0 }, { Step::set, otherSlope, 0.0 } },
        { { Step::prepare, {}, 48000.0 }, { Step::set, a, 0.0 }, { Step::set, otherCutoff, 0.0 } },
        { { Step::prepare, {}, 48000.0 }, { Step::set, aOff, 0.0 }, { Step::set, a, 0.0 } },
        { { Step::prepare, {}, 48000.0 }, { Step::set, a, 0.0 }, { Step::prepare, {}, 44100.0 }, { Step::prepare, {}, 48000.0 } },
        { { Step::prepare, {}, 48000.0 }, { Step::set, a, 0.0 }, { Step::quality, {}, 48000.0 }, { Step::set, otherCutoff, 0.0 }, { Step::set, a, 0.0 } },
    };

    const auto input = makeNoise (12000, 5, false);

    for (size_t h = 0; h < histories.size(); ++h)
    {
        // Finds the setting the history ends on, which is the only one the fresh engine is given.
        Setting last {};

        for (const auto& step : histories[h])
            if (step.kind == Step::set)
                last = step.setting;

        auto fresh = makeNullEngine (48000.0, precise);
        fresh->setPreprocessorsActive (true);
        apply (*fresh, last);
        fresh->reset();
        const auto expected = runEngine (*fresh, input);

        // Set up by hand because makeNullEngine returns an engine already prepared, and the first
        // history needs its settings to arrive before any prepare.
        LatheEngine engine;
        engine.getLathe().setFixedPitch (0.001 / 7.0);
        engine.setQuality (precise);
        engine.setGainAndWidth (1.0, 1.0, ExcursionScale {});
        engine.setPreprocessorsActive (true);
        engine.setLatheActive (false);
        engine.setBypass (false);

        for (const auto& step : histories[h])
        {
            if (step.kind == Step::set)
            {
                apply (engine, step.setting);
            }
            else
            {
                engine.setQuality (step.kind == Step::quality ? eco : precise);
                engine.prepare (step.rate, 1234);

                if (step.kind == Step::quality)
                {
                    engine.setQuality (precise);
                    engine.prepare (step.rate, 1234);
                }
            }
        }

        // Clears the audio state left by the history, so that any remaining difference must come
        // from the settings or designs.
        engine.reset();
        const auto output = runEngine (engine, input);

        for (size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ (output[i], expected[i]) << "history " << h << ", frame " << i;
    }
}

//==============================================================================
TEST (LatheEngineRealtime, ProcessDoesNotAllocate)
{
    for (const auto quality : { eco, precise, highest })
    {
        auto engine = makeNullEngine (44100.0, quality);
        engine->setPreprocessorsActive (true);
        engine->setExcursionHighPass (true, 25.0, ExcursionHighPass::Slope::dB24);
        engine->setEllipticalHighPass (true, 120.0, EllipticalHighPass::Slope::dB18);
        engine->setVelocityLowPass (true, 12000.0, VelocityLowPass::Slope::dB18);
        engine->setLatheActive (true);
        engine->setGainAndWidth (1.5, 0.5, ExcursionScale {});
        engine->reset();

        const auto input = makeNoise (6000, 11, false);
        int allocations = 0;

        {
            const AllocationCounter counted;

            // Blocks of 33 frames do not divide 6000, so the last one has only 27. Bypass turns on
            // at frame 3003, which brings its fade into the count, and the third argument of
            // process changes at frame 4026.
            for (size_t start = 0; start < input.size(); start += 33)
            {
                StereoBlock block;
                block.count = (int) std::min<size_t> (33, input.size() - start);
                std::copy (input.begin() + (long) start, input.begin() + (long) start + block.count, block.frames);
                engine->setBypass (start > 3000);
                engine->process (block, start, start < 4000, false);
            }

            // The count is read while the counter is still alive and checked after its scope, so
            // the test's own reporting stays out of it.
            allocations = counted.get();
        }

        EXPECT_EQ (allocations, 0) << "quality " << (int) quality;
    }
}

// The processor dispatches parameter changes on the audio thread between sub-blocks, so a
// redesign of a prepared filter must not touch the heap either.
TEST (LatheEngineRealtime, RedesigningThePreprocessorsDoesNotAllocate)
{
    auto engine = makeNullEngine (48000.0, precise);
    int allocations = 0;

    {
        const AllocationCounter counted;

        // The cutoffs move with the slope, so no call repeats the previous design and gets
        // skipped. At slope 1 the elliptical filter is switched off, and the next pass switches it
        // on again.
        for (const int slope : { 0, 1, 2 })
        {
            engine->setExcursionHighPass (true, 20.0 + slope, static_cast<ExcursionHighPass::Slope> (slope));
            engine->setEllipticalHighPass (slope != 1, 150.0 + slope, static_cast<EllipticalHighPass::Slope> (slope + 1));
            engine->setVelocityLowPass (true, 9000.0 + slope, static_cast<VelocityLowPass::Slope> (slope));
        }

        engine->setExcursionHighPass (false, 45.0, ExcursionHighPass::Slope::dB24);
        allocations = counted.get();
    }

    EXPECT_EQ (allocations, 0);
}

// Pickup type, speed, pitch mode, seed and quality reach the lathe between sub-blocks on the
// audio thread, and a type change is rebuilt inside a block at the end of its hold: none of
// them may touch the heap.
TEST (LatheEngineRealtime, PickupTypeSpeedPitchSeedAndQualityChangesAllocateNothing)
{
    constexpr double rate = 48000.0;
    auto engine = makeNullEngine (rate, eco);
    engine->setLatheActive (true);
    engine->setPickupType (PickupType::hifi, 100, rate);
    // The range covers 1200 s, far more than the roughly 2.2 s played here, so the position stays
    // inside it throughout.
    engine->setActiveSideRange (0, (int64_t) (1200 * rate), 100.0 / 3.0, 0.5, rate);
    auto& pickup = engine->getLathe().getPickup();
    pickup.setWear (true, 0.3);
    pickup.setDust (true, 1.0);
    pickup.setNoise (true, 1.0);
    engine->reset();

    const auto input = makeNoise (8000, 3, false);
    uint64_t position = 0;
    // The position is kept outside the lambda, so it runs on from one call to the next, across
    // setting changes and resets.
    const auto play = [&]
    {
        for (size_t start = 0; start < input.size(); start += 32)
        {
            StereoBlock block;
            block.count = (int) std::min<size_t> (32, input.size() - start);
            std::copy (input.begin() + (long) start, input.begin() + (long) start + block.count, block.frames);
            engine->process (block, position, true, false);
            position += (uint64_t) block.count;
        }
    };

    // Played once before counting starts, so that only the changes below and the blocks after them
    // are measured.
    play();
    const AllocationCounter counted;

    // The fixed pitch alternates between zero and a value, and the speed, type and seed change in
    // varying combinations. The quality changes at the second and fifth steps.
    const struct
    {
        PickupType type;
        int seed;
        double rpm;
        Quality quality;
        double fixedPitch;
    } steps[] = {
        { PickupType::club, 100, 45.0, eco, 0.0 },
        { PickupType::midfi, 101, 50.0 / 3.0, precise, 0.001 / 7.0 },
        { PickupType::latheInput, 101, 50.0 / 3.0, precise, 0.0 },
        { PickupType::hifi, 102, 78.0, precise, 0.001 / 6.0 },
        { PickupType::latheFeedback, 102, 100.0 / 3.0, eco, 0.0 },
        { PickupType::club, 102, 100.0 / 3.0, eco, 0.001 / 7.0 },
    };

    for (const auto& step : steps)
    {
        // Only a new quality needs prepare and reset, and both run while allocations are counted,
        // so moving between 2x and 4x must manage with memory the engine already has.
        if (step.quality != engine->getQuality())
        {
            engine->setQuality (step.quality);
            engine->prepare (rate, step.seed);
            engine->reset();
        }

        engine->setActiveSideRange (0, (int64_t) (1200 * rate), step.rpm, 0.5, rate);
        SideCutParameters cut;
        cut.fixedPitch = step.fixedPitch;
        engine->setSideCutParameters (cut, -1);
        engine->setPickupType (step.type, step.seed, rate);
        // A new type takes effect only when its hold ends inside a block. Two runs give it 16000
        // frames, a third of a second, before the type is checked.
        play();
        play();

        // Types that are not pickups are played like the others, but the pickup's own type is not
        // compared for them.
        if (isPickup (step.type))
        {
            EXPECT_TRUE (pickup.getType() == step.type) << (int) step.type;
        }
    }

    EXPECT_EQ (counted.get(), 0);
}
} // namespace
