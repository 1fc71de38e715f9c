#include "gui/editor/live/DiscReadouts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace DiscReadouts;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

/** A side of count blocks (plus a revolution of tail) whose groove moves 0.1 mm in per block. */
std::vector<CoarseBlock> blocksOf (int count)
{
    std::vector<CoarseBlock> blocks ((size_t) count + 78);

    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i].radius = 0.15 - 0.0001 * (double) i;

    return blocks;
}

BlockAt lookupIn (const std::vector<CoarseBlock>& blocks)
{
    return [&blocks] (int block)
    { return coarseBlockAt (blocks, block); };
}
} // namespace

// Outer, inner and end radius of the model, and the side's span: the usage and remaining texts.
// A band of no width or a share that is not finite once divided by zero and sent NaN and
// infinity to the turntable and the texts.
TEST (DiscReadouts, UsageAndRemainingTimeNeverDivideByZero)
{
    struct Case
    {
        double outer, inner, end, span;
        const char* usage;
        bool usageWarning;
        const char* remaining;
        bool remainingWarning;
        double used;
    };

    const Case cases[] = {
        { 0.15, 0.05, 0.10, 600.0, "50.0 %", false, "0:10:00.000", false, 0.5 },
        { 0.15, 0.05, 0.125, 600.0, "25.0 %", false, "0:30:00.000", false, 0.25 },
        { 0.15, 0.05, 0.05, 600.0, "100.0 %", false, "0:00:00.000", true, 1.0 },
        { 0.15, 0.05, 0.025, 600.0, "125.0 %", true, "-0:02:00.000", true, 1.25 },
        { 0.15, 0.05, 0.15, 600.0, "0.0 %", false, "-", false, 0.0 }, // nothing cut: no rate of use
        { 0.15, 0.15, 0.10, 600.0, "0.0 %", false, "-", false, 0.0 }, // empty band
        { 0.05, 0.15, 0.10, 600.0, "0.0 %", false, "-", false, 0.0 }, // inverted band
        { 0.0, 0.0, 0.0, 600.0, "0.0 %", false, "-", false, 0.0 }, // a cleared model
        { 0.15, 0.05, notANumber, 600.0, "0.0 %", false, "-", false, 0.0 },
        { 0.15, notANumber, 0.10, 600.0, "0.0 %", false, "-", false, 0.0 },
    };

    for (const auto& c : cases)
    {
        const auto usage = computeUsage (c.outer, c.inner, c.end);
        const auto shownUsage = usageReadout (usage);
        const auto remaining = remainingReadout (usage, c.span);
        SCOPED_TRACE (testing::Message() << c.outer << " " << c.inner << " " << c.end);

        EXPECT_TRUE (std::isfinite (usage.used));
        EXPECT_NEAR (usage.used, c.used, 1e-12);
        EXPECT_EQ (shownUsage.text, c.usage);
        EXPECT_EQ (shownUsage.warning, c.usageWarning);
        EXPECT_EQ (remaining.text, c.remaining);
        EXPECT_EQ (remaining.warning, c.remainingWarning);
    }
}

TEST (DiscReadouts, TheCutterStaysOnTheSidesBlocks)
{
    const auto blocks = blocksOf (10);
    const double span = 10.0 / 195.0;

    struct Case
    {
        int count;
        double relative;
        int block;
        bool outside;
        double diameter;
    };

    const Case cases[] = {
        { 10, 0.0, 0, false, 0.30 },
        { 10, 5.5 / 195.0, 5, false, 0.299 },
        { 10, -0.001, 0, true, 0.30 }, // before the side start
        { 10, span, 9, false, 0.2982 }, // exactly at its end
        { 10, 1.0, 9, true, 0.2982 }, // past it
        { 0, 0.0, 0, true, 0.0 }, // no blocks: nothing to stand on
        { 0, 1.0, 0, true, 0.0 },
        { 10, notANumber, 0, true, 0.0 },
    };

    for (const auto& c : cases)
    {
        const auto position = locateCut (lookupIn (blocks), c.count, c.relative, span);
        SCOPED_TRACE (testing::Message() << c.count << " blocks at " << c.relative);
        EXPECT_EQ (position.block, c.block);
        EXPECT_EQ (position.outside, c.outside);
        EXPECT_NEAR (position.diameterMetres, c.diameter, 1e-12);
    }
}

// A marker before the side start read the zero block outside the vector: a ring of diameter 0,
// whose end/start ratio divided by zero in the turntable.
TEST (DiscReadouts, MarkerRingsOnlyForMarkersWithinTheBlocks)
{
    const auto blocks = blocksOf (1000); // 5.13 s
    const MarkerSet markers { -0.5, -0.001, 0.0, 1.0, 3.1, 3.2 };

    const auto rings = markerRings (lookupIn (blocks), 1000, markers);

    // 0.0 s: blocks 0 and 390; 1.0 s: 195 and 585; 3.1 s: 604 and 994. 3.2 s ends past the
    // last block; the two before the start have no block.
    const std::vector<float> starts { 300.0f, 261.0f, 179.2f };
    const std::vector<float> ends { 222.0f, 183.0f, 101.2f };
    ASSERT_EQ (rings.startDiametersMm.size(), starts.size());
    ASSERT_EQ (rings.endDiametersMm.size(), ends.size());

    for (size_t i = 0; i < starts.size(); ++i)
    {
        EXPECT_NEAR (rings.startDiametersMm[i], starts[i], 1e-3) << i;
        EXPECT_NEAR (rings.endDiametersMm[i], ends[i], 1e-3) << i;
    }

    EXPECT_TRUE (markerRings (lookupIn (blocks), 0, markers).startDiametersMm.empty());
}

TEST (DiscReadouts, RotationTurnsWithTheDiscAndStaysFinite)
{
    struct Case
    {
        double relative, rpm, degrees;
    };

    const Case cases[] = {
        { 0.0, 100.0 / 3.0, 0.0 },
        { 0.45, 100.0 / 3.0, -90.0 },
        { 1.0, 45.0, -270.0 },
        { -0.45, 100.0 / 3.0, -270.0 },
        { 1800.0 + 0.45, 100.0 / 3.0, -90.0 },
        { 1.0, 0.0, 0.0 },
        { notANumber, 45.0, 0.0 },
        { 1.0, std::numeric_limits<double>::infinity(), 0.0 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (rotationDegrees (c.relative, c.rpm), c.degrees, 1e-6) << c.relative << " s at " << c.rpm;
}

TEST (DiscReadouts, MarkerCountdownFromTheNearestMarker)
{
    const MarkerSet markers { 10.0, 12.0, 20.0 };

    struct Case
    {
        double time;
        double offset;
        const char* text;
        float alpha;
    };

    const Case cases[] = {
        { 10.5, 0.5, "Marker Section", 1.0f }, // inside a marker's section
        { 16.6, -3.4, "Marker in 3 sec", 0.5f },
        { 19.5, -0.5, "Marker Section", 1.0f },
        { 13.0, 1.0, "", 1.0f }, // past the section
        { 11.0, 1.0, "", 1.0f }, // a tie keeps the earlier marker
        { 3.0, -7.0, "", 1.0f }, // too far ahead
        { 4.0, -6.0, "Marker in 6 sec", 0.5f },
    };

    for (const auto& c : cases)
    {
        const auto offset = nearestMarkerOffset (markers, c.time);
        const auto countdown = markerCountdown (offset);
        EXPECT_NEAR (offset, c.offset, 1e-9) << c.time;
        EXPECT_EQ (countdown.text, c.text) << c.time;
        EXPECT_EQ (countdown.alpha, c.alpha) << c.time;
    }

    EXPECT_EQ (nearestMarkerOffset ({}, 5.0), 1000000.0);
    EXPECT_EQ (markerCountdown (1000000.0).text, "");
}

// The button and the microscope's opening show the same text: tenths cut, not rounded.
TEST (DiscReadouts, InspectTextCutsToTenthsOfASecond)
{
    struct Case
    {
        double seconds;
        const char* text;
    };

    const Case cases[] = {
        { 0.5, "Inspect last 0.5 s" },
        { 0.56, "Inspect last 0.5 s" },
        { 2.99, "Inspect last 2.9 s" },
        { 0.7, "Inspect last 0.7 s" },
        { 12.0, "Inspect last 12.0 s" },
        { 0.04, "Inspect last 0.0 s" },
        { 0.0, "..." },
        { -1.0, "..." },
        { notANumber, "..." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (inspectButtonText (c.seconds), c.text) << c.seconds;
}

TEST (DiscReadouts, DiameterTextShowsTheCurrentUnitsFirst)
{
    EXPECT_EQ (diameterText (0.3, false), "30.0 cm (11.8 inch)");
    EXPECT_EQ (diameterText (0.3, true), "11.8 inch (30.0 cm)");
    EXPECT_EQ (diameterText (0.0, false), "0.0 cm (0.0 inch)");
}
