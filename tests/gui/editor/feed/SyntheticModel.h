#pragma once

#include "dsp/disc/CoarsePlacementModel.h"
#include "dsp/disc/SideBlockStatistics.h"
#include "dsp/disc/SideCutParameters.h"

#include <cmath>
#include <memory>

/** A 12-inch side at 33 1/3 of n blocks, variable pitch, its groove restWidth wide at rest.
    Silent unless loud: then each block swings a little further than the one before, up and
    down, so that no two blocks look alike.
*/
inline std::shared_ptr<CoarsePlacementModel> makeSyntheticModel (int n, double restWidth = 65.0e-6, bool loud = false)
{
    SideLayout layout;
    layout.cut.restWidth = restWidth;
    layout.cut.excursionScale = 1.0e-5;
    layout.cutParametersSet = true;

    SideBlockStatistics statistics;
    statistics.resize (n);

    for (int k = 0; k < n; ++k)
    {
        BlockRecord r;

        if (loud)
        {
            const auto level = 0.5f + 0.4f * std::sin (0.01f * (float) k);
            r.values = { -level, 0.8f * level, 0.3f * level, -0.2f * level, 2000.0f * level, 1000.0f * level };
        }

        statistics.commitBlock (k, r);
    }

    auto model = std::make_shared<CoarsePlacementModel>();
    model->build (layout, statistics);
    return model;
}

/** A 12-inch side at 33 1/3 of n blocks, variable pitch, nothing of it played yet: its groove
    comes in at rest pitch, however long the side. */
inline std::shared_ptr<CoarsePlacementModel> makeUnplayedModel (int n)
{
    SideLayout layout;
    layout.cut.excursionScale = 1.0e-5;
    layout.cutParametersSet = true;

    SideBlockStatistics statistics;
    statistics.resize (n);

    auto model = std::make_shared<CoarsePlacementModel>();
    model->build (layout, statistics);
    return model;
}
