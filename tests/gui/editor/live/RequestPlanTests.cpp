#include "gui/editor/live/RequestPlan.h"

#include <gtest/gtest.h>

#include <vector>

// The ids each state asks for, in order: the next tick reads only what the shown page and
// mode need.
TEST (RequestPlan, TheIdsOfEachPageAndModeInOrder)
{
    const std::vector<int> meters { 8, 7, 9, 10, 11, 15, 16, 12, 14, 17, 18, 19, 26, 20 };
    const auto join = [] (std::initializer_list<std::vector<int>> parts)
    {
        std::vector<int> all;

        for (auto& part : parts)
            all.insert (all.end(), part.begin(), part.end());

        return all;
    };

    struct Case
    {
        RequestPlan::State state;
        std::vector<int> ids;
    };

    const Case cases[] = {
        { { true, true, true, false, false }, join ({ { 0, 1, 2 }, meters, { 4, 5 } }) },
        { { true, true, false, false, false }, join ({ { 0, 1, 2 }, meters, { 5 } }) },
        { { true, true, true, true, false }, join ({ { 0, 1, 2 }, meters, { 4, 5, 6 } }) },
        { { true, false, true, false, false }, join ({ { 0, 21, 22, 25, 24 }, meters, { 4, 5 } }) },
        { { true, false, false, true, true }, join ({ { 0, 21, 22, 25, 24 }, meters, { 5, 6 } }) },
        { { false, true, true, true, true }, { 1 } }, // the inspection page follows the play head
        { { false, true, true, true, false }, {} }, // ... while it arrives
        { { false, false, true, true, true }, {} }, // and only in host sync
    };

    for (const auto& c : cases)
    {
        std::vector<int> asked;

        for (auto id : RequestPlan (c.state))
            asked.push_back ((int) id);

        EXPECT_EQ (asked, c.ids) << "page " << c.state.lathePageShowing << " sync " << c.state.hostSync << " lathe "
                                 << c.state.latheActive << " regions " << c.state.hostRegions;
    }
}
