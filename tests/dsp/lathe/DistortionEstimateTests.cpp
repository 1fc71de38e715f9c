#include "dsp/filters/RiaaDesign.h"
#include "dsp/lathe/DistortionEstimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

// The lathe runs the estimate a block at a time, stage by stage, the target's and the cut's
// chains side by side on four lanes where the processor has AVX2; either form must read what
// the per-frame form reads, to the bit, whatever the block length.
TEST (DistortionEstimate, BlockFormReadsWhatTheFrameFormReads)
{
    constexpr double rate = 192000.0;
    BiquadCoefficients target, cut;
    designRiaaSection (target, RiaaKind::playbackFromAmplitude, rate, 0.0);
    designRiaaSection (cut, RiaaKind::playbackFromAmplitudeWithTolerance, rate, 0.05, 3);

    for (const bool narrow : { false, true })
    {
        DistortionEstimate byFrame, byBlock;
        EXPECT_EQ (byBlock.usesWideVectors(), processorHasWideVectors());

        if (narrow)
            byBlock.useNarrowVectors();

        byFrame.prepare (rate, target, cut);
        byBlock.prepare (rate, target, cut);

        std::mt19937 random (5);
        std::uniform_real_distribution<double> uniform (-1.0e-5, 1.0e-5);
        const double unitsPerMetre = 1.0 / 1.1e-5;

        for (const int count : { 32, 1, 33, 7, 64, 32 })
        {
            std::vector<StereoFrame> wanted ((size_t) count), carved ((size_t) count);

            for (size_t i = 0; i < wanted.size(); ++i)
            {
                wanted[i] = { uniform (random), uniform (random) };
                carved[i] = wanted[i] + StereoFrame { 0.01 * uniform (random), 0.01 * uniform (random) };
            }

            for (size_t i = 0; i < wanted.size(); ++i)
                byFrame.process (wanted[i], carved[i], unitsPerMetre);

            byBlock.process (wanted.data(), carved.data(), count, unitsPerMetre);
            byFrame.publish();
            byBlock.publish();
            ASSERT_GT (byFrame.getRatio(), 0.0);
            ASSERT_EQ (byBlock.getRatio(), byFrame.getRatio()) << (narrow ? "narrow, " : "wide, ") << count;
        }
    }
}
