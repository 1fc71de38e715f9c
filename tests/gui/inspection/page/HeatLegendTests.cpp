/*
 * Checks the colour ramps and legend entries HeatLegend makes for groove quantities. The first
 * test pins the thresholds and colours of each ramp; the second feeds such ramps to entryFor and
 * checks the texts and waveform scaling. Lengths are in metres, so 0.00009 reads as 90 μm.
 */
#include <gtest/gtest.h>

#include "gui/inspection/page/HeatLegend.h"

namespace
{
std::array<float, 5> thresholdsOf (const ColourRamp& ramp)
{
    // Listed from the low end to the high end, so the index printed on a failure tells the
    // threshold: 2 is the middle.
    return { ramp.low1, ramp.high1, ramp.middle, ramp.low2, ramp.high2 };
}
} // namespace

TEST (HeatLegend, RangesFallOnTheirSteps)
{
    struct Case
    {
        const char* name;
        ColourRamp ramp;
        std::array<float, 5> thresholds;
        juce::uint32 low, normal, high;
    };

    // In "width", 73.4 μm goes down to 70 and 79.9 up to 80, while 75.1 is bracketed by 70 and 80
    // around a middle of 75. The excursion ramp puts its middle at half the maximum. A land of 20
    // μm has its upper thresholds at 40, but one of 2 has them at 10, not 4.
    const Case cases[] = {
        { "width", HeatLegend::widthRamp (0.0000734, 0.0000751, 0.0000799), { 0.00007f, 0.00007f, 0.000075f, 0.00008f, 0.00008f }, 0xfffecb8f, 0xff101010, 0xff8bb9e7 },
        // Exactly on a step stays there, in both directions.
        { "width on steps", HeatLegend::widthRamp (0.00005, 0.00007, 0.00009), { 0.00005f, 0.00007f, 0.00007f, 0.00007f, 0.00009f }, 0xfffecb8f, 0xff101010, 0xff8bb9e7 },
        { "excursion", HeatLegend::excursionRamp (0.00006), { 0.0f, 0.00003f, 0.00003f, 0.00003f, 0.00006f }, 0xff101010, 0xff101010, 0xffb98ffe },
        { "land", HeatLegend::landRamp (0.000002), { 0.000002f, 0.00001f, 0.00001f, 0.00001f, 0.00001f }, 0xfffe8fb5, 0xff101010, 0xff101010 },
        { "wide land", HeatLegend::landRamp (0.00002), { 0.00002f, 0.00004f, 0.00004f, 0.00004f, 0.00004f }, 0xfffe8fb5, 0xff101010, 0xff101010 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto actual = thresholdsOf (c.ramp);

        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_FLOAT_EQ (actual[i], c.thresholds[i]) << i;

        EXPECT_EQ (c.ramp.colour0, c.low);
        EXPECT_EQ (c.ramp.colour1, c.normal);
        EXPECT_EQ (c.ramp.colour2, c.high);
    }
}

TEST (HeatLegend, TextsAndWaveformScalesPerQuantity)
{
    const auto width = HeatLegend::widthRamp (0.00005, 0.00007, 0.00009);
    const auto land = HeatLegend::landRamp (0.000002);
    const auto um = juce::String::fromUTF8 (" \xce\xbcm");

    struct Case
    {
        HeatLegend::Quantity quantity;
        ColourRamp ramp;
        bool imperial;
        juce::String high, low;
        double scale, offset;
    };

    // Imperial texts divide by 25.4 μm per mil: 90 μm gives 3.54 and 2 μm gives 0.08. The width
    // and excursion scales here lie 20 μm above the top threshold, 90 to 110 and 60 to 80.
    const Case cases[] = {
        { HeatLegend::width, width, false, "> 90" + um, {}, 0.00011, 0.00007 },
        { HeatLegend::width, width, true, "> 3.54 mil", {}, 0.00011, 0.00007 },
        { HeatLegend::excursion, HeatLegend::excursionRamp (0.00006), false, "> 60" + um, {}, 0.00008, 0.0 },
        { HeatLegend::land, land, false, {}, "< 2" + um, 0.00015, 0.0 },
        { HeatLegend::land, land, true, {}, "< 0.08 mil", 0.00015, 0.0 },
        // The velocity legend stays metric, on its fixed ramp.
        { HeatLegend::velocity, width, true, "> 40.0 cm/s", {}, 0.5, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.quantity) + (c.imperial ? " imperial" : " metric"));
        const auto entry = HeatLegend::entryFor (c.quantity, c.ramp, c.imperial, 0.00007);
        EXPECT_EQ (entry.highText, c.high);
        EXPECT_EQ (entry.normalText, juce::String());
        EXPECT_EQ (entry.lowText, c.low);
        EXPECT_EQ (entry.waveformScale, c.scale);
        EXPECT_EQ (entry.waveformOffset, c.offset);
        // The velocity case is handed the width ramp, whose top is 0.00009, and must still return
        // 0.4, the 40 cm/s of its text.
        EXPECT_EQ (entry.ramp.high2, c.quantity == HeatLegend::velocity ? 0.4f : c.ramp.high2);
    }
}
