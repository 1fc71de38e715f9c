/*
 * Checks the windowed-sinc design and the up- and down-samplers built from it, over one table of
 * factor and length pairs with their expected figures. The design comes first, then tap counts,
 * latencies and gains, then signals sent up and back down, and last a comparison with convolutions
 * written out in full. Up-sampler and down-sampler are given the same factor and taps, as the
 * expected latency is that of both together. Both keep history between calls, so a run needs fresh
 * samplers and its blocks in order.
 */
#include "dsp/oversampling/DownSampler.h"
#include "dsp/oversampling/UpSampler.h"
#include "dsp/oversampling/WindowedSinc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace
{
struct Pair
{
    // downTaps is one less than taps where the design's end taps are exact zeros, as with 173 and
    // 172.
    int factor, taps, downTaps;
    // True when the centre tap, (taps - 1) / 2, is a multiple of the factor. The sinc's zeros then
    // fall on branch 0 and leave it the centre alone: 345 taps at 4x have their centre at 172, but
    // 51 taps at 2x have it at 25, on branch 1.
    bool branchZeroIsDelay;
    // Delay of both samplers together in host frames, (taps - 1) / factor: 688 / 8 = 86 for the
    // 689-tap pair.
    int hostLatency;
    double branchSumTolerance;
};

// The six pairs the engine builds, in its order.
const Pair pairs[] = {
    { 2, 173, 172, true, 86, 2.0e-10 },
    { 4, 345, 344, true, 86, 2.0e-10 },
    { 2, 51, 51, false, 25, 1.2e-9 },
    { 8, 689, 688, true, 86, 2.0e-10 },
    { 4, 101, 101, false, 25, 1.2e-9 },
    { 2, 23, 23, false, 11, 3.0e-5 },
};

constexpr auto blackmanHarris = SincWindow::blackmanHarris7;

// Runs host-rate frames up and down in blocks of the given size.
std::vector<StereoFrame> roundTrip (const Pair& p, const std::vector<StereoFrame>& input, int blockSize)
{
    UpSampler up (p.factor, p.taps, blackmanHarris);
    DownSampler down (p.factor, p.taps, blackmanHarris);
    std::vector<StereoFrame> oversampled ((std::size_t) (blockSize * p.factor)), output (input.size());

    // The samplers live across the whole loop, so their history joins the blocks; only the
    // oversampled buffer is reused. The block size must be above zero for the loop to advance, and
    // the last block takes what is left, 20 frames for 2000 in blocks of 33.
    for (std::size_t start = 0; start < input.size(); start += (std::size_t) blockSize)
    {
        const int n = (int) std::min<std::size_t> ((std::size_t) blockSize, input.size() - start);
        up.process (input.data() + start, oversampled.data(), n);
        down.process (oversampled.data(), output.data() + start, n);
    }

    return output;
}

std::string nameOf (const Pair& p) { return std::to_string (p.factor) + "x / " + std::to_string (p.taps); }
} // namespace

TEST (Oversampling, WindowedSincHasUnitSumAndExactZerosEveryFactorTapsFromTheCentre)
{
    for (const auto& p : pairs)
    {
        const auto h = designWindowedSinc (p.taps, p.factor, blackmanHarris);
        ASSERT_EQ ((int) h.size(), p.taps);
        EXPECT_NEAR (std::accumulate (h.begin(), h.end(), 0.0), 1.0, 1.0e-14) << nameOf (p);

        const int centre = (p.taps - 1) / 2;
        for (int i = 0; i < p.taps; ++i)
        {
            EXPECT_NEAR (h[(std::size_t) i], h[(std::size_t) (p.taps - 1 - i)], 1.0e-15);

            // For 345 taps at 4x the centre is 172, so taps 168 and 176 must be zero, and so on
            // outwards. The comparison is exact because a tiny remainder would stop branch 0 from
            // being a pure delay.
            if (i != centre && (i - centre) % p.factor == 0)
            {
                EXPECT_EQ (h[(std::size_t) i], 0.0) << nameOf (p) << " tap " << i;
            }
        }

        if (p.branchZeroIsDelay)
        {
            // The ends lie a whole number of factors from the centre here, 86 taps for the 2x
            // design of 173, so they are zeros of the sinc too.
            EXPECT_TRUE (h.front() == 0.0 && h.back() == 0.0) << nameOf (p);
        }
    }
}

TEST (Oversampling, PairsHaveTheirTapCountsLatenciesAndUnitGainBranches)
{
    for (const auto& p : pairs)
    {
        UpSampler up (p.factor, p.taps, blackmanHarris);
        DownSampler down (p.factor, p.taps, blackmanHarris);
        SCOPED_TRACE (nameOf (p));

        EXPECT_EQ (up.getTaps(), p.taps);
        EXPECT_EQ (down.getTaps(), p.downTaps);
        EXPECT_EQ (up.isBranchZeroDelay(), p.branchZeroIsDelay);
        // The latencies are counted in oversampled frames, and only their sum has to be a whole
        // number of host frames: 51 taps at 2x give 50 in all, which is 25.
        EXPECT_EQ ((up.getLatency() + down.getLatency()) % p.factor, 0);
        EXPECT_EQ ((up.getLatency() + down.getLatency()) / p.factor, p.hostLatency);

        for (int i = 0; i < p.factor; ++i)
        {
            const auto& branch = up.getBranch (i);
            double sum = 0.0;
            for (int k = 0; k < branch.getCount(); ++k)
                sum += branch[k];

            // Each branch makes one of every factor output frames, so unequal sums would turn a
            // constant input into a ripple. The window leaves them slightly off one, hence a
            // tolerance for each pair.
            EXPECT_NEAR (sum, 1.0, p.branchSumTolerance) << "branch " << i;
        }

        double downSum = 0.0;
        for (int k = 0; k < down.getTaps(); ++k)
            downSum += down.getFilter()[k];
        EXPECT_NEAR (downSum, 1.0, 1.0e-14);
    }

    // The only tap left on branch 0 is not quite one: it falls short by about 9.9e-11, within the
    // 2.0e-10 the table allows this pair.
    EXPECT_NEAR (UpSampler (2, 173, blackmanHarris).getBranchZeroGain(), 0.9999999999011744, 1.0e-15);
}

TEST (Oversampling, ImpulseComesOutAfterTheSamplerLatency)
{
    for (const auto& p : pairs)
    {
        std::vector<StereoFrame> input (256);
        // The channels carry opposite signs, so a mix-up or a difference between them shows in the
        // last check.
        input[3] = { 1.0, -1.0 };

        const auto output = roundTrip (p, input, 32);
        std::size_t peak = 0;
        for (std::size_t i = 0; i < output.size(); ++i)
            if (std::abs (output[i].left) > std::abs (output[peak].left))
                peak = i;

        // Frame 3 plus 86 is 89 for the long pairs, well inside the 256 frames.
        EXPECT_EQ ((int) peak, 3 + p.hostLatency) << nameOf (p);
        EXPECT_EQ (output[peak].right, -output[peak].left) << nameOf (p);
    }
}

TEST (Oversampling, LongDesignsCopyTheInputDelayedOnBranchZero)
{
    for (const auto& p : pairs)
    {
        if (! p.branchZeroIsDelay)
            continue;

        UpSampler up (p.factor, p.taps, blackmanHarris);
        std::vector<StereoFrame> input (100), output (100 * (std::size_t) p.factor);
        for (std::size_t j = 0; j < input.size(); ++j)
            input[j] = { std::sin (0.1 * (double) j), (double) j };

        for (int start = 0; start < 100; start += 25)
            up.process (input.data() + start, output.data() + start * p.factor, 25);

        // The up-sampler alone accounts for half of the 86 host frames: the centre tap over the
        // factor is 86 / 2, 172 / 4 or 344 / 8, each 43. Earlier outputs have no input frame to
        // compare with. A single multiply makes each of these frames, so equality is exact.
        for (int j = 43; j < 100; ++j)
            ASSERT_EQ (output[(std::size_t) (j * p.factor)], input[(std::size_t) (j - 43)] * up.getBranchZeroGain()) << nameOf (p) << " frame " << j;
    }
}

TEST (Oversampling, UpThenDownReturnsBandLimitedSignalDelayedAndIndependentOfBlockSize)
{
    for (const auto& p : pairs)
    {
        // The short designs have wide transition bands: test them lower down.
        const double top = p.taps < 50 ? 0.02 : 0.2;
        const double tolerance = p.taps < 50 ? 2.0e-5 : 1.0e-8;
        const auto signal = [top] (int n, double phase)
        {
            // Frequencies are in cycles per host frame: with top at 0.2 the two sines run at 0.022
            // and 0.2.
            return 0.5 * std::sin (2.0 * M_PI * top * 0.11 * n + phase) + 0.3 * std::sin (2.0 * M_PI * top * n);
        };

        std::vector<StereoFrame> input (2000);
        for (int n = 0; n < 2000; ++n)
            input[(std::size_t) n] = { signal (n, 0.0), signal (n, 1.0) };

        const auto output = roundTrip (p, input, 32);
        double worst = 0.0;
        // The start is left out while the histories fill; 400 is well past the longest latency of
        // 86.
        for (int n = 400; n < 2000; ++n)
        {
            const auto& expected = input[(std::size_t) (n - p.hostLatency)];
            worst = std::max ({ worst, std::abs (output[(std::size_t) n].left - expected.left), std::abs (output[(std::size_t) n].right - expected.right) });
        }
        EXPECT_LT (worst, tolerance) << nameOf (p);

        // Equality is exact here, so how the frames are split into blocks must not change even the
        // order of the additions behind an output.
        for (int blockSize : { 1, 7, 33, 100 })
            EXPECT_TRUE (roundTrip (p, input, blockSize) == output) << nameOf (p) << " in blocks of " << blockSize;
    }
}

// The samplers run their branches several frames at a time, skip the zero taps of the sinc and
// decimate in polyphase form: against the plain convolution of the whole design (zero-stuffed
// input for the interpolator), they differ only in the order of the additions and in fused
// multiply-adds, so they agree to a few ulps of the sum of the terms' magnitudes. Blocks of 7
// leave remainders after the passes of several frames.
TEST (Oversampling, SamplersMatchThePlainConvolutionInBothVectorForms)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    constexpr int frames = 160;
    std::vector<StereoFrame> input (frames);

    for (auto& frame : input)
        frame = { uniform (random), uniform (random) };

    const auto expectClose = [] (StereoFrame fast, StereoFrame plain, StereoFrame magnitude)
    {
        // The bound scales with the terms, not the result, as large terms may cancel to a small
        // sum. Where all terms are zero it is zero as well, and only an exact match passes.
        return std::abs (fast.left - plain.left) <= 2.0e-14 * magnitude.left
               && std::abs (fast.right - plain.right) <= 2.0e-14 * magnitude.right;
    };

    for (const auto& p : pairs)
    {
        const auto h = designWindowedSinc (p.taps, p.factor, blackmanHarris);
        const int m = p.factor;

        for (const bool narrow : { false, true })
        {
            for (const int blockSize : { 32, 7 })
            {
                SCOPED_TRACE (nameOf (p) + (narrow ? ", SSE2" : ", widest") + ", blocks of " + std::to_string (blockSize));
                UpSampler up (m, p.taps, blackmanHarris);
                DownSampler down (m, p.taps, blackmanHarris);

                if (narrow)
                {
                    up.useNarrowVectors();
                    down.useNarrowVectors();
                }
                std::vector<StereoFrame> oversampled (input.size() * (std::size_t) m), output (input.size());

                // Blocks of 32 divide the 160 frames evenly; blocks of 7 end with one of 6.
                for (int start = 0; start < frames; start += blockSize)
                {
                    const int n = std::min (blockSize, frames - start);
                    up.process (input.data() + start, oversampled.data() + start * m, n);
                    down.process (oversampled.data() + start * m, output.data() + start, n);
                }

                for (int n = 0; n < frames * m; ++n)
                {
                    StereoFrame plain, magnitude;

                    // Zero-stuffed input is non-zero only at multiples of m, so only taps with n -
                    // k divisible by m count. At m = 4 and n = 10 these are taps 2, 6 and 10, on
                    // input frames 2, 1 and 0. Frames before the first count as zero.
                    for (int k = n % m; k < p.taps && k <= n; k += m)
                    {
                        // The factor m makes up for the level lost to the stuffed zeros.
                        const auto term = (m * h[(std::size_t) k]) * input[(std::size_t) ((n - k) / m)];
                        plain += term;
                        magnitude += abs (term);
                    }

                    ASSERT_TRUE (expectClose (oversampled[(std::size_t) n], plain, magnitude)) << "up, frame " << n;
                }

                for (int n = 0; n < frames; ++n)
                {
                    StereoFrame plain, magnitude;

                    // Reads the up-sampler's actual output rather than the plain sum, so its
                    // rounding does not count against the down-sampler. Output n lines up with
                    // oversampled frame n * m, the first of its group.
                    for (int k = 0; k < p.taps && k <= n * m; ++k)
                    {
                        const auto term = h[(std::size_t) k] * oversampled[(std::size_t) (n * m - k)];
                        plain += term;
                        magnitude += abs (term);
                    }

                    ASSERT_TRUE (expectClose (output[(std::size_t) n], plain, magnitude)) << "down, frame " << n;
                }
            }
        }
    }
}

// Designs shorter than the factor leave some polyphase branches without a tap, and may leave no
// filtered branch at all: those outputs are exact zeros, the others a plain multiply.
TEST (Oversampling, DesignsShorterThanTheFactorStillMatchThePlainConvolution)
{
    const std::vector<StereoFrame> input { { 0.5, -0.25 }, { -1.0, 0.75 }, { 0.125, 1.0 }, { 0.3, -0.6 }, { -0.7, 0.2 } };

    for (const auto& [factor, taps] : { std::pair { 2, 1 }, std::pair { 4, 1 }, std::pair { 4, 2 } })
    {
        for (const bool narrow : { false, true })
        {
            SCOPED_TRACE (std::to_string (factor) + "x / " + std::to_string (taps) + (narrow ? ", SSE2" : ", widest"));
            const auto h = designWindowedSinc (taps, factor, blackmanHarris);
            UpSampler up (factor, taps, blackmanHarris);
            DownSampler down (factor, taps, blackmanHarris);

            if (narrow)
            {
                up.useNarrowVectors();
                down.useNarrowVectors();
            }

            const int frames = (int) input.size();
            // Filled with 9.0 so that an output the samplers fail to write cannot pass for the
            // zero expected of an empty branch.
            std::vector<StereoFrame> oversampled ((std::size_t) (frames * factor), StereoFrame { 9.0, 9.0 }), output ((std::size_t) frames, StereoFrame { 9.0, 9.0 });
            up.process (input.data(), oversampled.data(), frames);
            down.process (oversampled.data(), output.data(), frames);

            for (int n = 0; n < frames * factor; ++n)
            {
                StereoFrame plain;

                // With 2 taps at 4x, frame 5 starts at tap 1 and takes input frame 1, while frame
                // 6 would start at tap 2, so the loop never runs and the sum stays zero.
                for (int k = n % factor; k < taps && k <= n; k += factor)
                    plain += (factor * h[(std::size_t) k]) * input[(std::size_t) ((n - k) / factor)];

                // No output has more than one term, as there are fewer taps than the factor, so
                // there are no additions to reorder and the match is exact.
                EXPECT_EQ (oversampled[(std::size_t) n].left, plain.left) << "up, frame " << n;
                EXPECT_EQ (oversampled[(std::size_t) n].right, plain.right) << "up, frame " << n;
            }

            for (int n = 0; n < frames; ++n)
            {
                StereoFrame plain;

                for (int k = 0; k < down.getTaps() && k <= n * factor; ++k)
                    plain += h[(std::size_t) k] * oversampled[(std::size_t) (n * factor - k)];

                EXPECT_NEAR (output[(std::size_t) n].left, plain.left, 1.0e-15) << "down, frame " << n;
                EXPECT_NEAR (output[(std::size_t) n].right, plain.right, 1.0e-15) << "down, frame " << n;
            }
        }
    }
}
