#include "EngineHarness.h"

#include "dsp/filters/FilterDesign.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <tuple>

namespace
{
constexpr uint32_t halfRevolutionAt48k = 43200; // 0.9 s at 33 1/3 RPM

/** The engine at a host rate, "Precise", with the lathe on and playing through a type (by
    default listening to its own input, type 0), in fixed or variable pitch. A pickup plays
    without its noise and defects, so that what it puts out is the programme. */
std::unique_ptr<LatheEngine> makeInputLathe (double sampleRate, bool variablePitch, PickupType type = PickupType::latheInput)
{
    auto engine = makeNullEngine (sampleRate, Quality::precise, variablePitch);
    engine->setLatheActive (true);
    engine->setPickupType (type, 1234, sampleRate);

    auto& pickup = engine->getLathe().getPickup();
    pickup.setWear (false, 0.0);
    pickup.setDust (false, 0.0);
    pickup.setCrackleAmount (0.0);
    pickup.setClicksAmount (0.0);
    pickup.setNoise (false, 0.0);

    engine->reset();
    return engine;
}

// The burst's loudest frame is its middle one, by a wide margin: a sine there would have two
// equal peaks, and rounding would pick one of them.
std::vector<StereoFrame> burstAt (size_t position, size_t length)
{
    std::vector<StereoFrame> signal (length);

    for (size_t i = 0; i < 96; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (2.0 * M_PI * (double) i / 96.0);
        const double x = window * std::cos (2.0 * M_PI * 2000.0 * ((double) i - 48.0) / 48000.0);
        signal[position + i] = { x, -0.5 * x };
    }

    return signal;
}

size_t loudestFrame (const std::vector<StereoFrame>& signal)
{
    size_t loudest = 0;

    for (size_t i = 0; i < signal.size(); ++i)
        if (std::abs (signal[i].left) > std::abs (signal[loudest].left))
            loudest = i;

    return loudest;
}
} // namespace

// Listening to its input, the lathe passes the programme through its 10 Hz high pass at the
// reported latency in either pitch mode: the cut looks ahead in variable pitch, but only
// playback of the cut waits for that.
TEST (LatheStage, InputTypeOutputsTheHighPassedInputAtTheLatency)
{
    for (const bool variablePitch : { false, true })
    {
        SCOPED_TRACE (variablePitch ? "variable pitch" : "fixed pitch");
        constexpr double rate = 48000.0;
        auto engine = makeInputLathe (rate, variablePitch);
        EXPECT_EQ (engine->getLookAheadSamples(), 0u);
        const auto delay = (size_t) engine->getLatencySamples();

        std::vector<StereoFrame> programme (delay + 6000);

        for (size_t i = 100; i < programme.size(); ++i)
        {
            const double t = (double) i / rate;
            programme[i] = { 0.5 * std::sin (2 * M_PI * 440.0 * t) + 0.3 * std::sin (2 * M_PI * 3100.0 * t),
                             0.4 * std::sin (2 * M_PI * 1000.0 * t) };
        }

        auto highPass = highPass2 (10.0 / rate, 0.7071067811865476);
        std::vector<StereoFrame> expected (programme.size());

        for (size_t i = 0; i < programme.size(); ++i)
            expected[i] = { highPass.tick (programme[i].left), 0.0 };

        auto rightHighPass = highPass2 (10.0 / rate, 0.7071067811865476);

        for (size_t i = 0; i < programme.size(); ++i)
            expected[i].right = rightHighPass.tick (programme[i].right);

        const auto output = runEngine (*engine, programme);

        for (size_t i = delay + 2000; i < programme.size(); ++i)
        {
            ASSERT_NEAR (output[i].left, expected[i - delay].left, 1e-4) << i;
            ASSERT_NEAR (output[i].right, expected[i - delay].right, 1e-4) << i;
        }
    }
}

// The feedback monitor hears the programme after the look-ahead, as the pickups do: its output
// in variable pitch is its output in fixed pitch, half a revolution later.
TEST (LatheStage, FeedbackTypeWaitsForTheLookAhead)
{
    constexpr double rate = 48000.0;
    const auto programme = makeNoise (halfRevolutionAt48k + 8000, 5, false);
    std::vector<StereoFrame> outputs[2];

    for (const bool variablePitch : { false, true })
    {
        auto engine = makeInputLathe (rate, variablePitch, PickupType::latheFeedback);
        EXPECT_EQ (engine->getLookAheadSamples(), variablePitch ? halfRevolutionAt48k : 0u);
        outputs[variablePitch ? 1 : 0] = runEngine (*engine, programme);
    }

    const auto& fixed = outputs[0];
    const auto& variable = outputs[1];

    for (size_t i = halfRevolutionAt48k + 2000; i < variable.size(); ++i)
    {
        ASSERT_NEAR (variable[i].left, fixed[i - halfRevolutionAt48k].left, 1e-9) << i;
        ASSERT_NEAR (variable[i].right, fixed[i - halfRevolutionAt48k].right, 1e-9) << i;
    }
}

// A switch between "Lathe: Input" and a type that waits for the look-ahead moves the programme
// by half a revolution in variable pitch; it fades across the move, never jumps. The tone's
// phase 0.9 s apart differs by 0.7 of a period, so a jump would step by most of its amplitude.
TEST (LatheStage, TypeSwitchesFadeAcrossTheLookAhead)
{
    constexpr double rate = 48000.0;
    constexpr double toneHz = 123.0;
    const double largestToneStep = 0.5 * 2.0 * M_PI * toneHz / rate;

    const struct
    {
        PickupType from, to;
    } switches[] = {
        { PickupType::latheInput, PickupType::latheFeedback },
        { PickupType::latheFeedback, PickupType::latheInput },
        { PickupType::club, PickupType::latheInput },
    };

    for (const auto& c : switches)
    {
        SCOPED_TRACE (testing::Message() << "type " << (int) c.from << " to " << (int) c.to);
        auto engine = makeInputLathe (rate, true, c.from);
        const auto tone = makeSine (toneHz, rate, (size_t) (2.5 * rate) / 32 * 32, 0.5, 0.5);
        const auto before = runEngine (*engine, tone);

        engine->setPickupType (c.to, 1234, rate);
        const auto after = runEngine (*engine, tone, tone.size());

        std::vector<StereoFrame> output (before.end() - 4800, before.end());
        output.insert (output.end(), after.begin(), after.begin() + 9600);
        double largestStep = 0.0;

        for (size_t i = 1; i < output.size(); ++i)
            largestStep = std::max (largestStep, std::abs (output[i].left - output[i - 1].left));

        EXPECT_LT (largestStep, 2.0 * largestToneStep);
    }
}

// A new disc speed starts the cut again, at the new speed. What is heard of the lathe's own
// input ("Lathe: Input", and the feedback network where no look-ahead delays it) goes on as if
// nothing had changed: no gap, no step, the output of a run that kept its speed.
TEST (LatheStage, ASpeedChangeLeavesTheMonitoredInputWhole)
{
    constexpr double rate = 48000.0;
    const auto tone = makeSine (123.0, rate, 48000, 0.5, 0.4);
    const double speeds[] = { 45.0, 100.0 / 3.0, 78.0, 50.0 / 3.0 };

    const struct
    {
        PickupType type;
        bool variablePitch;
    } cases[] = {
        { PickupType::latheInput, true },
        { PickupType::latheInput, false },
        { PickupType::latheFeedback, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << (int) c.type << ", variable pitch " << c.variablePitch);
        std::vector<StereoFrame> outputs[2];

        for (const bool switching : { false, true })
        {
            auto engine = makeInputLathe (rate, c.variablePitch, c.type);
            engine->setActiveSideRange (0, (int64_t) (60 * rate), 100.0 / 3.0, 0.5, rate);
            auto& output = outputs[switching ? 1 : 0];

            // A new speed between blocks, as the processor applies one, four times a second.
            for (size_t quarter = 0; quarter < 4; ++quarter)
            {
                if (switching)
                    engine->setActiveSideRange (0, (int64_t) (60 * rate), speeds[quarter], 0.5, rate);

                const std::vector<StereoFrame> part (tone.begin() + (long) (quarter * 12000), tone.begin() + (long) ((quarter + 1) * 12000));
                const auto processed = runEngine (*engine, part, quarter * 12000);
                output.insert (output.end(), processed.begin(), processed.end());
            }
        }

        for (size_t i = 0; i < outputs[0].size(); ++i)
        {
            ASSERT_NEAR (outputs[1][i].left, outputs[0][i].left, 1e-12) << i;
            ASSERT_NEAR (outputs[1][i].right, outputs[0][i].right, 1e-12) << i;
        }
    }
}

// Switching the lathe off, bypassing the engine or rendering offline takes another path
// through the engine, each delayed to match the lathe's: for one type and pitch mode, the
// programme comes out at one frame. That frame is the reported latency, plus the look-ahead
// where playback of the cut waits for it (variable pitch, any type but "Lathe: Input"), plus
// a frame of group delay where the lathe plays through the feedback network or the pickup.
TEST (LatheStage, SwitchesAndOfflineRenderingNeverMoveTheProgramme)
{
    enum class Mode
    {
        latheOn,
        latheOff,
        bypass,
        offline
    };

    const struct
    {
        PickupType type;
        bool variablePitch;
        uint32_t lookAhead;
        int groupDelay; // at most, in frames, where the lathe is heard
    } cases[] = {
        { PickupType::latheInput, false, 0, 0 },
        { PickupType::latheInput, true, 0, 0 },
        { PickupType::latheFeedback, false, 0, 1 },
        { PickupType::latheFeedback, true, halfRevolutionAt48k, 1 },
        { PickupType::club, false, 0, 1 },
        { PickupType::club, true, halfRevolutionAt48k, 1 },
    };

    for (const auto& c : cases)
    {
        for (const auto mode : { Mode::latheOn, Mode::latheOff, Mode::bypass, Mode::offline })
        {
            SCOPED_TRACE (testing::Message() << "type " << (int) c.type << ", variable pitch " << c.variablePitch << ", mode " << (int) mode);
            auto engine = makeInputLathe (48000.0, c.variablePitch, c.type);
            engine->setLatheActive (mode != Mode::latheOff);
            engine->setBypass (mode == Mode::bypass);
            engine->reset();
            EXPECT_EQ (engine->getLookAheadSamples(), c.lookAhead);

            const auto delay = (size_t) (engine->getLatencySamples() + c.lookAhead);
            const size_t burst = 20000;
            const auto input = burstAt (burst, burst + delay + 2000);
            std::vector<StereoFrame> output (input.size());

            for (size_t start = 0; start < input.size(); start += 32)
            {
                StereoBlock block;
                block.count = (int) std::min<size_t> (32, input.size() - start);
                std::copy (input.begin() + (long) start, input.begin() + (long) start + block.count, block.frames);
                engine->process (block, start, true, mode == Mode::offline);
                std::copy (block.frames, block.frames + block.count, output.begin() + (long) start);
            }

            const auto lag = (int) loudestFrame (output) - (int) (loudestFrame (input) + delay);
            const bool latheHeard = mode == Mode::latheOn || (mode == Mode::offline && c.type != PickupType::latheInput);
            EXPECT_LE (std::abs (lag), latheHeard ? c.groupDelay : 0);
        }
    }
}

// The level record files what the engine puts out under the host position it was cut at, in
// whole 3-second records. A tone just before the first boundary and a softer one just after
// it land in records 0 and 1, though playback in variable pitch puts them out almost a second
// later, past the boundary; "Lathe: Input" puts them out at the latency alone.
TEST (LatheStage, LevelRecordsFileTheOutputWhereItWasCut)
{
    constexpr double rate = 48000.0;

    for (const auto type : { PickupType::latheInput, PickupType::club })
    {
        for (const bool variablePitch : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "type " << (int) type << (variablePitch ? ", variable pitch" : ", fixed pitch"));
            auto engine = makeInputLathe (rate, variablePitch, type);
            engine->setSideRange (0, (int64_t) (30.0 * rate), 100.0 / 3.0, 0.5, rate, -1);
            engine->reset();

            const auto lookAhead = variablePitch && type != PickupType::latheInput ? halfRevolutionAt48k : 0u;
            const auto delay = (size_t) (engine->getLatencySamples() + lookAhead);
            std::vector<StereoFrame> programme ((size_t) (6.0 * rate) + delay + 32);

            for (const auto& [from, to, gain] : { std::tuple { 2.2, 2.8, 0.5 }, std::tuple { 3.2, 3.8, 0.25 } })
            {
                for (auto i = (size_t) (from * rate); i < (size_t) (to * rate); ++i)
                {
                    const double x = gain * std::sin (2.0 * M_PI * 1000.0 * (double) i / rate);
                    programme[i] = { x, x };
                }
            }

            runEngine (*engine, programme);
            const auto& recorder = engine->getLevelRecorder (0);
            ASSERT_GE (recorder.getRecordCount(), 2u);
            const auto first = recorder.getRecord (0), second = recorder.getRecord (1);
            EXPECT_NEAR (first.peakLeft, 0.5, 0.05);
            EXPECT_NEAR (second.meanSquareLeft / first.meanSquareLeft, 0.25, 0.02);
        }
    }
}

// At 48 kHz "Precise" the lathe runs at 192 kHz and keeps room for 16 2/3 RPM at that rate.
TEST (LatheStage, AnEngineTakesAtMostTwoHundredMegabytes)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators do not report through mallinfo2";
#endif
    const auto inUse = []
    { const auto info = mallinfo2(); return info.uordblks + info.hblkhd; };
    const auto before = inUse();
    {
        LatheEngine engine;
        engine.setQuality (Quality::precise);
        engine.prepare (48000.0, 1234);
        engine.reset();

        const auto megabytes = (double) (inUse() - before) / 1.0e6;
        EXPECT_LT (megabytes, 200.0);
        RecordProperty ("megabytes", std::to_string (megabytes));
    }
}

// "Eco" at 22.05 and 32 kHz runs the lathe at 44.1 and 64 kHz: the velocity filter's and the
// band limit's corners lie near or past half that rate, and every output stays finite.
TEST (LatheStage, EcoAtLowHostRatesStaysFinite)
{
    for (const double rate : { 22050.0, 32000.0 })
    {
        for (const auto type : { PickupType::latheFeedback, PickupType::club })
        {
            for (const auto mode : { CuttingLathe::DecodeMode::normal, CuttingLathe::DecodeMode::velocity })
            {
                auto engine = makeNullEngine (rate, Quality::eco, true);
                engine->setLatheActive (true);
                engine->setPickupType (type, 1234, rate);
                engine->getLathe().setDecodeMode (mode);
                engine->reset();

                const auto output = runEngine (*engine, makeNoise ((size_t) rate, 3, false));

                for (const auto& frame : output)
                    ASSERT_TRUE (std::isfinite (frame.left) && std::isfinite (frame.right)) << rate << " Hz, type " << (int) type;
            }
        }
    }
}
