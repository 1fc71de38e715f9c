/*
 * Checks the block-wise FFT convolver and the FftSetup beneath it against plain references. The
 * first tests cover transform sizes, the packed spectrum and planning on several threads at once;
 * the others run signals through the mono and stereo convolvers and compare the output with sums
 * written out directly. Data is processed in place, and the output comes one block late, plus half
 * a block when the kernel is centred. Each reference has to include that delay.
 */
#include "dsp/core/MonoBlock.h"
#include "dsp/core/StereoBlock.h"
#include "dsp/fft/FftConvolver.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
// The seed makes the signal repeatable, and different seeds give unrelated signals, so swapped
// channels or kernels cannot go unnoticed.
std::vector<double> noise (std::size_t count, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> distribution (-1.0, 1.0);
    std::vector<double> v (count);
    for (auto& x : v)
        x = distribution (random);
    return v;
}

// The direct convolution of x with the kernel as the runner places it, delayed by one block.
std::vector<double> directConvolution (const std::vector<double>& x, const std::vector<double>& taps, int blockSize, bool centred, double gain)
{
    // Taps beyond the block size are ignored: of 200 taps with a block of 96, the first 96 count.
    const int used = std::min ((int) taps.size(), blockSize);
    // A centred kernel sits in the middle of the block. With 17 taps in a block of 64 that adds
    // (64 - 17) / 2 = 23 samples, 87 in all; uncentred, the delay is the 64 of the block alone.
    const int delay = blockSize + (centred ? (blockSize - used) / 2 : 0);
    std::vector<double> y (x.size(), 0.0);

    for (std::size_t n = 0; n < x.size(); ++n)
        for (int k = 0; k < used; ++k)
            if ((int) n - delay - k >= 0)
                y[n] += gain * taps[(std::size_t) k] * x[n - (std::size_t) (delay + k)];

    return y;
}

// Feeds the runner in uneven chunks of at most 32, as the engine would.
template <typename Convolver, typename Sample>
void runInChunks (Convolver& convolver, std::vector<Sample>& data)
{
    // The ends of the chunks fall at 32, 33, 50, 82 and so on, so with a block of 64 the fourth
    // chunk crosses a block boundary and has to be split inside process().
    const int chunks[] = { 32, 1, 17, 32, 5, 31 };
    std::size_t start = 0;
    for (int i = 0; start < data.size(); ++i)
    {
        const auto n = std::min<std::size_t> ((std::size_t) chunks[i % 6], data.size() - start);
        convolver.process (data.data() + start, (int) n);
        start += n;
    }
}
} // namespace

TEST (FftConvolver, FftSizeExamples)
{
    struct Case
    {
        unsigned n, expected;
    };

    // Above 32 the sizes expected are multiples of 32 with no prime factor over 5. For 2205 that
    // passes over 2208 (factor 23), 2240 (factor 7) and 2272 (factor 71) and arrives at 2304; 48
    // goes up to 64 although it factors well.
    const Case cases[] = { { 44, 64 }, { 65, 96 }, { 97, 128 }, { 2205, 2304 }, { 2400, 2400 }, { 4410, 4608 }, { 64, 64 }, { 32, 32 }, { 33, 64 }, { 48, 64 }, { 4800, 4800 }, { 9600, 9600 }, { 1, 2 } };

    for (const auto& c : cases)
        EXPECT_EQ (fftSize (c.n), c.expected) << c.n;
}

TEST (FftConvolver, SetupRefusesSizesItCannotFactorAndRoundTripsOrderedTransforms)
{
    // 45 has small factors but is odd, and 448 is a multiple of 32 but has the factor 7, so
    // neither property is enough by itself.
    for (int size : { 0, 7, 14, 45, 2 * 7 * 32 })
        EXPECT_FALSE (FftSetup (size).isValid()) << size;

    FftSetup setup (96);
    ASSERT_TRUE (setup.isValid());

    const auto x = noise (96, 3);
    std::vector<double> packed (96), back (96);
    setup.forwardOrdered (x.data(), packed.data());

    // The bins at zero and at half the rate are real for a real signal of even length, so both fit
    // in the first two places of the packed form: the plain sum and the sum with alternating
    // signs.
    double dc = 0.0, nyquist = 0.0;
    for (int i = 0; i < 96; ++i)
    {
        dc += x[(std::size_t) i];
        nyquist += (i % 2 == 0 ? 1.0 : -1.0) * x[(std::size_t) i];
    }
    EXPECT_NEAR (packed[0], dc, 1.0e-12);
    EXPECT_NEAR (packed[1], nyquist, 1.0e-12);

    // The pair of transforms is not normalised: there and back multiplies by the size, hence the
    // division by 96.
    setup.backwardOrdered (packed.data(), back.data());
    for (int i = 0; i < 96; ++i)
        EXPECT_NEAR (back[(std::size_t) i] / 96.0, x[(std::size_t) i], 1.0e-14);
}

TEST (FftConvolver, SetupsCanBeMadeOnSeveralThreadsAtOnce)
{
    std::vector<std::thread> threads;
    // Each thread counts in an element of its own and the counts are read after the joins, so
    // plain ints are enough.
    std::vector<int> failures (4, 0);

    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([t, &failures]
                              {
            for (int round = 0; round < 25; ++round)
            {
                // The requests of the four threads differ by at most 3 and mostly round to the
                // same size: in the first round 40 to 43 all become 64, so all four plan a
                // transform of 128 at the same time.
                const int size = (int) fftSize ((unsigned) (40 + 37 * round + t)) * 2;
                FftSetup setup (size, 1 + round % 2);
                std::vector<double> x ((std::size_t) size, 0.0), back ((std::size_t) size);
                // A unit impulse at index 1 must come back there as the size itself, as the
                // transforms do not scale. Off index 0 its spectrum turns in phase from bin to
                // bin, so a mix-up of bins shows.
                x[1] = 1.0;

                if (setup.getLanes() == 1)
                {
                    std::vector<double> packed ((std::size_t) size);
                    setup.forwardOrdered (x.data(), packed.data());
                    setup.backwardOrdered (packed.data(), back.data());
                    failures[(std::size_t) t] += ! setup.isValid() || std::abs (back[1] - size) > 1.0e-9;
                }
                else
                {
                    failures[(std::size_t) t] += ! setup.isValid();
                }
            } });

    for (auto& thread : threads)
        thread.join();

    for (int f : failures)
        EXPECT_EQ (f, 0);
}

TEST (FftConvolver, SetupsPlanBesideOtherPlannersInTheProcess)
{
    // Another plug-in, or another copy of this code in a second binary, plans on the one FFTW
    // library in the process without taking our lock.
    FftSetup first (64);
    ASSERT_TRUE (first.isValid());

    // Held by a shared_ptr that each thread copies: the threads are detached and may outlive the
    // test when the wait below times out, so nothing they touch may live on its stack.
    struct Shared
    {
        std::atomic<int> failures { 0 }, running { 2 };
        std::promise<void> finished;
    };

    auto shared = std::make_shared<Shared>();
    auto finished = shared->finished.get_future();

    const auto start = [shared] (std::function<bool (int)> roundTrip, int offset)
    {
        std::thread ([shared, roundTrip, offset]
                     {
            for (int round = 0; round < 60; ++round)
                shared->failures += ! roundTrip ((int) fftSize ((unsigned) (40 + 29 * round + offset)) * 2);

            // The counter falls from 2 and the thread that brings it to 0 fulfils the promise, so
            // it is set exactly once. The threads are detached because joining one that never ends
            // would hang the test instead of failing it.
            if (--shared->running == 0)
                shared->finished.set_value(); })
            .detach();
    };

    start ([] (int size)
           {
               FftSetup setup (size);
               std::vector<double> x ((std::size_t) size, 0.0), packed ((std::size_t) size), back ((std::size_t) size);
               x[1] = 1.0;
               setup.forwardOrdered (x.data(), packed.data());
               setup.backwardOrdered (packed.data(), back.data());
               return setup.isValid() && std::abs (back[1] - size) < 1.0e-9; },
           0);

    start ([] (int size)
           {
               std::vector<double> x ((std::size_t) size, 0.0), back ((std::size_t) size);
               std::vector<fftw_complex> bins ((std::size_t) (size / 2 + 1));
               x[1] = 1.0;
               // FFTW_ESTIMATE plans without writing to the arrays, so the impulse set before
               // planning is still there when the plan is executed.
               auto* forward = fftw_plan_dft_r2c_1d (size, x.data(), bins.data(), FFTW_ESTIMATE);
               auto* backward = fftw_plan_dft_c2r_1d (size, bins.data(), back.data(), FFTW_ESTIMATE);
               const bool planned = forward != nullptr && backward != nullptr;

               if (planned)
               {
                   fftw_execute (forward);
                   fftw_execute (backward);
               }

               fftw_destroy_plan (forward);
               fftw_destroy_plan (backward);
               return planned && std::abs (back[1] - size) < 1.0e-9; },
           7);

    // A planner broken by the race can loop for ever: the watchdog's bound is generous.
    ASSERT_EQ (finished.wait_for (std::chrono::minutes (2)), std::future_status::ready) << "the planners never finished";
    EXPECT_EQ (shared->failures.load(), 0);
}

TEST (FftConvolver, EqualsDirectConvolution)
{
    struct Case
    {
        int blockSize, kernelLength;
        bool centred;
    };

    // The cases reach from a single tap to a kernel as long as the block, and the one with 200
    // taps on a block of 96 goes beyond it to check the truncation.
    const Case cases[] = { { 32, 1, true }, { 64, 64, true }, { 64, 17, true }, { 64, 17, false }, { 96, 95, true }, { 96, 200, true }, { 160, 33, false }, { 2400, 2400, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "N " << c.blockSize << ", taps " << c.kernelLength << (c.centred ? " centred" : ""));
        const auto taps = noise ((std::size_t) c.kernelLength, 11);
        const auto left = noise ((std::size_t) (4 * c.blockSize + 50), 5);
        const auto right = noise (left.size(), 6);
        const double gain = 0.7;

        MonoFftConvolver mono;
        mono.init (c.blockSize, c.centred);
        mono.setKernel (taps.data(), c.kernelLength, gain);
        // The runner overwrites its data, so it gets a copy and the input stays intact for the
        // reference.
        auto monoData = left;
        runInChunks (mono, monoData);

        StereoFftConvolver stereo;
        stereo.init (c.blockSize, c.centred);
        stereo.setKernel (taps.data(), c.kernelLength, gain);
        std::vector<StereoFrame> frames (left.size());
        for (std::size_t i = 0; i < frames.size(); ++i)
            frames[i] = { left[i], right[i] };
        runInChunks (stereo, frames);

        const auto expectedLeft = directConvolution (left, taps, c.blockSize, c.centred, gain);
        const auto expectedRight = directConvolution (right, taps, c.blockSize, c.centred, gain);
        // Rounding errors grow with the number of products summed, so the bound does too: 2.4e-10
        // for 2400 taps, with a floor of 1.6e-12 for the shortest kernels.
        const double tolerance = 1.0e-13 * std::max (c.kernelLength, 16);

        double worst = 0.0;
        int lanesApartFromMono = 0;
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            worst = std::max ({ worst, std::abs (monoData[i] - expectedLeft[i]), std::abs (frames[i].left - expectedLeft[i]), std::abs (frames[i].right - expectedRight[i]) });
            lanesApartFromMono += frames[i].left != monoData[i];
        }

        EXPECT_LT (worst, tolerance);

        // Each channel of a frame takes the mono transform: to the bit.
        EXPECT_EQ (lanesApartFromMono, 0);
    }
}

TEST (FftConvolver, ImpulseComesOutAtOneAndAHalfBlocksWithOrWithoutKernel)
{
    for (int blockSize : { 64, 96, 2304 })
    {
        std::vector<double> centredTap (1, 1.0);
        std::vector<double> fullKernel ((std::size_t) blockSize, 0.0);
        fullKernel[(std::size_t) blockSize / 2] = 1.0;

        // The first round sets no kernel, the second a unit tap at the middle of the block. Both
        // must put the impulse at 1.5 blocks, sample 96 for a block of 64, so that switching a
        // kernel on or off does not shift the signal in time.
        for (int kernelCase = 0; kernelCase < 2; ++kernelCase)
        {
            MonoFftConvolver convolver;
            convolver.init (blockSize, true);
            if (kernelCase == 1)
                convolver.setKernel (fullKernel.data(), blockSize, 1.0);

            std::vector<double> data ((std::size_t) (3 * blockSize), 0.0);
            data[0] = 1.0;
            runInChunks (convolver, data);

            for (std::size_t i = 0; i < data.size(); ++i)
                ASSERT_NEAR (data[i], i == (std::size_t) (blockSize + blockSize / 2) ? 1.0 : 0.0, 1.0e-12) << blockSize << " sample " << i;
        }
    }

    // A block size whose transform cannot be planned stays a pure delay and refuses kernels.
    MonoFftConvolver unplannable;
    unplannable.init (7, true);
    const std::vector<double> taps (7, 1.0);
    unplannable.setKernel (taps.data(), 7, 1.0);
    EXPECT_TRUE (unplannable.isPassThrough());
    std::vector<double> impulse (30, 0.0);
    impulse[0] = 1.0;
    runInChunks (unplannable, impulse);
    // The block's 7 samples and half a block rounded down, 7 / 2 = 3, give sample 10. The exact
    // comparison holds because a pure delay does no arithmetic.
    EXPECT_EQ (impulse[7 + 3], 1.0);

    MonoFftConvolver uncentred;
    uncentred.init (64, false);
    std::vector<double> data (200, 0.0);
    data[3] = 1.0;
    runInChunks (uncentred, data);
    // Without centring the pass-through adds no half block: the impulse put in at 3 comes out at
    // 64 + 3 = 67.
    EXPECT_EQ (data[64 + 3], 1.0);
}

TEST (FftConvolver, KernelChangesTakeEffectAtTheNextBlockBoundary)
{
    const int n = 64;
    const auto kernelA = noise (n, 21), kernelB = noise (20, 22), x = noise (8 * n, 23);

    // Which kernel each block is transformed with: changes land mid-block 1 and 3, and as block 4 starts.
    enum Kernel
    {
        none,
        a,
        b
    };
    // A block is transformed when its last sample is in, with the kernel set by then. The change
    // halfway through block 1 thus already applies to all of block 1, and the one halfway through
    // block 3 to all of block 3.
    const Kernel perBlock[] = { none, a, a, none, b, b, b, b };

    MonoFftConvolver convolver;
    convolver.init (n, true);
    MonoBlock block;
    std::vector<double> output;

    for (int start = 0; start < 8 * n; start += 32)
    {
        if (start == n + 32)
            convolver.setKernel (kernelA.data(), n, 1.0);
        if (start == 3 * n + 32)
            convolver.setKernel (nullptr, 0, 1.0);
        if (start == 4 * n)
            convolver.setKernel (kernelB.data(), 20, 1.0);

        block.count = 32;
        std::copy (x.begin() + start, x.begin() + start + 32, block.samples);
        convolver.process (block);
        output.insert (output.end(), block.samples, block.samples + 32);
    }

    // The reference adds up, for each input block, that block convolved with its own kernel. Each
    // result is up to 2 * 64 - 1 samples long, so the tail of an old kernel still sounds under the
    // first output of the next one.
    std::vector<double> expected (x.size(), 0.0);
    for (int blockIndex = 0; blockIndex < 8; ++blockIndex)
    {
        // The kernel as placed in the block: pass-through is a unit tap in the middle.
        std::vector<double> placed ((std::size_t) n, 0.0);
        if (perBlock[blockIndex] == none)
            placed[n / 2] = 1.0;
        else if (perBlock[blockIndex] == a)
            placed = kernelA;
        else
            std::copy (kernelB.begin(), kernelB.end(), placed.begin() + (n - 20) / 2);

        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k)
            {
                // Input sample i of a block and tap k meet one block later, at i + k. The 20 taps
                // of the second kernel start at (64 - 20) / 2 = 22, and what would fall past the
                // end of the signal is left out.
                const std::size_t at = (std::size_t) ((blockIndex + 1) * n + i + k);
                if (at < expected.size())
                    expected[at] += placed[(std::size_t) k] * x[(std::size_t) (blockIndex * n + i)];
            }
    }

    for (std::size_t i = 0; i < output.size(); ++i)
        ASSERT_NEAR (output[i], expected[i], 1.0e-12) << "sample " << i;
}

TEST (FftConvolver, ResetStartsTheNextBlockFromSilence)
{
    StereoFftConvolver convolver;
    convolver.init (32, true);
    const std::vector<double> taps (32, 0.1);
    convolver.setKernel (taps.data(), 32, 1.0);

    StereoBlock block;
    block.count = 32;
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 32; ++i)
            block.frames[i] = { 1.0, -1.0 };
        convolver.process (block);
    }

    // Must clear both the input collected so far and the tail still to be added. The last sample
    // before it could reach 32 + 31 = 63 samples on, so three silent blocks cover all that might
    // leak through.
    convolver.reset();
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 32; ++i)
            block.frames[i] = {};
        convolver.process (block);

        for (int i = 0; i < 32; ++i)
            ASSERT_EQ (block.frames[i], StereoFrame {}) << round << " " << i;
    }

    // The reset drops the signal but keeps the kernel.
    EXPECT_FALSE (convolver.isPassThrough());
}
