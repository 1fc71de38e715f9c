/*
 * Pins the exact results of the toolkit's colour helpers and of the conversion from seconds to
 * coarse blocks. Inputs stand in tables or literals beside the expected values, so a change in
 * clamping, blending or rounding shows up as a mismatch. The tests share no state and can run in
 * any order.
 */
#include <gtest/gtest.h>

#include "gui/toolkit/CoarseBlocks.h"
#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/colours/SaturatedColours.h"

TEST (SaturatedColours, ChannelsAndAlphaSaturate)
{
    struct Case
    {
        juce::uint32 a, b, sum, difference;
    };

    // The four bytes clamp separately, alpha included: 0x80 + 0x90 = 0x110 becomes 0xff, 0x80 -
    // 0x90 becomes 0, and alpha 0x80 + 0x80 stops at 0xff too.
    const Case cases[] = {
        { 0xff808080, 0x00909090, 0xffffffff, 0xff000000 },
        { 0xff101010, 0x00202020, 0xff303030, 0xff000000 },
        { 0xfff0f0f0, 0x00040404, 0xfff4f4f4, 0xffececec },
        { 0x80102030, 0x00000000, 0x80102030, 0x80102030 }, // alpha 128 survives both
        { 0x80000000, 0x80000000, 0xff000000, 0x00000000 },
        { 0x00000000, 0x00000000, 0x00000000, 0x00000000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.a) + " " + juce::String::toHexString ((int) c.b));
        EXPECT_EQ (addSaturated (juce::Colour (c.a), juce::Colour (c.b)).getARGB(), c.sum);
        EXPECT_EQ (subtractSaturated (juce::Colour (c.a), juce::Colour (c.b)).getARGB(), c.difference);
    }
}

TEST (Palette, ConstantsNeedNoStaticInitialisation)
{
    // A static_assert takes only constant expressions, so the build breaks as soon as one of these
    // ramps needs code to run at start-up.
    static_assert (Palette::rampLightBlue.colour0 == Palette::lightBlue);
    static_assert (Palette::rampDarkToOrange.colour2 == Palette::orange);

    EXPECT_EQ (juce::Colour (Palette::white).withMultipliedSaturation (0.7f).getARGB(), Palette::whiteMuted);

    struct Case
    {
        const ColourRamp& ramp;
        float floats[5];
        juce::uint32 colours[3];
    };

    const Case cases[] = {
        { Palette::rampLightBlue, { 0.0f, 0.5f, 0.5f, 0.5f, 1.0f }, { 0xff8bb9e7, 0xff8bb9e7, 0xff8bb9e7 } },
        { Palette::rampDarkToOrange, { 0.0f, 0.2f, 0.2f, 0.2f, 0.4f }, { 0xff101010, 0xff101010, 0xfffecb8f } },
    };

    for (const auto& c : cases)
    {
        const float floats[] = { c.ramp.low1, c.ramp.high1, c.ramp.middle, c.ramp.low2, c.ramp.high2 };
        const juce::uint32 colours[] = { c.ramp.colour0, c.ramp.colour1, c.ramp.colour2 };

        for (int i = 0; i < 5; ++i)
            EXPECT_FLOAT_EQ (floats[i], c.floats[i]);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (colours[i], c.colours[i]);
    }
}

TEST (ColourRamp, BlendsAcrossBothRanges)
{
    const ColourRamp ramp (-0.5f, -0.1f, 0.1f, 0.5f, 0xff000000, 0xff808080, 0xffffffff);
    const juce::Colour c1 (0xff808080), c2 (0xffffffff);

    EXPECT_EQ (ramp.colourAt (-1.0f).getARGB(), 0xff000000u);
    // 0.0 lies in the gap between the ranges, -0.1 to 0.1, where the middle colour holds
    // unblended. Below, 0.3 is (0.3 - 0.1) / 0.4, halfway through the upper range.
    EXPECT_EQ (ramp.colourAt (0.0f), c1);
    EXPECT_EQ (ramp.colourAt (0.3f), c1.interpolatedWith (c2, 0.5f));
    EXPECT_EQ (ramp.colourAt (1.0f), c2);
    EXPECT_EQ (ramp.colourAt (-0.3f), juce::Colour (0xff000000).interpolatedWith (c1, (-0.3f + 0.5f) / 0.4f));
}

TEST (CoarseBlocks, SecondsMapToTheBlockThatHoldsThem)
{
    // The result rounds down, not towards zero, so -0.001 s falls in block -1. The pair 0.0051 and
    // 0.0052 brackets the first block boundary.
    const std::pair<double, int> cases[] = { { 0.0, 0 }, { 1.0, 195 }, { -0.001, -1 }, { 0.0051, 0 }, { 0.0052, 1 }, { 10.0, 1950 } };

    for (const auto& [seconds, block] : cases)
        EXPECT_EQ (secondsToCoarseBlock (seconds), block) << seconds;
}
