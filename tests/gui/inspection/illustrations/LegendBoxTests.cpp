/*
 * Checks how the heat map's legend picks its rows and draws them, and how the colour of the normal
 * row is lightened. The ramp supplies the colours and the three texts decide which rows exist;
 * getRows shows that choice without painting. The drawing test then paints the same kind of legend
 * into a recording canvas, where swatches and outlines are found among the fills and the text
 * among the glyphs.
 */
#include <gtest/gtest.h>

#include "common/RecordingGraphicsContext.h"
#include "gui/inspection/HeatColours.h"
#include "gui/inspection/illustrations/LegendBox.h"

#include <vector>

namespace
{
// The rows take the ramp's first colour for low and its last for high as they are. The middle one
// appears lightened, 0xff101010 as 0xff5f5f5f.
constexpr ColourRamp widthRamp { 0.00007f, 0.00007f, 0.00008f, 0.00008f, 0xfffecb8f, 0xff101010, 0xff8bb9e7 };
} // namespace

// Two thirds of a channel's distance to white remain, so black rises by a third of 255, to 85. The
// result is cut, not rounded: 0x10 gives 95.67 and so 95.
TEST (HeatColours, LighteningMovesEachChannelTwoThirdsToWhite)
{
    struct Case
    {
        juce::uint32 colour, lightened;
    };

    // int (255 - (255 - v) x 2 / 3): 0x10 -> 95, 0 -> 85, 0xff stays; alpha kept.
    const Case cases[] = {
        { 0xff101010, 0xff5f5f5f },
        { 0xff000000, 0xff555555 },
        { 0xffffffff, 0xffffffff },
        { 0x80fe8fb5, 0x80feb4cd },
        { 0xff8bb9e7, 0xffb1d0ef },
    };

    for (const auto& c : cases)
        EXPECT_EQ (HeatColours::lightened (juce::Colour (c.colour)).getARGB(), c.lightened) << juce::String::toHexString ((int) c.colour);
}

// The normal row is there in every case, even without a text. The low row needs a text, and the
// high row is left out only when low has a text and high has none; with no texts at all, high and
// normal remain.
TEST (LegendBox, TheMarkedEndDecidesTheRows)
{
    struct Case
    {
        const char *high, *normal, *low;
        std::vector<std::pair<juce::uint32, const char*>> rows; // swatch colour and text, top to bottom
    };

    const Case cases[] = {
        { "> 80 um", "", "", { { 0xff8bb9e7, "> 80 um" }, { 0xff5f5f5f, "" } } },
        { "> 80 um", "normal", "< 2 um", { { 0xff8bb9e7, "> 80 um" }, { 0xff5f5f5f, "normal" }, { 0xfffecb8f, "< 2 um" } } },
        { "", "", "< 2 um", { { 0xff5f5f5f, "" }, { 0xfffecb8f, "< 2 um" } } }, // the normal row on top
        { "", "", "", { { 0xff8bb9e7, "" }, { 0xff5f5f5f, "" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.high) + " | " + c.low);
        LegendBox legend;
        legend.setLegend (widthRamp, c.high, c.normal, c.low);

        const auto rows = legend.getRows();
        // Equal lengths are required first, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ ((size_t) rows.size(), c.rows.size());

        for (int i = 0; i < rows.size(); ++i)
        {
            EXPECT_EQ (rows[i].swatch.getARGB(), c.rows[(size_t) i].first);
            EXPECT_EQ (rows[i].text, c.rows[(size_t) i].second);
        }
    }
}

TEST (LegendBox, SwatchesTextsAndOutlinesAtTheScale)
{
    for (const auto s : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (s);
        LegendBox legend;
        legend.setScale (s);
        legend.setSize ((int) (120 * s), (int) (90 * s));
        legend.setLegend (widthRamp, {}, {}, "< 2 um");

        RecordingCanvas canvas (legend.getWidth(), legend.getHeight());
        legend.paint (canvas.g);

        std::vector<juce::Rectangle<float>> swatches;
        std::vector<juce::Colour> swatchColours;
        int outlines = 0;

        for (const auto& fill : canvas.context.fills)
        {
            // White marks an outline here, which works because neither swatch colour is white.
            if (fill.getColour() == juce::Colours::white)
            {
                ++outlines;
                continue;
            }

            swatches.push_back (fill.getBounds());
            swatchColours.push_back (fill.getColour());
        }

        // Rows are 22 units apart, 14 of swatch and 8 of gap. At 1.5 the swatches are (6, 15, 12,
        // 21) and (6, 48, 12, 21), all exact in float, so plain equality will do.
        const std::vector<juce::Rectangle<float>> expected { { 4.0f * s, 10.0f * s, 8.0f * s, 14.0f * s }, { 4.0f * s, 32.0f * s, 8.0f * s, 14.0f * s } };
        EXPECT_EQ (swatches, expected);
        EXPECT_EQ (swatchColours, (std::vector<juce::Colour> { juce::Colour (0xff5f5f5f), juce::Colour (0xfffecb8f) }));
        EXPECT_EQ (outlines, 2 * 4) << "a one-pixel outline, four sides, per swatch";

        // The text: white, bold, right-aligned against W - r(4).
        const auto glyphs = canvas.context.findText ("< 2 um");
        ASSERT_FALSE (glyphs.empty());
        EXPECT_EQ (glyphs.front().colour, juce::Colours::white);
        EXPECT_FLOAT_EQ (glyphs.front().font.getHeight(), 15.0f * s);
        // A glyph's origin is its left end, so the last one starts somewhat before the right
        // margin; at scale 1 it must lie beyond 120 - 30 = 90.
        EXPECT_GT (glyphs.back().origin.x, (float) legend.getWidth() - 30.0f * s);
        // The baseline lies below the top of the second swatch, which puts the text in the low
        // row.
        EXPECT_GT (glyphs.front().origin.y, 32.0f * s);
    }
}
