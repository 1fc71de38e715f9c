#include "dsp/oversampling/HalfBandDesign.h"
#include "dsp/oversampling/HalfBandDownSampler.h"
#include "dsp/oversampling/HalfBandUpSampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

TEST (HalfBand, DesignKeepsCentreAndTheTapsAtOddDistances)
{
    struct Case
    {
        int taps, branchLength;
    };

    for (const auto& c : { Case { 25, 12 }, Case { 23, 12 }, Case { 13, 6 }, Case { 7, 4 } })
    {
        const auto design = designHalfBand (c.taps, 2.0);
        EXPECT_EQ ((int) design.branch.size(), c.branchLength) << c.taps;
        EXPECT_EQ ((int) design.branch.size(), c.taps / 2 + (c.taps % 4 >= 2 ? 1 : 0)) << c.taps;

        // Unit sum times the gain: the dropped taps were exact zeros.
        const double sum = std::accumulate (design.branch.begin(), design.branch.end(), design.centre);
        EXPECT_NEAR (sum, 2.0, 1.0e-14) << c.taps;
    }
}

TEST (HalfBand, UpThenDownReturnsADelayedCopyOfABandLimitedSignal)
{
    for (int taps : { 25, 23 })
    {
        HalfBandUpSampler up (taps, 2.0);
        HalfBandDownSampler down (taps, 1.0);
        EXPECT_EQ (up.getBranchLength(), 12);

        std::vector<StereoFrame> input (3000), output (3000);
        for (int n = 0; n < 3000; ++n)
            input[(std::size_t) n] = { std::sin (2.0 * M_PI * 0.003 * n), 0.5 * std::cos (2.0 * M_PI * 0.011 * n) };

        for (std::size_t n = 0; n < input.size(); ++n)
        {
            StereoFrame first, second;
            up.process (input[n], first, second);
            output[n] = down.process (first, second);
        }

        constexpr int delay = 11;
        double worst = 0.0;
        for (std::size_t n = 500; n < output.size(); ++n)
            worst = std::max ({ worst, std::abs (output[n].left - input[n - delay].left), std::abs (output[n].right - input[n - delay].right) });

        EXPECT_LT (worst, 1.0e-5) << taps;
    }
}
