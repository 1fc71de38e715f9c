/*
 * Checks the toolbar look and its AB, BA and symbol variants by painting into recording canvases
 * and reading back layers, colours and glyph positions. Most tests call the draw method directly
 * on a component that has been given the look, so the colours it asks for come from the same place
 * as in use. Layers are told apart by painting order: outer, middle and inner for a body, shadow
 * before text for lettering. Scaled values are either computed from the fixture's scale or taken
 * from the table row for that scale.
 */
#include <gtest/gtest.h>

#include "common/TextRuns.h"
#include "gui/toolkit/fonts/IconFont.h"
#include "gui/toolkit/looks/toolbar/LookAndFeelToolbarAB.h"
#include "gui/toolkit/looks/toolbar/LookAndFeelToolbarBA.h"
#include "gui/toolkit/looks/toolbar/LookAndFeelToolbarSymbol.h"

namespace
{
using Fill = RecordingGraphicsContext::Fill;

class ToolbarLook : public ::testing::TestWithParam<float>
{
protected:
    ToolbarLook()
    {
        // The variants are reached through base pointers because the scale belongs to the base
        // look. A variant added to the fixture must join this list, or it is tested at its default
        // scale.
        for (auto* l : std::initializer_list<LookAndFeelToolbar*> { &look, &ab, &ba, &symbol })
            l->scale = GetParam();
    }

    float s() const { return GetParam(); }

    LookAndFeelToolbar look;
    LookAndFeelToolbarAB ab;
    LookAndFeelToolbarBA ba;
    LookAndFeelToolbarSymbol symbol;
};

// Returns the colour and not its ARGB value, since the tests below look at brightness and alpha
// separately. The fill must be a gradient.
juce::Colour gradientTop (const Fill& fill) { return fill.fill.gradient->getColour (0); }
} // namespace

INSTANTIATE_TEST_SUITE_P (Scales, ToolbarLook, ::testing::Values (1.0f, 1.25f, 1.5f));

TEST (LookAndFeelToolbarColours, NinetyEightPairsOnTheLook)
{
    const auto& pairs = LookAndFeelToolbar::getToolbarColours();
    ASSERT_EQ (pairs.size(), 98u);

    LookAndFeelToolbar look;

    // Checks only that the list was applied to the look, as both sides follow the same list.
    for (const auto& [id, argb] : pairs)
        EXPECT_EQ (look.findColour (id).getARGB(), argb) << juce::String::toHexString (id);

    // The ids the drawing reads, as numbers.
    const std::pair<int, juce::uint32> read[] = {
        { 0x1000100, 0xff666666 },
        { 0x1000102, 0xffffffff },
        { 0x1000103, 0xffffffff },
        { 0x1000200, 0xffffffff },
        { 0x1000205, 0x00000000 },
        { 0x1000206, 0xff666666 },
        { 0x1000207, 0x38000000 },
        { 0x1000280, 0x00000000 },
        { 0x1000281, 0xffffffff },
        { 0x1000700, 0xff323232 },
        { 0x1000600, 0xffffffff },
        { 0x1000800, 0xffffffff },
        { 0x1000900, 0x99222222 },
        { 0x1001b00, 0xffffffff },
        { 0x1001c00, 0xff000000 },
        { 0x1001c10, 0x4c000000 },
    };

    // These values are written out by hand, so they catch a changed list entry that the loop above
    // would accept.
    for (const auto& [id, argb] : read)
        EXPECT_EQ (look.findColour (id).getARGB(), argb) << juce::String::toHexString (id);
}

// All three layers derive from the base colour passed in. Pressing darkens a layer to 0.7 of its
// brightness; disabling halves the middle layer's brightness but halves the outer layer's alpha.
TEST_P (ToolbarLook, ButtonShapeLayersFromOneBaseColour)
{
    struct Case
    {
        const char* what;
        bool pressed, enabled;
        float middleTopBrightness; // base 0xff666666 has brightness 0.4
        juce::uint8 outerTopAlpha;
    };

    // The base has channels of 0x66, or 102 / 255 = 0.4. Pressed gives 0.4 x 0.7 = 0.28 and
    // disabled 0.4 x 0.5 = 0.2.
    const Case cases[] = {
        { "released", false, true, 0.4f, 0xff },
        { "pressed", true, true, 0.28f, 0xff },
        { "disabled", false, false, 0.2f, 0x80 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RecordingCanvas canvas (100, 40);
        look.drawToolbarButtonShape (canvas.g, 5.0f, 3.0f, 60.0f, 24.0f, c.pressed, c.enabled, juce::Colour (0xff666666));

        const auto& fills = canvas.context.fills;
        ASSERT_EQ (fills.size(), 3u);

        // The tolerance is one step of an 8-bit channel, because the colours are stored rounded to
        // whole steps.
        EXPECT_NEAR (gradientTop (fills[1]).getBrightness(), c.middleTopBrightness, 1.0f / 255.0f);
        EXPECT_EQ (gradientTop (fills[0]).getAlpha(), c.outerTopAlpha);
        // The outer layer is 0.4 x 0.52 = 0.208, or about 0.146 when pressed. Being disabled does
        // not change it, since that layer fades through its alpha.
        EXPECT_NEAR (gradientTop (fills[0]).getBrightness(), 0.4f * 0.52f * (c.pressed ? 0.7f : 1.0f), 1.0f / 255.0f);

        // The layers, and their gradients fixed in component coordinates.
        EXPECT_EQ (fills[0].getBounds(), juce::Rectangle<float> (6.0f, 4.0f, 58.0f, 23.0f));
        // In the frame (5, 3, 60, 24) the layers end at x = 64, 62 and 63 and at y = 27, 26 and
        // 26. The same bounds hold for all cases, so a pressed body does not move.
        EXPECT_EQ (fills[1].getBounds(), juce::Rectangle<float> (6.0f, 4.0f, 56.0f, 22.0f));
        EXPECT_EQ (fills[2].getBounds(), juce::Rectangle<float> (7.0f, 5.0f, 56.0f, 21.0f));
        EXPECT_EQ (fills[0].fill.gradient->point1, juce::Point<float> (0.0f, 1.0f));
        // The inner layer spans y = 5 to 26 while its gradient ends at 21, a value that does not
        // include the frame's own y of 3.
        EXPECT_EQ (fills[2].fill.gradient->point2, juce::Point<float> (0.0f, 21.0f));
    }
}

TEST_P (ToolbarLook, ToggleOnIsDrawnPressed)
{
    for (const auto on : { false, true })
    {
        juce::ToggleButton toggle ("Bypass");
        toggle.setLookAndFeel (&look);
        toggle.setSize (80, 24);
        toggle.setToggleState (on, juce::dontSendNotification);

        RecordingCanvas canvas (80, 24);
        // Both the highlighted and the down flag are false, so the darker body can only come from
        // the toggle state.
        look.drawToggleButton (canvas.g, toggle, false, false);
        ASSERT_EQ (canvas.context.fills.size(), 3u);
        EXPECT_NEAR (gradientTop (canvas.context.fills[1]).getBrightness(), on ? 0.28f : 0.4f, 1.0f / 255.0f);
    }
}

TEST_P (ToolbarLook, TextBoxStartsAtItsIndent)
{
    struct Case
    {
        // A height of 20 gives 6, limited to 4; a height of 10 gives 3, which is below the limit.
        int height, indent; // min(4, nearest(0.3 x height))
    };

    const Case cases[] = { { 20, 4 }, { 10, 3 } };

    for (const auto& c : cases)
    {
        juce::TextButton button ("A");
        button.setLookAndFeel (&look);
        button.setSize (60, c.height);

        // Text is only laid out where its box meets the clip: rows above the indent show
        // nothing, one more row shows the text and not yet its shadow.
        for (const auto rows : { c.indent, c.indent + 1 })
        {
            // A clip region can only be made smaller, so each number of rows needs a fresh canvas.
            RecordingCanvas canvas (60, c.height);
            canvas.g.reduceClipRegion (0, 0, 60, rows);
            look.drawButtonText (canvas.g, button, false, false);

            const auto runs = findTextRuns (canvas.context, "A");

            if (rows == c.indent)
            {
                EXPECT_TRUE (runs.empty()) << c.height;
            }
            else
            {
                // The shadow's box starts 1 px lower, on the first row outside the clip. The
                // single run is therefore the text, and its white colour confirms it.
                ASSERT_EQ (runs.size(), 1u) << c.height;
                EXPECT_EQ (runs[0][0].colour.getARGB(), 0xffffffffu);
            }
        }
    }

    // Unclipped: the shadow 1 px right of and below the text.
    juce::TextButton button ("Undo");
    button.setLookAndFeel (&look);
    button.setSize (80, 24);
    RecordingCanvas canvas (80, 24);
    look.drawButtonText (canvas.g, button, false, false);
    const auto runs = findTextRuns (canvas.context, "Undo");
    ASSERT_EQ (runs.size(), 2u);
    // The shadow is painted first, so it is run 0 and the text covers it.
    EXPECT_EQ (runs[0][0].colour.getARGB(), 0x55000000u);
    EXPECT_EQ (offsetBetween (runs[1][0], runs[0][0]), juce::Point<int> (1, 1));
    EXPECT_FLOAT_EQ (runs[1][0].font.getHeight(), 14.0f * s());
}

TEST_P (ToolbarLook, TooltipBelowRightOfTheMouse)
{
    struct Case
    {
        float scale;
        int offset, extraWidth, extraHeight;
    };

    // The offset is 10 x s with 12.5 rounded up to 13; the extra width and height are 16 x s and 8
    // x s, which come out whole.
    const Case cases[] = { { 1.0f, 10, 16, 8 }, { 1.25f, 13, 20, 10 }, { 1.5f, 15, 24, 12 } };
    const juce::String tip ("Undo: gain changed from -3.0 dB to +1.5 dB");

    for (const auto& c : cases)
    {
        if (c.scale != s())
            continue;

        const auto layout = look.layoutTooltip (tip, juce::Colours::black);
        // Close to the right edge of the 1920 px area: even at scale 1 the tooltip starts at 1910,
        // and its extra 16 px alone take it past the edge.
        const juce::Point<int> mouse (1900, 1000);

        // Not kept inside the parent area, even where it leaves it.
        const auto bounds = look.getTooltipBounds (tip, mouse, { 0, 0, 1920, 1080 });
        EXPECT_EQ (bounds, juce::Rectangle<int> (mouse.x + c.offset, mouse.y + c.offset, (int) layout.getWidth() + c.extraWidth, (int) layout.getHeight() + c.extraHeight));
    }
}

TEST_P (ToolbarLook, MenuSeparatorInsetFollowsTheScale)
{
    // 15 x s to the nearest pixel: 18.75 becomes 19 and 22.5 becomes 23.
    const auto inset = s() == 1.0f ? 15 : s() == 1.25f ? 19
                                                       : 23;

    RecordingCanvas canvas (200, 10);
    look.drawPopupMenuItem (canvas.g, { 0, 0, 200, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);

    const auto& fills = canvas.context.fills;
    ASSERT_EQ (fills.size(), 2u);
    // The inset applies on both sides, so the line is 170, 162 or 154 px wide. The two lines fill
    // rows 4 and 5 of the 10 px item.
    EXPECT_EQ (fills[0].getBounds(), juce::Rectangle<float> ((float) inset, 4.0f, (float) (200 - 2 * inset), 1.0f));
    EXPECT_EQ (fills[0].getColour().getARGB(), 0x33000000u);
    EXPECT_EQ (fills[1].getBounds().getY(), 5.0f);
    EXPECT_EQ (fills[1].getColour().getARGB(), 0x22ffffffu);

    int width = 0, height = 0;
    look.getIdealPopupMenuItemSize ({}, true, 0, width, height);
    // Unlike the overlay look's separator, this one keeps its width of 50 at all three scales.
    EXPECT_EQ (width, 50);
    EXPECT_EQ (height, 10);

    look.getIdealPopupMenuItemSize ("Save", false, 12, width, height);
    // The standard height of 12 passed in has no effect; the item is 21, 26 or 32 px high, with
    // 31.5 rounded up.
    EXPECT_EQ (height, juce::roundToInt (21.0f * s()));
}

TEST_P (ToolbarLook, SymbolGlyphHeights)
{
    struct Case
    {
        juce::String text;
        float height; // at scale 1
    };

    // Heights differ from glyph to glyph, and the plain letter has one of its own: 12.4 becomes
    // 15.5 at scale 1.25.
    const Case cases[] = {
        { glyph (0xf063), 10.0f },
        { glyph (0xf060), 10.0f },
        { glyph (0xf004), 10.0f },
        { glyph (0xf27e), 13.0f },
        { "M", 12.4f },
    };

    for (const auto& c : cases)
    {
        juce::ToggleButton toggle (c.text);
        toggle.setLookAndFeel (&symbol);
        toggle.setSize (28, 24);

        RecordingCanvas canvas (28, 24);
        symbol.drawToggleButton (canvas.g, toggle, false, false);

        const auto& glyphs = canvas.context.glyphs;
        ASSERT_EQ (glyphs.size(), 2u); // shadow, then the glyph
        EXPECT_EQ (glyphs[0].colour.getARGB(), 0x99000000u);
        // This holds for the letter as well, so it too is drawn from the icon typeface.
        EXPECT_EQ (glyphs[1].font.getTypefacePtr(), getIconTypeface());
        EXPECT_FLOAT_EQ (glyphs[1].font.getHeight(), c.height * s());
    }
}

TEST_P (ToolbarLook, LetterPairBrightAndDimLetters)
{
    struct Case
    {
        const char* what;
        // Points to one of the fixture's looks and owns nothing.
        LookAndFeelToolbar* look;
        bool enabled;
        juce::uint8 alphaA, alphaB;
    };

    // Disabled halves each letter's alpha, and the whole toggle is at half opacity.
    const Case cases[] = {
        { "A active", &ab, true, 0xff, 0x7f },
        { "B active", &ba, true, 0x7f, 0xff },
        { "A active, disabled", &ab, false, 0x40, 0x20 },
        { "B active, disabled", &ba, false, 0x20, 0x40 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::ToggleButton toggle;
        toggle.setLookAndFeel (c.look);
        toggle.setSize (40, 24);
        toggle.setEnabled (c.enabled);
        // Switched on in all cases, so that the body check below can tell this look from the plain
        // toolbar look, which draws a toggle that is on as pressed.
        toggle.setToggleState (true, juce::dontSendNotification);

        RecordingCanvas canvas (40, 24);
        c.look->drawToggleButton (canvas.g, toggle, false, false);

        // The toggle state does not press the body.
        ASSERT_EQ (canvas.context.fills.size(), 3u);
        // A pressed body would show 0.28; 0.4 and 0.2 are the released and the disabled values.
        EXPECT_NEAR (gradientTop (canvas.context.fills[1]).getBrightness(), c.enabled ? 0.4f : 0.2f, 1.0f / 255.0f);

        const auto a = findTextRuns (canvas.context, "A");
        const auto b = findTextRuns (canvas.context, "B");
        ASSERT_EQ (a.size(), 2u);
        ASSERT_EQ (b.size(), 2u);
        EXPECT_EQ (a[1][0].colour.getAlpha(), c.alphaA);
        EXPECT_EQ (b[1][0].colour.getAlpha(), c.alphaB);

        // Shifted apart by twice trunc(5.5 s), each over its shadow.
        EXPECT_EQ (offsetBetween (a[1][0], a[0][0]), juce::Point<int> (1, 1));
        // The lower bound allows 2 px of slack: 10, 12 and 16 px of shift give limits of 8, 10 and
        // 14.
        EXPECT_GT (b[1][0].origin.x - a[1][0].origin.x, (float) (2 * (int) (5.5f * s())) - 2.0f);
    }
}

TEST_P (ToolbarLook, ComboBoxHandsItsMenuColourToTheLook)
{
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.setBounds (0, 0, 120, 24);
    // Set on the box alone, so the look can only hold this colour after the box has passed it on.
    box.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff802020));

    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    // The left edge is 6, 8 or 9 px and the width 108, 105 or 102, each truncated on its own. The
    // label leaves 1 px free above and below.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> ((int) (6.5f * s()), 1, 120 - (int) (12.5f * s()), 22));

    RecordingCanvas canvas (120, 24);
    box.paint (canvas.g);
    EXPECT_EQ (canvas.context.fills.size(), 3u);
    // Painting changes the look itself, and the colour stays there afterwards. Anything else that
    // asks this look for its menu background now gets the box's colour.
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff802020u);

    box.setLookAndFeel (nullptr);
}

TEST_P (ToolbarLook, LabelTextOverAShadowInPlace)
{
    juce::Label label ({}, "Slot 3");
    label.setSize (100, 24);

    RecordingCanvas canvas (100, 24);
    look.drawLabel (canvas.g, label);

    const auto runs = findTextRuns (canvas.context, "Slot 3");
    ASSERT_EQ (runs.size(), 2u);
    EXPECT_EQ (runs[0][0].colour.getARGB(), 0x55000000u);
    EXPECT_EQ (runs[1][0].colour.getARGB(), 0xffffffffu);
    // Both runs share one origin, whereas button text has its shadow at (1, 1).
    EXPECT_EQ (runs[0][0].origin, runs[1][0].origin);
}
