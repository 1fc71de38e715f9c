#include "gui/editor/live/SideRangeEdit.h"

#include <gtest/gtest.h>

using namespace SideRangeEdit;

// "< Set" and "Set >" at a host time, for a side from start to end.
TEST (SideRangeEdit, StartAndEndFollowTheHostTimeWithinOneTo2100Seconds)
{
    struct Case
    {
        double host, start, end;
        bool movesStart;
        double newStart, newEnd;
    };

    const Case cases[] = {
        { 30.0, 10.0, 40.0, true, 30.0, 40.0 },
        { 5.0, 10.0, 40.0, false, 0.0, 5.0 }, // the end before the start moves the side, not below 0
        { 25.0, 10.0, 40.0, false, 10.0, 25.0 },
        { 5000.0, 10.0, 40.0, true, 5000.0, 5030.0 }, // the start past the end moves the side whole
        { 100.0, 10.0, 40.0, false, 10.0, 100.0 },
        { 0.0, 0.0, 3000.0, true, 0.0, 2100.0 }, // too long: cut
        { 3000.0, 0.0, 5000.0, false, 0.0, 2100.0 },
        { 10.0, 0.0, 10.2, true, 10.0, 11.0 }, // too short: grown
        { 10.1, 10.0, 40.0, false, 10.0, 11.0 },
        { 30.0, 50.0, 20.0, true, 30.0, 1250.0 }, // an end before the start counts as 1200 s on
    };

    for (const auto& c : cases)
    {
        const auto range = fromHostPosition (c.host, c.start, c.end, c.movesStart);
        SCOPED_TRACE (testing::Message() << (c.movesStart ? "start" : "end") << " at " << c.host << ", side " << c.start << ".." << c.end);
        EXPECT_NEAR (range.begin, c.newStart, 1e-9);
        EXPECT_NEAR (range.end, c.newEnd, 1e-9);
    }
}

TEST (SideRangeEdit, MarkersFollowTheStartAndThoseOutsideTheSideGo)
{
    // Side 10..40 s with markers at 15 s and 35 s, start set at 30 s: 0..10 s remain.
    const auto range = fromHostPosition (30.0, 10.0, 40.0, true);
    EXPECT_EQ (followStart ({ 5.0, 25.0 }, range.begin - 10.0, range.length()), (MarkerSet { 5.0 }));

    EXPECT_EQ (followStart ({ 0.0, 10.0, 30.0 }, 0.0, 30.0), (MarkerSet { 0.0, 10.0, 30.0 }));
    EXPECT_EQ (followStart ({ 1.0, 2.0 }, -3.0, 4.5), (MarkerSet { 4.0 })); // start moved earlier
    EXPECT_TRUE (followStart ({}, 5.0, 10.0).empty());
}
