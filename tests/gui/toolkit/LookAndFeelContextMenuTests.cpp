/*
 * Checks the sizes, colours and positions that LookAndFeelContextMenu produces by calling its
 * drawing and measuring methods directly. Drawing goes to a RecordingCanvas, whose context keeps
 * the filled shapes and glyphs in the order they were drawn, and findTextRuns picks a given text
 * out of those glyphs. The fixture holds one look set to the UI scale under test. Some expected
 * values grow with that scale and others stay fixed, so running the same body at three scales
 * shows which is which.
 */
#include <gtest/gtest.h>

#include "common/TextRuns.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/looks/LookAndFeelContextMenu.h"

#include <cmath>

namespace
{
using Fill = RecordingGraphicsContext::Fill;

class ContextMenuLook : public ::testing::TestWithParam<float>
{
protected:
    // Sets the scale before the test body runs, so a size the body asks for already belongs to its
    // parameter.
    ContextMenuLook() { look.scale = GetParam(); }

    float s() const { return GetParam(); }

    LookAndFeelContextMenu look;
};
} // namespace

INSTANTIATE_TEST_SUITE_P (Scales, ContextMenuLook, ::testing::Values (1.0f, 1.25f, 1.5f));

TEST (LookAndFeelContextMenuColours, NinetyEightPairsOnTheLook)
{
    const auto& pairs = LookAndFeelContextMenu::getContextMenuColours();
    ASSERT_EQ (pairs.size(), 98u);

    LookAndFeelContextMenu look;

    for (const auto& [id, argb] : pairs)
        EXPECT_EQ (look.findColour (id).getARGB(), argb) << juce::String::toHexString (id);

    // The loop only compares the look with its own table, so these two literals pin actual values.
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xffffffffu);
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xffe0e0e0u);
}

TEST_P (ContextMenuLook, ItemHeightsFollowTheFontNotTheMenu)
{
    struct Case
    {
        int standardHeight, expectedHeight;
    };

    // nearest(1.5 x 14 s), ties to even: 21, 26 and 32; a standard height of 12 only
    // shrinks the font to 12 / 1.3, which makes 14.
    const auto own = s() == 1.0f ? 21 : s() == 1.25f ? 26
                                                     : 32;
    // A standard height of 40 would allow a font of 40 / 1.3 = 30.8, more than the largest own
    // font of 14 x 1.5 = 21, so it changes nothing: the limit shrinks a font but does not stretch
    // it.
    const Case cases[] = { { 0, own }, { 12, 14 }, { 40, own } };

    for (const auto& c : cases)
    {
        int width = 0, height = 0;
        look.getIdealPopupMenuItemSize ("Revert to Default", false, c.standardHeight, width, height);
        EXPECT_EQ (height, c.expectedHeight) << c.standardHeight;

        // Repeats the font limit to predict the width, which is the text width rounded up plus
        // twice the item height just returned.
        auto font = look.getPopupMenuFont();

        if (c.standardHeight > 0 && font.getHeight() > (float) c.standardHeight / 1.3f)
            font.setHeight ((float) c.standardHeight / 1.3f);

        EXPECT_EQ (width, (int) std::ceil (font.getStringWidthFloat ("Revert to Default")) + 2 * height);
    }

    // Separators stay 50 wide at every scale. They are 10 high without a standard height and half
    // of a given one, 30 / 2 = 15.
    for (const auto& [standardHeight, expected] : { std::pair { 0, 10 }, std::pair { 30, 15 } })
    {
        int width = 0, height = 0;
        look.getIdealPopupMenuItemSize ({}, true, standardHeight, width, height);
        EXPECT_EQ (width, 50);
        EXPECT_EQ (height, expected);
    }
}

TEST_P (ContextMenuLook, TickedAndDisabledItems)
{
    const juce::Rectangle<int> area (0, 0, 220, 26);

    RecordingCanvas ticked (220, 26);
    look.drawPopupMenuItem (ticked.g, area, false, true, false, true, false, "Linear", {}, nullptr, nullptr);

    // The tick fills the icon column, min(W, H x 5 / 4) wide, less trunc(4.5 s) each side.
    ASSERT_EQ (ticked.context.fills.size(), 1u);
    // A border of 1 px leaves 24 of the 26 px, so the column is 30 x 24 at (1, 1). At scale 1.25
    // the inset is 5, which leaves 20 x 14.
    const auto column = juce::Rectangle<float> (1.0f, 1.0f, (float) (24 * 5 / 4), 24.0f).reduced ((float) (int) (4.5f * s()));
    const auto tick = ticked.context.fills[0].getBounds();
    EXPECT_TRUE (column.expanded (0.01f).contains (tick)) << tick.toString();
    // A tick that keeps its proportions can fill the column exactly in one direction only, so
    // either match will do.
    EXPECT_TRUE (juce::approximatelyEqual (tick.getWidth(), column.getWidth()) || juce::approximatelyEqual (tick.getHeight(), column.getHeight()));

    const auto runs = findTextRuns (ticked.context, "Linear");
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_EQ (runs[0][0].colour.getARGB(), 0xff000000u);

    RecordingCanvas inactive (220, 26);
    // An inactive item still gets its highlight in this look; only its text fades. 0.3 x 255 is
    // 76.5, so the tolerance of 1 accepts both 76 and 77.
    look.drawPopupMenuItem (inactive.g, area, false, false, true, false, false, "Linear", {}, nullptr, nullptr);
    ASSERT_EQ (inactive.context.fills.size(), 1u);
    EXPECT_EQ (inactive.context.fills[0].getColour().getARGB(), 0xffe0e0e0u);
    EXPECT_NEAR (findTextRuns (inactive.context, "Linear")[0][0].colour.getAlpha(), 0.3f * 255.0f, 1.0f);

    RecordingCanvas separator (220, 10);
    look.drawPopupMenuItem (separator.g, { 0, 0, 220, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    ASSERT_EQ (separator.context.fills.size(), 2u);
    // The line stops 4 px short of each end, 4 + 212 + 4 = 220, with the dark stroke drawn before
    // the light one.
    EXPECT_EQ (separator.context.fills[0].getBounds(), juce::Rectangle<float> (4.0f, 4.0f, 212.0f, 1.0f));
    EXPECT_EQ (separator.context.fills[0].getColour().getARGB(), 0x20000000u);
    EXPECT_EQ (separator.context.fills[1].getColour().getARGB(), 0x10ffffffu);
}

TEST_P (ContextMenuLook, SectionHeaderBoldAtTheBottomLeftOfItsTopPart)
{
    // The area starts away from the canvas corner, so a header placed without regard to the area's
    // origin would fail.
    const juce::Rectangle<int> area (10, 20, 200, 40);
    RecordingCanvas canvas (240, 80);
    look.drawPopupMenuSectionHeader (canvas.g, area, "Factory");

    const auto runs = findTextRuns (canvas.context, "Factory");
    ASSERT_EQ (runs.size(), 1u);
    const auto& first = runs[0][0];
    EXPECT_EQ (first.font.getTypefacePtr(), FontRegistry::getBoldTypeface());
    EXPECT_FLOAT_EQ (first.font.getHeight(), 14.0f * s());

    // Bottom-aligned in the top 80 % (32 px): the descent ends there.
    EXPECT_NEAR (first.origin.y + first.font.getDescent(), 20.0f + 32.0f, 0.5f);
    EXPECT_NEAR (first.origin.x, 10.0f + (float) (int) (4.5f * s()), 1.0f);
}

TEST_P (ContextMenuLook, TooltipSixPixelsLargerAtTheOrigin)
{
    const juce::String tip ("Copies the settings of this side to the clipboard as a code.");
    // The position (300, 200) must not show in the result: only the text decides the bounds, and
    // they start at the origin.
    const auto bounds = look.getTooltipBounds (tip, { 300, 200 }, { 0, 0, 800, 600 });
    const auto layout = look.layoutTooltip (tip, juce::Colours::black);

    EXPECT_EQ (bounds, juce::Rectangle<int> (0, 0, (int) (layout.getWidth() + 6.0f), (int) (layout.getHeight() + 6.0f)));
    EXPECT_LE (layout.getWidth(), 200.0f);
}

TEST_P (ContextMenuLook, ButtonsShowTextAndShadowOnlyLabelsNothing)
{
    juce::TextButton button ("Undo");
    button.setSize (100, 24);

    RecordingCanvas canvas (100, 24);
    // Red, highlighted and pressed are passed so that a background drawn for any of them would be
    // recorded.
    look.drawButtonBackground (canvas.g, button, juce::Colours::red, true, true);
    EXPECT_TRUE (canvas.context.fills.empty());

    look.drawButtonText (canvas.g, button, false, false);
    const auto runs = findTextRuns (canvas.context, "Undo");
    // The shadow is drawn first so that the text covers it, which is why the same word is found
    // twice. The font height stays 14 at every scale.
    ASSERT_EQ (runs.size(), 2u);
    EXPECT_EQ (runs[0][0].colour.getARGB(), 0x55000000u);
    EXPECT_EQ (runs[1][0].colour.getARGB(), 0xffffffffu);
    EXPECT_EQ (offsetBetween (runs[1][0], runs[0][0]), juce::Point<int> (1, 1));
    EXPECT_FLOAT_EQ (runs[1][0].font.getHeight(), 14.0f);
    // The canvas has now taken both calls, so this also shows that drawing the text fills nothing.
    EXPECT_TRUE (canvas.context.fills.empty());

    juce::Label label ({}, "Name");
    label.setSize (100, 24);
    // With a colour set explicitly, an empty recording shows that drawLabel ignores it.
    label.setColour (juce::Label::backgroundColourId, juce::Colours::red);
    RecordingCanvas labelCanvas (100, 24);
    look.drawLabel (labelCanvas.g, label);
    EXPECT_TRUE (labelCanvas.context.fills.empty());
    EXPECT_TRUE (labelCanvas.context.glyphs.empty());

    // A toggle shows only its text, 26 px in, over a shadow 1 px right and below.
    juce::ToggleButton toggle ("Loop");
    toggle.setSize (120, 24);
    RecordingCanvas toggleCanvas (120, 24);
    look.drawToggleButton (toggleCanvas.g, toggle, false, false);
    EXPECT_TRUE (toggleCanvas.context.fills.empty());
    const auto toggleRuns = findTextRuns (toggleCanvas.context, "Loop");
    ASSERT_EQ (toggleRuns.size(), 2u);
    EXPECT_NEAR (toggleRuns[1][0].origin.x, 26.0f, 1.0f);
    EXPECT_EQ (offsetBetween (toggleRuns[1][0], toggleRuns[0][0]), juce::Point<int> (1, 1));
}
