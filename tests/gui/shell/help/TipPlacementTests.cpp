#include <gtest/gtest.h>

#include "gui/shell/overlays/DynamicHelpOverlay.h"

namespace
{
using Rect = juce::Rectangle<int>;

const juce::Array<Rect> oneDisplay { Rect (0, 0, 1920, 1080) };
const Rect bubble300x120 (300, 120);

std::string describe (const DynamicHelpOverlay::TipPlacement& p)
{
    return (p.bubble.toString() + " side " + juce::String (p.side) + " offset " + p.displayOffset.toString()).toStdString();
}
} // namespace

TEST (TipPlacement, AutomaticSideLeansTowardTheNearerEdge)
{
    struct Case
    {
        int side, x, y;
        int expected;
    };

    // A 1000 x 600 window: the outer bands end at 180 and 820, the halves at 500 and 300.
    const Case cases[] = {
        { HelpRegion::above, 10, 590, HelpRegion::above }, // a forced side stays
        { HelpRegion::belowCentre, 500, 10, HelpRegion::belowCentre },
        { HelpRegion::automatic, 0, 10, HelpRegion::left },
        { HelpRegion::automatic, 179, 500, HelpRegion::left },
        { HelpRegion::automatic, 181, 10, HelpRegion::above },
        { HelpRegion::automatic, 500, 299, HelpRegion::above },
        { HelpRegion::automatic, 500, 300, HelpRegion::below },
        { HelpRegion::automatic, 819, 590, HelpRegion::below },
        { HelpRegion::automatic, 821, 10, HelpRegion::right },
        { HelpRegion::automatic, 990, 590, HelpRegion::right },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.side) + " at " + juce::String (c.x) + ", " + juce::String (c.y));
        EXPECT_EQ (DynamicHelpOverlay::chooseTipSide (c.side, { c.x, c.y, 20, 20 }, { 0, 0, 1000, 600 }), c.expected);

        // The window's position counts only relative to the area.
        EXPECT_EQ (DynamicHelpOverlay::chooseTipSide (c.side, { c.x + 200, c.y + 100, 20, 20 }, { 200, 100, 1000, 600 }), c.expected);
    }
}

TEST (TipPlacement, BubbleSitsBesideTheAreaOnEachSide)
{
    struct Case
    {
        float scale;
        int side;
        int x, y;
    };

    // Area (400, 300, 100, 40), bubble 300 x 120; the gap is R(14): 14, or 21 at 1.5.
    const Case cases[] = {
        { 1.0f, HelpRegion::below, 300, 354 },
        { 1.0f, HelpRegion::left, 86, 260 },
        { 1.0f, HelpRegion::above, 300, 167 },
        { 1.0f, HelpRegion::right, 514, 260 },
        { 1.0f, HelpRegion::belowCentre, 300, 334 },
        { 1.5f, HelpRegion::below, 300, 361 },
        { 1.5f, HelpRegion::left, 79, 260 },
        { 1.5f, HelpRegion::above, 300, 160 },
        { 1.5f, HelpRegion::right, 521, 260 },
        { 1.5f, HelpRegion::belowCentre, 300, 341 },
    };

    for (const auto& c : cases)
    {
        const auto p = DynamicHelpOverlay::positionTip ({ 400, 300, 100, 40 }, c.side, bubble300x120, c.scale, oneDisplay);
        SCOPED_TRACE (describe (p));
        EXPECT_EQ (p.bubble, Rect (c.x, c.y, 300, 120));
        EXPECT_EQ (p.side, c.side);
        EXPECT_EQ (p.displayOffset, juce::Point<int>());
    }
}

TEST (TipPlacement, BubbleIsBroughtBackOntoTheDisplay)
{
    struct Case
    {
        const char* what;
        Rect area;
        int side;
        Rect bubble;
        int finalSide;
        juce::Point<int> offset;
    };

    const Case cases[] = {
        { "below, past the right edge: shifted left", { 1800, 300, 100, 40 }, HelpRegion::below, { 1620, 354, 300, 120 }, HelpRegion::below, { -80, 0 } },
        { "above, past the left edge: shifted right", { 0, 500, 100, 40 }, HelpRegion::above, { 0, 367, 300, 120 }, HelpRegion::above, { 100, 0 } },
        { "below, past the bottom: above instead", { 800, 1000, 100, 40 }, HelpRegion::below, { 700, 867, 300, 120 }, HelpRegion::above, {} },
        { "above, past the top: below at the same gap", { 800, 50, 100, 40 }, HelpRegion::above, { 700, 104, 300, 120 }, HelpRegion::below, {} },
        { "left, past the left edge: right instead", { 100, 500, 100, 40 }, HelpRegion::left, { 214, 460, 300, 120 }, HelpRegion::right, {} },
        { "right, past the right edge and the bottom: left, shifted up only", { 1700, 1030, 100, 40 }, HelpRegion::right, { 1386, 960, 300, 120 }, HelpRegion::left, { 0, -30 } },
        { "left, past the bottom: shifted up", { 800, 1050, 100, 20 }, HelpRegion::left, { 486, 960, 300, 120 }, HelpRegion::left, { 0, -40 } },
        { "below the centre, past the bottom: shifted up", { 800, 1000, 100, 40 }, HelpRegion::belowCentre, { 700, 960, 300, 120 }, HelpRegion::belowCentre, { 0, -74 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto p = DynamicHelpOverlay::positionTip (c.area, c.side, bubble300x120, 1.0f, oneDisplay);
        SCOPED_TRACE (describe (p));
        EXPECT_EQ (p.bubble, c.bubble);
        EXPECT_EQ (p.side, c.finalSide);
        EXPECT_EQ (p.displayOffset, c.offset);
    }

    // Across two displays side by side, a bubble over both stays where it is.
    const juce::Array<Rect> twoDisplays { Rect (0, 0, 1920, 1080), Rect (1920, 0, 1920, 1080) };
    const auto p = DynamicHelpOverlay::positionTip ({ 1950, 300, 100, 40 }, HelpRegion::below, bubble300x120, 1.0f, twoDisplays);
    EXPECT_EQ (p.bubble, Rect (1850, 354, 300, 120));
    EXPECT_EQ (p.displayOffset, juce::Point<int>());
}

TEST (TipPlacement, ConstrainedByEachDisplayItOverlapsTheLaterWinning)
{
    const Rect a (0, 0, 1920, 1080), b (1920, 0, 1280, 1024);

    struct Case
    {
        juce::Array<Rect> displays;
        Rect rectangle;
        juce::Point<int> shift;
    };

    const Case cases[] = {
        { { a, b }, { 1800, 1000, 300, 60 }, { 120, -36 } }, // b's shift, into b
        { { b, a }, { 1800, 1000, 300, 60 }, { -180, 0 } }, // a's shift, into a
        { { a, b }, { -50, 10, 100, 100 }, { 50, 0 } }, // only a overlaps
        { { a, b }, { 100, -20, 100, 1200 }, { 0, 20 } }, // taller than the display: its top comes in
        { { a, b }, { -500, -500, 100, 100 }, {} }, // overlaps none
        { {}, { 10, 10, 10, 10 }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rectangle.toString());
        EXPECT_EQ (DynamicHelpOverlay::constrainToDisplay (c.rectangle, c.displays), c.shift);
    }
}
