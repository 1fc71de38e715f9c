/*
 * Times the signal stages of a record-cutting and playback engine separately with Google
 * Benchmark. Each benchmark prepares its stage objects and builds one second of synthetic input
 * before timing starts. Each timed iteration then runs that second through the stage in blocks of
 * 32 frames. Stage state is kept between iterations, so after the first one the stage is measured
 * while already running. The input comes from programmeAt as audio or from excursionAt as wall
 * movement, and no benchmark feeds another.
 */
#include "BenchTiming.h"
#include "dsp/LatheEngine.h"
#include "dsp/core/MonoBlock.h"
#include "dsp/core/StereoBlock.h"
#include "dsp/disc/GrooveBuffer.h"
#include "dsp/filters/RiaaDesign.h"
#include "dsp/lathe/CutterDrive.h"
#include "dsp/lathe/DistortionEstimate.h"
#include "dsp/lathe/GroovePlacement.h"
#include "dsp/lathe/InputMeters.h"
#include "dsp/lathe/StylusCarver.h"
#include "dsp/lathe/VelocityMeter.h"
#include "dsp/pickup/CartridgeResponse.h"
#include "dsp/pickup/ClickGenerator.h"
#include "dsp/pickup/CrackleGenerator.h"
#include "dsp/pickup/GrooveTracer.h"
#include "dsp/pickup/NoiseLoop.h"
#include "dsp/pickup/NoiseLoopTables.h"
#include "dsp/pickup/WearGenerator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

/*  The engine's stages one by one, each fed what it sees inside the engine at a 48 kHz host
    rate, so that a regression in the whole engine shows where it is. Every realtime_factor is
    seconds of host audio per second of CPU: the stages' reciprocals add up to the engine's. The
    argument is the quality; lathe-rate stages run at 48 kHz times its oversampling factor. */
namespace
{
constexpr double hostRate = 48000.0;
// Every stage loop steps by this many frames and drops a tail shorter than a block. At 48 kHz
// nothing is dropped: 48000 / 32 = 1500 whole blocks.
constexpr int stageBlockFrames = 32;
constexpr double rpm = 100.0 / 3.0;
// In metres: walls at rest lie 32.5 micrometres either side of the centre line, so the groove is
// 65 micrometres wide.
constexpr double restHalfWidth = 32.5e-6;

// The benchmark argument is cast to Quality unchecked, so registrations may only pass values that
// the enum has. The sampler benchmarks and latheRateFor both take their choice from here, which
// keeps their factors in step.
LatheEngine::OversamplingChoice samplersFor (benchmark::State& state) noexcept
{
    return LatheEngine::chooseOversampling (static_cast<Quality> (state.range (0)), hostRate, { 4, 1 });
}

double latheRateFor (benchmark::State& state) noexcept
{
    return samplersFor (state).factor * hostRate;
}

/** One second of programme at a rate: two tones and a little noise, at about -12 dBFS. */
std::vector<StereoFrame> programmeAt (double rate)
{
    // The length in frames equals the rate, which makes the buffer one second long at the host
    // rate and at the lathe rate alike.
    std::vector<StereoFrame> frames ((size_t) rate);
    // The fixed seed gives the same noise on every call, so runs are comparable and two buffers
    // made at one rate match frame by frame.
    uint32_t seed = 1;

    for (size_t n = 0; n < frames.size(); ++n)
    {
        // Unsigned arithmetic wraps modulo 2^32, which this generator relies on.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits become a fraction from 0 up to but excluding 1, then noise within ±0.01.
        // The first seed is 1015568748; shifted right by 8 it is 3967065, a fraction of about
        // 0.2365, which gives noise of about -0.0053.
        const double noise = ((double) (seed >> 8) / 16777216.0 - 0.5) * 0.02;
        const double t = (double) n / rate;
        // Both tones complete whole cycles in one second, so replaying the buffer causes no jump
        // in them. The noise has opposite signs in the two channels: it cancels in their sum and
        // remains in their difference, which gives the side signal something besides the tones.
        frames[n] = { 0.2 * std::sin (2.0 * M_PI * 440.0 * t) + noise, 0.1 * std::sin (2.0 * M_PI * 3000.0 * t) - noise };
    }

    return frames;
}

/** The same programme as an excursion of the groove walls, in metres. */
std::vector<StereoFrame> excursionAt (double rate)
{
    auto frames = programmeAt (rate);

    // The left channel peaks below 0.21, or 5.25 micrometres after scaling. That is far less than
    // restHalfWidth, so walls built from this excursion never cross.
    for (auto& frame : frames)
        frame *= 2.5e-5;

    return frames;
}

// The filters that run at the host rate. The quality argument is not read here.
void preprocessors (benchmark::State& state)
{
    ExcursionHighPass excursion;
    EllipticalHighPass elliptical;
    VelocityLowPass velocity;
    // Cutoffs are passed as a fraction of the sample rate, for example 20 / 48000. All design
    // work, including the phase compensation and the FIR, is done before the loop and stays out of
    // the timing.
    excursion.setSampleRate (hostRate);
    excursion.design (20.0 / hostRate, ExcursionHighPass::Slope::dB18);
    elliptical.prepare (hostRate);
    elliptical.design (150.0 / hostRate, EllipticalHighPass::Slope::dB12);
    elliptical.buildPhaseCompensation();
    velocity.prepare (hostRate);
    velocity.setCutoff (15000.0 / hostRate, VelocityLowPass::Slope::dB12);
    velocity.design();
    velocity.buildFir();

    const auto programme = programmeAt (hostRate);

    for (auto _ : state)
    {
        for (size_t start = 0; start + stageBlockFrames <= programme.size(); start += stageBlockFrames)
        {
            StereoBlock block;
            block.count = stageBlockFrames;
            // The filters work in place, so each block is copied first. Otherwise the next
            // iteration would filter its own earlier output.
            std::copy (programme.begin() + (long) start, programme.begin() + (long) start + stageBlockFrames, block.frames);
            excursion.process (block);

            MonoBlock side;
            side.count = stageBlockFrames;

            // The side signal is half the channel difference, taken after the excursion filter and
            // before the velocity filter changes the block. Left 0.2 and right -0.1 give 0.15. The
            // elliptical result stays in side and is not mixed back into the block.
            for (int i = 0; i < stageBlockFrames; ++i)
                side.samples[i] = (block.frames[i].left - block.frames[i].right) * 0.5;

            elliptical.process (side);
            velocity.process (block);
            // Makes the compiler treat the result as used, so that it cannot drop the work being
            // timed.
            benchmark::DoNotOptimize (block.frames[0]);
            benchmark::DoNotOptimize (side.samples[0]);
        }
    }

    setRealtimeFactor (state);
}

void upSampling (benchmark::State& state)
{
    const auto choice = samplersFor (state);
    UpSampler up ((int) choice.factor, LatheEngine::samplerTaps[(size_t) choice.pairIndex], SincWindow::blackmanHarris7);
    const auto programme = programmeAt (hostRate);
    // Holds 8 × 32 = 256 output frames, so the oversampling factor must not exceed 8.
    StereoFrame oversampled[8 * stageBlockFrames];

    for (auto _ : state)
    {
        for (size_t start = 0; start + stageBlockFrames <= programme.size(); start += stageBlockFrames)
        {
            up.process (programme.data() + start, oversampled, stageBlockFrames);
            benchmark::DoNotOptimize (oversampled[0]);
        }
    }

    setRealtimeFactor (state);
}

void downSampling (benchmark::State& state)
{
    const auto choice = samplersFor (state);
    DownSampler down ((int) choice.factor, LatheEngine::samplerTaps[(size_t) choice.pairIndex], SincWindow::blackmanHarris7);
    // The input is already at the lathe rate, as this stage brings it back down to the host rate.
    const auto programme = programmeAt (latheRateFor (state));
    // Input frames needed for 32 output frames. With a factor of 4 that is 128 frames, and a
    // second at 192 kHz still makes 1500 blocks.
    const auto step = (size_t) (choice.factor * stageBlockFrames);
    StereoFrame output[stageBlockFrames];

    for (auto _ : state)
    {
        for (size_t start = 0; start + step <= programme.size(); start += step)
        {
            down.process (programme.data() + start, output, stageBlockFrames);
            benchmark::DoNotOptimize (output[0]);
        }
    }

    setRealtimeFactor (state);
}

/** The velocity meter, the cutter head's drive and breaker, and the stylus carving the walls. */
void cutterAndCarver (benchmark::State& state)
{
    const double rate = latheRateFor (state);
    VelocityMeter meter;
    CutterDrive drive;
    StylusCarver carver;
    meter.prepare (rate);
    drive.prepare (rate);
    carver.reserve (rate);
    carver.prepare (rate);
    // At 33 1/3 rpm a revolution lasts 1.8 seconds, longer than the one-second input.
    carver.setRevolutionLength (rpm, rate);

    const auto excursion = excursionAt (rate);

    // A block at a time, as the lathe runs them.
    for (auto _ : state)
    {
        for (size_t start = 0; start + stageBlockFrames <= excursion.size(); start += stageBlockFrames)
        {
            VelocityMeter::Frame measured[stageBlockFrames];
            meter.process (excursion.data() + start, measured, stageBlockFrames);
            // The order follows the data: the drive needs the meter's measurements, and the carver
            // needs the stop frame that the drive returns.
            const int stopFrame = drive.process (measured, stageBlockFrames);
            double inner[stageBlockFrames], outer[stageBlockFrames], radius[stageBlockFrames];

            for (int i = 0; i < stageBlockFrames; ++i)
            {
                const auto& x = excursion[start + (size_t) i];
                // Wall positions are relative to the groove's centre line, with the radius passed
                // separately. An excursion of 5 micrometres puts the inner wall at 5 - 32.5 =
                // -27.5 micrometres. The arrays are refilled for each block, so nothing written to
                // them carries over.
                inner[i] = x.left - restHalfWidth;
                outer[i] = x.right + restHalfWidth;
                radius[i] = 0.1;
            }

            carver.process (inner, outer, radius, stopFrame, stageBlockFrames);
            benchmark::DoNotOptimize (inner[0]);
        }
    }

    setRealtimeFactor (state);
}

/** Variable-pitch placement: depth and pitch looking half a revolution ahead. */
void grooveGeometry (benchmark::State& state)
{
    const double rate = latheRateFor (state);
    const SideCutParameters cut;
    GroovePlacement placement;
    placement.reserve (rate);
    placement.prepare (rate, rpm);
    placement.setGains (1.0, 1.0);
    placement.startNewCut (cut);

    const auto excursion = excursionAt (rate);
    // Empty braces set every element to false, so no frame counts as inside a marker.
    const bool inMarker[stageBlockFrames] {};

    for (auto _ : state)
    {
        for (size_t start = 0; start + stageBlockFrames <= excursion.size(); start += stageBlockFrames)
        {
            StereoFrame frames[stageBlockFrames];
            double halfWidth[stageBlockFrames], radius[stageBlockFrames];
            std::copy (excursion.begin() + (long) start, excursion.begin() + (long) start + stageBlockFrames, frames);
            placement.processVariable (frames, inMarker, halfWidth, radius, stageBlockFrames, cut);
            benchmark::DoNotOptimize (radius[0]);
        }
    }

    setRealtimeFactor (state);
}

/** The meters on the lathe's input and the estimate of the cut's distortion, by block. */
void latheMeters (benchmark::State& state)
{
    const double rate = latheRateFor (state);
    InputMeters meters;
    meters.reserve (rate);
    meters.prepare (rate);

    BiquadCoefficients emphasis, playback;
    designRiaaSection (emphasis, RiaaKind::recordingInAmplitude, rate, 0.0);
    designRiaaSection (playback, RiaaKind::playbackFromAmplitude, rate, 0.0);
    DistortionEstimate distortion;
    // The estimate gets the inverse of the recording emphasis together with the playback curve,
    // both designed for the lathe rate.
    distortion.prepare (rate, emphasis.inverse(), playback);

    const auto programme = programmeAt (rate);
    const auto excursion = excursionAt (rate);
    // Undoes the scaling in excursionAt: 5 micrometres times 40000 is 0.2 again, the level in the
    // programme.
    constexpr double unitsPerMetre = 1.0 / 2.5e-5;

    for (auto _ : state)
    {
        for (size_t start = 0; start + stageBlockFrames <= programme.size(); start += stageBlockFrames)
        {
            StereoFrame carved[stageBlockFrames];

            // The carved groove is 0.1 % smaller than the wanted one, so the estimate has a real
            // difference to work on.
            for (int i = 0; i < stageBlockFrames; ++i)
                carved[i] = excursion[start + (size_t) i] * 0.999;

            meters.process (programme.data() + start, stageBlockFrames);
            distortion.process (excursion.data() + start, carved, stageBlockFrames, unitsPerMetre);
            meters.publish();
            distortion.publish();
        }

        benchmark::DoNotOptimize (distortion.getRatio());
    }

    setRealtimeFactor (state);
}

/** The lathe's record of the cut groove: a block of walls a time into a ring that the history
    has filled once, so that the run times the steady state of a long programme. */
void grooveRecord (benchmark::State& state)
{
    const double rate = latheRateFor (state);
    GrooveBuffer record;
    record.reserve (rate);
    record.setSampleRate (rate);
    record.setRpm (rpm);

    const auto excursion = excursionAt (rate);
    // Runs on through the filling and the timed iterations without a reset, so the record sees one
    // unbroken sequence of frames.
    int64_t index = 0;

    const auto writeSecond = [&]
    {
        for (size_t start = 0; start + stageBlockFrames <= excursion.size(); start += stageBlockFrames)
        {
            GrooveBuffer::Frame frames[stageBlockFrames];

            for (int i = 0; i < stageBlockFrames; ++i)
            {
                const auto& x = excursion[start + (size_t) i];
                // Walls and centre are absolute radii around 0.1 m here, followed by the bare
                // excursions. An excursion of 5 micrometres puts the inner wall at 0.0999725 m.
                frames[i] = { 0.1 + x.left - restHalfWidth, 0.1 + x.right + restHalfWidth, 0.1, x.left, x.right };
            }

            record.write (frames, stageBlockFrames, index, GrooveBuffer::Mode::hostSynchronised);
            index += stageBlockFrames;
        }
    };

    // The comparison includes the end value, so this writes one second more than the history
    // holds: a history of 18 seconds takes 19 passes.
    for (double filled = 0.0; filled <= GrooveBuffer::secondsOfHistory; filled += 1.0)
        writeSecond();

    for (auto _ : state)
        writeSecond();

    benchmark::DoNotOptimize (record.getValidCount());
    setRealtimeFactor (state);
}

void tracer (benchmark::State& state)
{
    const double rate = latheRateFor (state);
    GrooveTracer grooveTracer;
    grooveTracer.prepare (rate);
    grooveTracer.setRpm (rpm);
    grooveTracer.setArmGeometry (0.23, 0.015, 22.0);
    grooveTracer.setStylusRadii (1.3e-5, 2.5e-5, false);
    grooveTracer.setAccelerationLimits (8e-5, 315.0, 1.1);
    grooveTracer.setQuality (static_cast<Quality> (state.range (0)));
    // The reset follows all the settings and is not repeated in the loop, so the tracer's state
    // runs on from one second to the next.
    grooveTracer.reset();

    auto walls = excursionAt (rate);

    // The excursions become wall positions once, before timing, so the loop measures tracing
    // alone.
    for (auto& x : walls)
        x = { x.left - restHalfWidth, x.right + restHalfWidth };

    const std::vector<double> radii (stageBlockFrames, 0.1);

    for (auto _ : state)
    {
        for (size_t start = 0; start + stageBlockFrames <= walls.size(); start += stageBlockFrames)
        {
            StereoFrame traced[stageBlockFrames];
            grooveTracer.trace (walls.data() + start, radii.data(), traced, stageBlockFrames);
            benchmark::DoNotOptimize (traced[0]);
        }
    }

    setRealtimeFactor (state);
}

/** The cartridge's resonances and coils over blocks, as the pickup runs them, then the
    playback RIAA of both channels. */
void cartridgeAndRiaa (benchmark::State& state)
{
    const double rate = latheRateFor (state);
    CartridgeResponse cartridge;
    cartridge.design (PickupType::hifi, 7, rate, 1.0);
    cartridge.reset();

    BiquadCoefficients riaa;
    designRiaaSection (riaa, RiaaKind::playbackFromAmplitude, rate, 0.0);
    // Each channel needs its own filter because a biquad keeps state between samples; the
    // coefficients are shared.
    MonoBiquad left, right;
    left.setCoefficients (riaa);
    right.setCoefficients (riaa);

    const auto excursion = excursionAt (rate);

    for (auto _ : state)
    {
        for (size_t start = 0; start + stageBlockFrames <= excursion.size(); start += stageBlockFrames)
        {
            StereoFrame block[stageBlockFrames];
            std::copy (excursion.begin() + (long) start, excursion.begin() + (long) (start + stageBlockFrames), block);
            cartridge.process (block, stageBlockFrames);

            for (const auto& ms : block)
            {
                // The cartridge's output is read as mid and side: their sum is the left channel
                // and their difference the right. Mid 0.2 and side 0.05 give 0.25 and 0.15.
                benchmark::DoNotOptimize (left.tick (ms.left + ms.right));
                benchmark::DoNotOptimize (right.tick (ms.left - ms.right));
            }
        }
    }

    setRealtimeFactor (state);
}

/** Both walls' crackle, clicks and wear, and both noise loops. */
void defects (benchmark::State& state)
{
    const double rate = latheRateFor (state);
    CrackleGenerator crackle[2];
    ClickGenerator clicks[2];
    WearGenerator wear[2];
    NoiseLoop loops[2];

    for (int i = 0; i < 2; ++i)
    {
        crackle[i].prepare (rate);
        crackle[i].setAmount (0.3);
        clicks[i].prepare (rate);
        clicks[i].setAmount (0.3);
        wear[i].reserve (rate);
        wear[i].prepare (rate);
        // The two walls get wear amounts of opposite sign, so a single run covers both signs.
        wear[i].setAmount (i == 0 ? -0.3 : 0.3);
        wear[i].reset();
        const auto table = noiseLoopTable (PickupType::hifi, i);
        // The loop reserves room for the whole table before loading it, outside the timing.
        loops[i].reserve (table.count);
        loops[i].prepare (rate);
        loops[i].load (table.values, table.count, 1e-9, 2000.0);
    }

    const auto excursion = excursionAt (rate);
    const std::vector<double> halfWidths ((size_t) stageBlockFrames, restHalfWidth), radii ((size_t) stageBlockFrames, 0.1);
    StereoFrame dust[stageBlockFrames], clicked[stageBlockFrames], worn[stageBlockFrames], loopNoise[stageBlockFrames];

    for (auto _ : state)
    {
        for (size_t start = 0; start + stageBlockFrames <= excursion.size(); start += stageBlockFrames)
        {
            // Each generator fills its own buffer, and the cost of mixing them is not measured.
            // Only the wear depends on the excursion; the crackle takes groove width and radius,
            // while clicks and loops take no groove data.
            CrackleGenerator::processWalls (crackle[0], crackle[1], halfWidths.data(), radii.data(), dust, stageBlockFrames);
            ClickGenerator::processWalls (clicks[0], clicks[1], clicked, stageBlockFrames);
            WearGenerator::processWalls (wear[0], wear[1], excursion.data() + start, worn, stageBlockFrames);
            NoiseLoop::nextWalls (loops[0], loops[1], loopNoise, stageBlockFrames);
            benchmark::DoNotOptimize (dust);
            benchmark::DoNotOptimize (clicked);
            benchmark::DoNotOptimize (worn);
            benchmark::DoNotOptimize (loopNoise);
        }
    }

    setRealtimeFactor (state);
}
} // namespace

// One argument is enough, as this benchmark ignores it; it only labels the result.
BENCHMARK (preprocessors)->ArgName ("quality")->Arg (1)->Unit (benchmark::kMillisecond);
// Runs qualities 0, 1 and 2, because the choice of quality sets the sampler's factor and taps.
BENCHMARK (upSampling)->ArgName ("quality")->DenseRange (0, 2)->Unit (benchmark::kMillisecond);
BENCHMARK (cutterAndCarver)->ArgName ("quality")->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (grooveGeometry)->ArgName ("quality")->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (latheMeters)->ArgName ("quality")->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (grooveRecord)->ArgName ("quality")->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (tracer)->ArgName ("quality")->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (cartridgeAndRiaa)->ArgName ("quality")->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (defects)->ArgName ("quality")->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (downSampling)->ArgName ("quality")->DenseRange (0, 2)->Unit (benchmark::kMillisecond);
