#include "SyntheticModel.h"
#include "gui/editor/feed/DiscStatistics.h"

#include <gtest/gtest.h>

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
