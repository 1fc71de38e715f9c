#include "dsp/lathe/GroovePlacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
void startPlacementCut (GroovePlacement& placement, double rate, const SideCutParameters& cut)
{
    placement.reserve (rate);
    placement.prepare (rate, cut.rpm);
    placement.setGains (1.0, 0.8);
    placement.startNewCut (cut);
}
} // namespace

// Variable pitch runs stage by stage over a block; one frame per call runs every stage of a
// frame before the next frame, as the placement was first written. Both must place the groove
// alike, to the bit, over several revolutions, through markers and with a loud passage.
TEST (GroovePlacement, BlocksPlaceTheGrooveAsSingleFramesDo)
{
    constexpr double rate = 4000.0, rpm = 45.0;
    SideCutParameters cut;
    cut.rpm = rpm;
    GroovePlacement byFrame, byBlock;

    for (auto* placement : { &byFrame, &byBlock })
        startPlacementCut (*placement, rate, cut);

    std::mt19937 random (9);
    std::normal_distribution<double> normal (0.0, 4.0e-6);
    const int total = (int) (4.0 * 60.0 / rpm * rate);

    for (int start = 0; start < total;)
    {
        const int count = 1 + start % 33;
        std::vector<StereoFrame> a ((size_t) count), b;
        bool marker[33] {};

        for (int i = 0; i < count; ++i)
        {
            const double loud = (start + i) % 5000 > 4000 ? 6.0 : 1.0;
            a[(size_t) i] = { loud * normal (random), loud * normal (random) };
            marker[i] = (start + i) / 700 % 4 == 3;
        }

        b = a;
        double halfWidthA[33], radiusA[33], halfWidthB[33], radiusB[33];

        for (int i = 0; i < count; ++i)
            byFrame.processVariable (&a[(size_t) i], marker + i, halfWidthA + i, radiusA + i, 1, cut);

        byBlock.processVariable (b.data(), marker, halfWidthB, radiusB, count, cut);

        for (int i = 0; i < count; ++i)
        {
            ASSERT_EQ (a[(size_t) i], b[(size_t) i]) << "frame " << start + i;
            ASSERT_EQ (halfWidthA[i], halfWidthB[i]) << "frame " << start + i;
            ASSERT_EQ (radiusA[i], radiusB[i]) << "frame " << start + i;
        }

        ASSERT_EQ (byFrame.getPitch(), byBlock.getPitch());
        ASSERT_EQ (byFrame.getLookAheadFill(), byBlock.getLookAheadFill());
        start += count;
    }

    EXPECT_LT (byBlock.getRadius(), -3.0 * cut.land) << "the groove moved inwards";
}

// A new cut takes its lead-in revolution as the stream reaches it. However far the last cut
// ran, part of a revolution or more, a new one must place the groove as a fresh placement does.
TEST (GroovePlacement, ANewCutPlacesTheGrooveAsAFreshOneDoes)
{
    constexpr double rate = 4000.0, rpm = 45.0;
    constexpr int revolution = (int) (60.0 / rpm * rate);
    SideCutParameters cut;
    cut.rpm = rpm;

    for (const int ranBefore : { 1, 37, revolution / 2, revolution + 300 })
    {
        SCOPED_TRACE (testing::Message() << ranBefore << " frames before the new cut");
        GroovePlacement fresh, restarted;

        for (auto* placement : { &fresh, &restarted })
            startPlacementCut (*placement, rate, cut);

        std::mt19937 random (4);
        std::normal_distribution<double> normal (0.0, 6.0e-6);
        const auto noise = [&] (int count)
        {
            std::vector<StereoFrame> frames ((size_t) count);

            for (auto& frame : frames)
                frame = { normal (random), normal (random) };

            return frames;
        };

        const bool noMarkers[64] {};
        double halfWidthA[64], radiusA[64], halfWidthB[64], radiusB[64];

        for (int done = 0; done < ranBefore;)
        {
            const int count = std::min (64, ranBefore - done);
            auto frames = noise (count);
            restarted.processVariable (frames.data(), noMarkers, halfWidthB, radiusB, count, cut);
            done += count;
        }

        restarted.startNewCut (cut);

        for (int done = 0; done < 2 * revolution;)
        {
            const int count = 1 + done % 64;
            auto a = noise (count), b = a;
            fresh.processVariable (a.data(), noMarkers, halfWidthA, radiusA, count, cut);
            restarted.processVariable (b.data(), noMarkers, halfWidthB, radiusB, count, cut);

            for (int i = 0; i < count; ++i)
            {
                ASSERT_EQ (a[(size_t) i], b[(size_t) i]) << "frame " << done + i;
                ASSERT_EQ (halfWidthA[i], halfWidthB[i]) << "frame " << done + i;
                ASSERT_EQ (radiusA[i], radiusB[i]) << "frame " << done + i;
            }

            done += count;
        }
    }
}
