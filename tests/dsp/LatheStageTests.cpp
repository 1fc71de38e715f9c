#include "EngineHarness.h"

#include "dsp/filters/FilterDesign.h"

#include <gtest/gtest.h>

#include <malloc.h>

namespace
{
/** The engine at a host rate, "Precise", with the lathe on and listening to its own input
    (pickup type 0), in fixed or variable pitch. */
std::unique_ptr<LatheEngine> makeInputLathe (double sampleRate, bool variablePitch)
{
    auto engine = makeNullEngine (sampleRate, Quality::precise, variablePitch);
    engine->setLatheActive (true);
    engine->setPickupType (PickupType::latheInput, 1234, sampleRate);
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

// Listening to its input, the lathe passes the programme through its 10 Hz high pass; the
// wet path lags the reported latency by the look-ahead of variable pitch and by nothing else.
TEST (LatheStage, InputTypeOutputsTheHighPassedInputAtTheLatency)
{
    for (const bool variablePitch : { false, true })
    {
        SCOPED_TRACE (variablePitch ? "variable pitch" : "fixed pitch");
        constexpr double rate = 48000.0;
        auto engine = makeInputLathe (rate, variablePitch);
        EXPECT_EQ (engine->getLookAheadSamples(), variablePitch ? 43200u : 0u);
        const auto delay = (size_t) (engine->getLatencySamples() + engine->getLookAheadSamples());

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

// Switching the lathe off, bypassing the engine or rendering offline takes another path
// through the engine, each delayed to match the lathe's.
TEST (LatheStage, SwitchesAndOfflineRenderingNeverMoveTheProgramme)
{
    enum class Mode
    {
        latheOn,
        latheOff,
        bypass,
        offline
    };

    for (const bool variablePitch : { false, true })
    {
        for (const auto mode : { Mode::latheOn, Mode::latheOff, Mode::bypass, Mode::offline })
        {
            SCOPED_TRACE (testing::Message() << "variable pitch " << variablePitch << ", mode " << (int) mode);
            auto engine = makeInputLathe (48000.0, variablePitch);
            engine->setLatheActive (mode != Mode::latheOff);
            engine->setBypass (mode == Mode::bypass);
            engine->reset();

            const auto delay = (size_t) (engine->getLatencySamples() + engine->getLookAheadSamples());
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

            EXPECT_EQ (loudestFrame (output), loudestFrame (input) + delay);
        }
    }
}

// The level record files what the engine puts out under the host position it was cut at:
// a tone just before a record boundary lands in that record, though in variable pitch it
// leaves the engine almost a second later, past the boundary.
TEST (LatheStage, LevelRecordsFileTheOutputWhereItWasCut)
{
    constexpr double rate = 48000.0;

    for (const bool variablePitch : { false, true })
    {
        SCOPED_TRACE (variablePitch ? "variable pitch" : "fixed pitch");
        auto engine = makeInputLathe (rate, variablePitch);
        engine->setSideRange (0, (int64_t) (30.0 * rate), 100.0 / 3.0, 0.5, rate, -1);
        engine->reset();

        const auto delay = (size_t) (engine->getLatencySamples() + engine->getLookAheadSamples());
        std::vector<StereoFrame> programme ((size_t) (6.0 * rate) + delay + 32);

        for (auto i = (size_t) (2.2 * rate); i < (size_t) (2.8 * rate); ++i)
        {
            const double x = 0.5 * std::sin (2.0 * M_PI * 1000.0 * (double) i / rate);
            programme[i] = { x, x };
        }

        runEngine (*engine, programme);
        const auto& recorder = engine->getLevelRecorder (0);
        ASSERT_GE (recorder.getRecordCount(), 2u);
        EXPECT_NEAR (recorder.getRecord (0).peakLeft, 0.5, 0.01);
        EXPECT_LT (recorder.getRecord (1).peakLeft, 0.01);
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
