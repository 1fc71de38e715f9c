#include "LatheRig.h"

#include <gtest/gtest.h>

namespace
{
constexpr double latheSideRate = 48000.0;
} // namespace

// While the host plays through the side, its blocks are collected, once the samplers' lead
// and then 0.3 s of side filter settling have passed.
TEST (CuttingLatheSide, CollectsBlockStatisticsAfterTheLeadAndTheSettling)
{
    LatheRig rig (latheSideRate, false);
    const uint32_t lead = 960; // 20 ms
    rig.lathe->setSettleCounts (lead, lead);
    rig.lathe->reset();

    const auto tone = rig.sine (1000.0, -6.0);

    for (int64_t start = 0; start < (int64_t) (2.0 * latheSideRate); start += 32)
    {
        StereoBlock block;
        block.count = 32;

        for (int i = 0; i < 32; ++i)
            block.frames[i] = tone (start + i);

        rig.lathe->collectSideStatistics (block, start);
    }

    SideBlockStatistics statistics;
    rig.lathe->getSide (0).copyStatisticsInto (statistics);

    // The first frame collected is at 0.32 s, inside block 62; collecting starts with the next.
    const auto firstBlock = (int64_t) std::ceil ((lead / latheSideRate + 0.3) * 195.0);
    EXPECT_FALSE (statistics.hasData (firstBlock - 1));
    EXPECT_TRUE (statistics.hasData (firstBlock));
    EXPECT_TRUE (statistics.hasData (380));
    EXPECT_NEAR (statistics.getRecord (200)[1], 0.5012, 0.01) << "the largest mid value of a -6 dBFS tone";
}

// Markers lie in side time: a side that starts 10 s into the project widens the pitch to the
// marker pitch 1 s into the side, not 1 s into the project.
TEST (CuttingLatheSide, MarkerBlocksCountFromTheSidesStart)
{
    LatheRig rig (latheSideRate, false);
    const auto start = (int64_t) (10.0 * latheSideRate);
    rig.lathe->setActiveSideRange (start, start + (int64_t) (60.0 * latheSideRate), 100.0 / 3.0, 0.5, latheSideRate);
    rig.lathe->getSide (0).setMarkers ({ 1.0 }, true);

    rig.position = start;
    rig.feedSilence (0.9);
    EXPECT_NEAR (rig.lathe->getCurrentPitch(), LatheRig::normalFixedPitch, 1e-9);

    rig.feedSilence (0.5);
    EXPECT_NEAR (rig.lathe->getCurrentPitch(), 0.0005, 1e-9) << "inside the marker";

    rig.feedSilence (1.0);
    EXPECT_NEAR (rig.lathe->getCurrentPitch(), LatheRig::normalFixedPitch, 1e-9) << "the marker lasts its length";
}
