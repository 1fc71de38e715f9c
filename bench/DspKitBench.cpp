/*
 * Measures how many host frames per second the oversamplers, a biquad cascade and the FFT
 * convolvers get through, in blocks of 32 frames. Each benchmark builds its processor and its
 * input before the timed loop, so only processing and, where it works in place, a block copy are
 * timed. The processors are not reset between iterations; only the input repeats. After the loop
 * the iteration count becomes a rate in one shared helper.
 */
#include "dsp/core/MonoBlock.h"
#include "dsp/core/StereoBlock.h"
#include "dsp/fft/FftConvolver.h"
#include "dsp/filters/BiquadCascade.h"
#include "dsp/filters/FilterDesign.h"
#include "dsp/oversampling/DownSampler.h"
#include "dsp/oversampling/UpSampler.h"
#include "dsp/oversampling/WindowedSinc.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double kitSampleRate = 48000.0;
constexpr int blockFrames = 32; // the engine's sub-block

StereoBlock testBlock()
{
    StereoBlock block;
    block.count = blockFrames;
    for (int i = 0; i < blockFrames; ++i)
        block.frames[i] = { std::sin (0.01 * i), std::cos (0.013 * i) };
    return block;
}

// Every iteration starts from the same input block: feeding outputs back in would decay into
// denormals and measure those instead. Reports host frames per second (divide by 48000 for the
// multiple of real time).
void reportFrames (benchmark::State& state, int64_t framesPerIteration)
{
    const auto frames = (double) (state.iterations() * framesPerIteration);
    // kIsRate divides the total by the measured time: 1,500 iterations a second of 32 frames give
    // 48,000, which is real time.
    state.counters["frames/s"] = benchmark::Counter (frames, benchmark::Counter::kIsRate);
}

// Args: factor, taps. Up and down round trip on 32 host frames.
void oversampler (benchmark::State& state)
{
    const int factor = (int) state.range (0), taps = (int) state.range (1);
    UpSampler up (factor, taps, SincWindow::blackmanHarris7);
    DownSampler down (factor, taps, SincWindow::blackmanHarris7);
    const auto source = testBlock();
    auto block = source;
    // Holds the whole upsampled block, 256 frames at factor 8, and is allocated here to keep the
    // allocation out of the timing.
    std::vector<StereoFrame> oversampled ((std::size_t) (factor * blockFrames));

    for (auto _ : state)
    {
        up.process (source.frames, oversampled.data(), blockFrames);
        down.process (oversampled.data(), block.frames, blockFrames);
        benchmark::DoNotOptimize (block.frames[0]);
    }

    reportFrames (state, blockFrames);
}

void biquadCascade20 (benchmark::State& state)
{
    StereoCascade cascade (20);
    // Peaks every 900 Hz from 100 to 17,200 Hz, all below the 24 kHz Nyquist limit, given as
    // fractions of the sample rate.
    for (int i = 0; i < 20; ++i)
        cascade[i].setCoefficients (peakFilter ((100.0 + 900.0 * i) / kitSampleRate, 1.2, 1.5));

    const auto source = testBlock();

    for (auto _ : state)
    {
        auto block = source;
        cascade.process (block.frames, blockFrames);
        benchmark::DoNotOptimize (block.frames[0]);
    }

    reportFrames (state, blockFrames);
}

// The pre-processors' runners at 48 kHz: the 0.05 s mono FIR and the 0.001 s stereo FIR.
template <typename Convolver, typename Block>
void convolver (benchmark::State& state, double firSeconds, const Block source)
{
    // Rounds to the nearest whole sample before the size is chosen: 0.05 s asks for 2400, 0.001 s
    // for 48. The label shows the size that results.
    const int n = (int) fftSize ((unsigned) std::floor (kitSampleRate * firSeconds + 0.5));
    std::vector<double> taps ((std::size_t) n);
    // A raised cosine over the full length: 0 at the first tap, 1 at n / 2.
    for (int i = 0; i < n; ++i)
        taps[(std::size_t) i] = 0.5 - 0.5 * std::cos (2.0 * M_PI * i / n);

    Convolver runner;
    runner.init (n, true);
    runner.setKernel (taps.data(), n, 1.0 / n);
    state.SetLabel ("N = " + std::to_string (n));

    for (auto _ : state)
    {
        // The runner overwrites its block, so each pass needs a fresh copy.
        auto block = source;
        runner.process (block);
        benchmark::DoNotOptimize (block.data()[0]);
    }

    reportFrames (state, blockFrames);
}

void monoFftConvolver (benchmark::State& state)
{
    MonoBlock block;
    block.count = blockFrames;
    for (int i = 0; i < blockFrames; ++i)
        block.samples[i] = std::sin (0.02 * i);

    convolver<MonoFftConvolver> (state, 0.05, block);
}

void stereoFftConvolver (benchmark::State& state)
{
    convolver<StereoFftConvolver> (state, 0.001, testBlock());
}
} // namespace

// Each tap count is a multiple of its factor plus one, as 173 = 2 * 86 + 1 and 689 = 8 * 86 + 1;
// keep this when adding pairs.
BENCHMARK (oversampler)->ArgNames ({ "factor", "taps" })->Args ({ 2, 173 })->Args ({ 4, 345 })->Args ({ 2, 51 })->Args ({ 8, 689 })->Args ({ 4, 101 })->Args ({ 2, 23 });
BENCHMARK (biquadCascade20);
BENCHMARK (monoFftConvolver);
BENCHMARK (stereoFftConvolver);
