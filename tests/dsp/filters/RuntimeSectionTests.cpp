/*
 * Checks two runtime sections sample by sample against results worked out separately. The peak
 * follower is compared with its release recursion written out by hand, the third-order section
 * with a cascade of two mono sections whose coefficients are multiplied together.
 */
#include "dsp/filters/FilterDesign.h"
#include "dsp/filters/PeakFollower.h"
#include "dsp/filters/ThirdOrderSection.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (PeakFollower, JumpsUpAtOnceAndReleasesThroughItsSection)
{
    PeakFollower follower;
    const auto release = onePoleLowPass (0.001);
    follower.setRelease (release);

    EXPECT_EQ (follower.tick ({ -0.8, 0.2 }), (StereoFrame { 0.8, 0.2 }));

    // Below the envelope the release section runs on the magnitude.
    const double expected = release.b0 * 0.1 + release.b1 * 0.8 + release.A1 * 0.8;
    // The jump must leave 0.8 as both previous input and previous output, hence b1 and A1 each
    // multiply 0.8. The right channel rises from 0.2 to 0.5 and jumps independently.
    const auto released = follower.tick ({ 0.1, -0.5 });
    EXPECT_DOUBLE_EQ (released.left, expected);
    EXPECT_EQ (released.right, 0.5);
}

TEST (ThirdOrderSection, EqualsAFirstOrderFollowedByABiquad)
{
    MonoFirstOrderSection first = onePoleLowPass (0.05);
    MonoBiquad second = peakFilter (0.1, 1.5, 2.0);

    ThirdOrderSection third;
    third.b0 = first.b0 * second.b0;
    third.b1 = first.b0 * second.b1 + first.b1 * second.b0;
    third.b2 = first.b0 * second.b2 + first.b1 * second.b1;
    third.b3 = first.b1 * second.b2;
    // Feedback terms are added to the output, so each denominator is 1 - A1 z^-1 - ..., which
    // gives the products here their minus signs.
    third.A1 = first.A1 + second.A1;
    third.A2 = second.A2 - first.A1 * second.A1;
    third.A3 = -first.A1 * second.A2;

    for (int i = 0; i < 500; ++i)
    {
        const double x = std::sin (0.37 * i) + (i == 10 ? 1.0 : 0.0);
        const double expected = second.tick (first.tick (x));
        // Feeding the right channel the negated input exposes any state shared between channels.
        const auto y = third.tick ({ x, -x });
        ASSERT_NEAR (y.left, expected, 1.0e-12) << i;
        ASSERT_NEAR (y.right, -expected, 1.0e-12) << i;
    }
}
