#include "SyntheticModel.h"
#include "gui/editor/feed/DiscStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int blocksPerRevolution = 351; // 33 1/3 RPM
constexpr double restLand = 12.5e-6; // the land a silent variable-pitch side keeps
} // namespace

// Width, land and the heat maps of silent sides: the width map is 0 at the nominal width and
// 1 at 110 um; the first revolution takes its land from the next one, and a block without a
// neighbouring revolution has none.
TEST (DiscStatistics, WidthLandAndTheirHeatMapsOfSilentSides)
{
    struct Case
    {
        const char* name;
        int blocks;
        double restWidth;
        CutSettings settings;
        float widthHeat;
        int firstWithoutLand, endWithoutLand; // blocks with noLand
    } cases[] = {
        { "a minute at the nominal width", 60 * 195, 65.0e-6, {}, 0.0f, 0, 0 },
        { "a 110 um groove", 60 * 195, 110.0e-6, {}, 1.0f, 0, 0 },
        { "a normal groove read as deep", 60 * 195, 65.0e-6, { 1, 0, false }, (float) ((65.0e-6 - 75.0e-6) / (110.0e-6 - 75.0e-6)), 0, 0 },
        { "an imperial deep groove", 60 * 195, 76.2e-6, { 1, 0, true }, 0.0f, 0, 0 },
        { "shorter than two revolutions", 500, 65.0e-6, {}, 0.0f, 500 - blocksPerRevolution, blocksPerRevolution },
    };

    for (const auto& c : cases)
    {
        const auto model = makeSyntheticModel (c.blocks, c.restWidth);
        std::vector<CoarseRecord> records;
        juce::AudioBuffer<float> heat;
        DiscStatistics::build (*model, blocksPerRevolution, DiscStatistics::nominalFor (c.settings).width, records, heat);

        ASSERT_EQ ((int) records.size(), c.blocks) << c.name;
        ASSERT_EQ (heat.getNumChannels(), DiscStatistics::numHeatChannels) << c.name;
        ASSERT_EQ (heat.getNumSamples(), c.blocks) << c.name;

        for (int i = 0; i < c.blocks; ++i)
        {
            const auto& r = records[(size_t) i];
            SCOPED_TRACE (testing::Message() << c.name << ", block " << i);
            EXPECT_NEAR (r.width, c.restWidth, 1.0e-12);
            EXPECT_NEAR (heat.getSample (DiscStatistics::widthHeat, i), c.widthHeat, 1.0e-5f);

            const auto landless = i >= c.firstWithoutLand && i < c.endWithoutLand;
            EXPECT_EQ (r.land == CoarseRecord::noLand, landless);

            if (! landless)
            {
                EXPECT_NEAR (r.land, restLand, 1.0e-11);
            }

            EXPECT_FLOAT_EQ (heat.getSample (DiscStatistics::landHeat, i), (float) (r.land / 1.5e-4));
        }
    }
}

// Each record field comes from its own block value, and each heat map from its quantity.
TEST (DiscStatistics, RecordsAndHeatMapsFollowEachBlockOfALoudSide)
{
    const int n = 4000;
    const auto model = makeSyntheticModel (n, 65.0e-6, true);
    std::vector<CoarseRecord> records;
    juce::AudioBuffer<float> heat;
    DiscStatistics::build (*model, blocksPerRevolution, 65.0e-6, records, heat);

    for (int i : { 0, 1, 350, 351, 2000, n - 1 })
    {
        SCOPED_TRACE (testing::Message() << "block " << i);
        const auto b = model->blockInside (i);
        const auto& r = records[(size_t) i];

        EXPECT_EQ (r.centreRadius, b.radius);
        EXPECT_EQ (r.innerExcursion, b.lateralMinimum);
        EXPECT_EQ (r.outerExcursion, b.lateralMaximum);
        EXPECT_EQ (r.width, -2.0 * (b.halfWidth + b.verticalMinimum));
        EXPECT_EQ (r.velocity, b.velocity);
        EXPECT_NE (b.lateralMinimum, -b.lateralMaximum);

        const auto neighbour = model->blockInside (i >= blocksPerRevolution ? i - blocksPerRevolution : i + blocksPerRevolution);
        const auto& inner = i >= blocksPerRevolution ? neighbour : b;
        const auto& outer = i >= blocksPerRevolution ? b : neighbour;
        const auto p = [] (const CoarseBlock& x)
        { return x.halfWidth + x.verticalMinimum; };
        EXPECT_EQ (r.land, (inner.radius + p (inner) + inner.lateralMinimum) - (outer.lateralMaximum - p (outer) + outer.radius));

        EXPECT_FLOAT_EQ (heat.getSample (DiscStatistics::excursionHeat, i), (float) (juce::jmax (std::abs (b.lateralMaximum), std::abs (b.lateralMinimum)) / 8.0e-5));
        EXPECT_FLOAT_EQ (heat.getSample (DiscStatistics::velocityHeat, i), (float) (2.0 * b.velocity));
    }

    // From the second revolution on the model measures land the same way.
    auto narrowest = 1.0;

    for (auto i = (size_t) blocksPerRevolution; i < records.size(); ++i)
        narrowest = juce::jmin (narrowest, records[i].land);

    EXPECT_NEAR (narrowest, model->getExtremes()[GrooveExtremes::land].getBest().value, 1.0e-7);
}

// Unplayed sides just within their band and beyond it, on three discs. Past the blocks that
// fit, an over-full side's groove is held at the inner radius, its revolutions on one another:
// those blocks have no land, and the blocks that fit keep the land the spacing gives them. A
// side that fits shows what it would with no inner radius at all.
TEST (DiscStatistics, AnOverFullSideHasNoLandWhereItsGrooveIsHeld)
{
    struct Case
    {
        const char* name;
        double outerRadius, innerRadius, rpm;
        int seconds;
        bool overFull;
    } cases[] = {
        { "two hours on a 12-inch disc at 33 1/3", 0.1463, 0.0532, 100.0 / 3.0, 2 * 60 * 60, true },
        { "half an hour on a 12-inch disc at 33 1/3", 0.1463, 0.0532, 100.0 / 3.0, 30 * 60, false },
        { "half an hour on a 7-inch disc at 45", 0.08415, 0.0487, 45.0, 30 * 60, true },
        { "nine minutes on a 7-inch disc at 45", 0.08415, 0.0487, 45.0, 9 * 60, false },
        { "twenty minutes on a 10-inch disc at 78", 0.1209, 0.0532, 78.0, 20 * 60, true },
        { "ten minutes on a 10-inch disc at 78", 0.1209, 0.0532, 78.0, 10 * 60, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SideLayout layout;
        layout.cut.outerRadius = c.outerRadius;
        layout.cut.innerRadius = c.innerRadius;
        layout.cut.rpm = layout.rpm = c.rpm;
        layout.cut.excursionScale = 1.0e-5;
        layout.cutParametersSet = true;

        SideBlockStatistics statistics;
        statistics.resize (c.seconds * 195);
        const auto n = statistics.getBlockCount();
        const auto k = CoarsePlacementModel::blocksPerRevolution (c.rpm);

        CoarsePlacementModel model;
        model.build (layout, statistics);
        const auto fitting = model.getFittingCount();
        ASSERT_EQ (fitting < n, c.overFull);
        ASSERT_GT (fitting, 2 * k);

        std::vector<CoarseRecord> records;
        juce::AudioBuffer<float> heat;
        DiscStatistics::build (model, k, 65.0e-6, records, heat);

        int wrong = -1;
        auto narrowest = 1.0;

        for (int i = 0; i < n; ++i)
        {
            const auto land = records[(size_t) i].land;
            const auto right = i < fitting ? std::abs (land - restLand) < 1.0e-11 : land == CoarseRecord::noLand;

            if (wrong < 0 && (! right || heat.getSample (DiscStatistics::landHeat, i) != (float) (land / 1.5e-4)))
                wrong = i;

            if (land != CoarseRecord::noLand)
                narrowest = std::min (narrowest, land);
        }

        EXPECT_EQ (wrong, -1) << fitting << " blocks fit; the narrowest land is " << narrowest;

        if (c.overFull)
            continue;

        auto unbounded = layout;
        unbounded.cut.innerRadius = 0.0;
        CoarsePlacementModel reference;
        reference.build (unbounded, statistics);
        std::vector<CoarseRecord> referenceRecords;
        juce::AudioBuffer<float> referenceHeat;
        DiscStatistics::build (reference, k, 65.0e-6, referenceRecords, referenceHeat);

        for (int i = 0; i < n; ++i)
            ASSERT_EQ (records[(size_t) i].land, referenceRecords[(size_t) i].land) << "block " << i;
    }
}
