#include "dsp/core/AlignedBuffer.h"
#include "dsp/oversampling/FirBranch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// Both vector forms against the plain sum they replace; only the order of the additions (and
// the fused multiply-adds of the wide form) differ, so they agree to a few ulps of the sum of
// the terms' magnitudes.
TEST (FirBranch, VectorFormsMatchThePlainSumForEveryLengthAndRemainder)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    AlignedBuffer<StereoFrame> history (800);

    for (std::size_t i = 0; i < 800; ++i)
        history[i] = { uniform (random), uniform (random) };

    for (const int count : { 1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 23, 51, 87, 172, 173, 344, 689 })
    {
        std::vector<double> taps ((std::size_t) count);

        for (auto& t : taps)
            t = uniform (random);

        for (const bool narrow : { false, true })
        {
            FirBranch branch (taps);

            if (narrow)
                branch.useNarrowVectors();

            // Odd start frames put the history off a 32-byte boundary.
            for (const std::size_t start : { (std::size_t) 0, (std::size_t) 1, (std::size_t) 3 })
            {
                const StereoFrame* h = history.data() + start;
                StereoFrame plain, magnitude;

                for (int k = 0; k < count; ++k)
                {
                    plain += taps[(std::size_t) k] * h[k];
                    magnitude += { std::abs (taps[(std::size_t) k] * h[k].left), std::abs (taps[(std::size_t) k] * h[k].right) };
                }

                const auto fast = branch.apply (h);
                EXPECT_NEAR (fast.left, plain.left, 1.0e-14 * magnitude.left) << count << " taps from " << start;
                EXPECT_NEAR (fast.right, plain.right, 1.0e-14 * magnitude.right) << count << " taps from " << start;
            }
        }
    }
}

// Over a block each history gets the very sum a single call gives, for the lengths that keep
// their coefficients in registers and for a longer one, into every other output slot.
TEST (FirBranch, EachOfABlockIsWhatASingleCallGives)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    AlignedBuffer<StereoFrame> history (100);

    for (std::size_t i = 0; i < 100; ++i)
        history[i] = { uniform (random), uniform (random) };

    for (const int count : { 1, 2, 3, 8, 9, 11, 12, 16, 17, 40 })
    {
        std::vector<double> taps ((std::size_t) count);

        for (auto& t : taps)
            t = uniform (random);

        for (const bool narrow : { false, true })
        {
            FirBranch branch (taps);

            if (narrow)
                branch.useNarrowVectors();
            constexpr int frames = 37;
            StereoFrame each[2 * frames];
            const StereoFrame* oldest = history.data() + frames;
            branch.applyEach (oldest, frames, each, 2);

            for (int f = 0; f < frames; ++f)
            {
                const auto single = branch.apply (oldest - f);
                ASSERT_EQ (each[2 * f].left, single.left) << count << " taps, frame " << f;
                ASSERT_EQ (each[2 * f].right, single.right) << count << " taps, frame " << f;
            }
        }
    }
}

TEST (FirBranch, OnlyTheWidestFormUsesWideVectors)
{
    const std::vector<double> taps { 0.25, 0.5, 0.25 };
    FirBranch narrow (taps);
    narrow.useNarrowVectors();
    EXPECT_FALSE (narrow.usesWideVectors());

    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
    {
        EXPECT_TRUE (FirBranch (taps).usesWideVectors());
    }
}
} // namespace
