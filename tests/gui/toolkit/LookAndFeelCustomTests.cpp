/*
 * Pins the look of LookAndFeelCustom by drawing single widgets into a RecordingCanvas and
 * comparing the recorded fills and glyphs with literal colours, alphas and positions. The fixture
 * gives its look the scale under test, and the tests call the look's methods directly instead of
 * painting the components. Fills are checked by index, so the order in which the look draws its
 * layers is part of what is tested. The helpers reduce a fill, gradient or plain, to a colour that
 * can be compared.
 */
#include <gtest/gtest.h>

#include "common/RecordingGraphicsContext.h"
#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/fonts/IconFont.h"
#include "gui/toolkit/looks/LookAndFeelCustom.h"

namespace
{
using Fill = RecordingGraphicsContext::Fill;

/** Every case of the look runs at the three UI scales. */
class CustomLook : public ::testing::TestWithParam<float>
{
protected:
    // The look is a member, so it outlives the widgets that the test bodies create on the stack
    // and point at it with setLookAndFeel.
    CustomLook() { look.scale = GetParam(); }

    float s() const { return GetParam(); }

    LookAndFeelCustom look;
};

// First stop of a gradient, or the colour itself for a plain fill, so callers need not know which
// kind a layer uses. It is the top colour only where the gradient runs downwards.
juce::uint32 topColour (const Fill& fill)
{
    return fill.fill.isGradient() ? fill.fill.gradient->getColour (0).getARGB() : fill.fill.colour.getARGB();
}

// Last stop of a gradient; a plain fill gives the same value here as in topColour.
juce::uint32 bottomColour (const Fill& fill)
{
    return fill.fill.isGradient() ? fill.fill.gradient->getColour (fill.fill.gradient->getNumColours() - 1).getARGB()
                                  : fill.fill.colour.getARGB();
}

// Matches plain fills only, alpha included: a gradient that contains the colour, or the same
// colour faded, does not count.
bool hasFillOfColour (const RecordingGraphicsContext& context, juce::uint32 argb)
{
    return std::any_of (context.fills.begin(), context.fills.end(), [argb] (const Fill& f)
                        { return f.fill.isColour() && f.fill.colour.getARGB() == argb; });
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Scales, CustomLook, ::testing::Values (1.0f, 1.25f, 1.5f));

TEST (LookAndFeelCustomColours, NinetyEightPairsSetOnEveryLook)
{
    const auto& pairs = LookAndFeelCustom::getCustomColours();
    ASSERT_EQ (pairs.size(), 98u);

    // Entries that name palette colours: button-on, text editor, label, combo box and value box backgrounds.
    EXPECT_EQ (pairs[1], (LookAndFeelCustom::ColourPair { 0x1000101, Palette::lightBlue }));

    // The table is checked by position, so adding or moving a pair ahead of these entries means
    // changing the indices.
    for (const auto index : { 5, 13, 30, 44 })
        EXPECT_EQ (pairs[(size_t) index].second, Palette::darkGrey) << index;

    LookAndFeelCustom first, second;

    for (const auto& [id, argb] : pairs)
    {
        // Asks whether the look itself holds the colour; findColour alone would also return a
        // fallback for an id that was not set.
        EXPECT_TRUE (first.isColourSpecified (id)) << juce::String::toHexString (id);
        EXPECT_EQ (first.findColour (id).getARGB(), argb) << juce::String::toHexString (id);
        EXPECT_EQ (second.findColour (id), first.findColour (id));
    }

    // Comparing addresses shows that each call returns the same table, not a fresh copy.
    EXPECT_EQ (&LookAndFeelCustom::getCustomColours(), &pairs);
}

TEST_P (CustomLook, ButtonBodyShadesFollowTheBaseColour)
{
    struct Case
    {
        bool on, down;
        juce::uint32 layer2Bottom, layer3Bottom;
    };

    // B is 0xff323232 for the default button colour 0xff707070.
    const Case cases[] = {
        { false, false, 0xff2d2d2d, 0xff3c3c3c },
        { false, true, 0xff2d2d2d, 0xff3c3c3c },
    };

    // Both cases are toggled off and expect equal shades, so being pressed may only move the
    // layers. The toggled-on state is checked after the loop.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.down ? "down" : "up");
        juce::TextButton button ("Cut");
        button.setLookAndFeel (&look);
        button.setSize (120, 40);
        button.setToggleState (c.on, juce::dontSendNotification);

        RecordingCanvas canvas (200, 100);
        // Fills are recorded in canvas coordinates, which is why the expected rectangles below add
        // (20, 20).
        canvas.g.setOrigin ({ 20, 20 });
        // The background colour argument is left empty, so the expected greys have to come from
        // the button's own colour.
        look.drawButtonBackground (canvas.g, button, {}, false, c.down);

        const auto& fills = canvas.context.fills;
        // Indices 0, 2, 4, 5 and 6 are layers 1 to 5, and 1 and 3 are the shadow.
        ASSERT_EQ (fills.size(), 7u); // five layers, the shadow after layers 1 and 2

        EXPECT_EQ (topColour (fills[0]), 0x48000000u);
        EXPECT_EQ (topColour (fills[2]), 0xff2e2e2eu);
        EXPECT_EQ (bottomColour (fills[2]), c.layer2Bottom);
        EXPECT_EQ (topColour (fills[4]), 0xff505050u);
        EXPECT_EQ (bottomColour (fills[4]), c.layer3Bottom);
        EXPECT_EQ (topColour (fills[5]), 0xff3e3e3eu);
        EXPECT_EQ (bottomColour (fills[5]), 0xff272727u);
        EXPECT_EQ (topColour (fills[6]), 0xff363636u);
        EXPECT_EQ (bottomColour (fills[6]), 0xff2e2e2eu);

        // Inner layers sit s lower while down; the shadow drops by s instead of 2.5 s.
        const auto outer = juce::Rectangle<float> (2 * s(), 2 * s(), 120 - 6 * s(), 40 - 6 * s()).getSmallestIntegerContainer().toFloat() + juce::Point<float> (20, 20);
        const auto d = c.down ? s() : 0.0f;
        EXPECT_FLOAT_EQ (fills[4].getBounds().getY(), outer.getY() + d);
        EXPECT_FLOAT_EQ (fills[6].getBounds().getY(), outer.getY() + d + 2 * s());

        // Offsets are truncated: at the three scales 2.5 s gives 2, 3 and 3, while s gives 1 each
        // time. The shadow's bounds are those of layer 2, moved by this and grown by 3 px on every
        // side.
        const juce::Point<int> offset ((int) s(), c.down ? (int) s() : (int) (2.5f * s()));
        const auto shadow = (fills[2].getBounds().getSmallestIntegerContainer() + offset).expanded (3);
        EXPECT_EQ (fills[1].getBounds().toNearestInt(), shadow);
        EXPECT_EQ (fills[1].getColour().getARGB(), 0x26000000u);
    }

    // A toggled-on button darkens its lower edges further.
    juce::TextButton on ("On");
    on.setLookAndFeel (&look);
    on.setSize (120, 40);
    on.setToggleState (true, juce::dontSendNotification);
    RecordingCanvas canvas (200, 100);
    look.drawButtonBackground (canvas.g, on, {}, false, false);
    const auto& fills = canvas.context.fills;
    // Only the drop in red from the first stop to the last is pinned, 14 for layer 2 and 4 for
    // layer 3; the absolute shades of a toggled-on button are left open.
    EXPECT_EQ (juce::Colour (bottomColour (fills[2])).getRed() + 0x0e, juce::Colour (topColour (fills[2])).getRed());
    EXPECT_EQ (juce::Colour (bottomColour (fills[4])).getRed() + 0x04, juce::Colour (topColour (fills[4])).getRed());
}

TEST_P (CustomLook, ToggleKeepsItsPixelSizesAndFadesOnlyItsGlyphAndText)
{
    struct Case
    {
        bool radio, enabled;
        int codePoint;
        float glyphHeight;
        juce::uint8 glyphAlpha;
    };

    // Glyph heights are fractions of the toggle's height of 30, so 12.6 and 8.4, whatever the
    // scale. Disabled means 30 % alpha: 0.3 x 255 = 76.5, rounded to 77.
    const Case cases[] = {
        { false, true, 0xf00c, 0.42f * 30, 0xff },
        { true, true, 0xf111, 0.28f * 30, 0xff },
        { false, false, 0xf00c, 0.42f * 30, 77 },
    };

    for (const auto& c : cases)
    {
        juce::ToggleButton toggle ("Dust");
        toggle.setLookAndFeel (&look);
        toggle.setSize (150, 30);
        toggle.setToggleState (true, juce::dontSendNotification);
        // A non-zero group id is what makes a toggle a radio button, and with it the look picks
        // another glyph and size.
        toggle.setRadioGroupId (c.radio ? 1 : 0);
        toggle.setEnabled (c.enabled);

        RecordingCanvas canvas (150, 30);
        look.drawToggleButton (canvas.g, toggle, false, false);
        const auto& context = canvas.context;

        ASSERT_FALSE (context.fills.empty());
        // The 20 px box is centred in the height, (30 - 20) / 2 = 5. Its colour is the same in all
        // three cases, so disabling must not fade it.
        EXPECT_EQ (context.fills.front().getBounds(), juce::Rectangle<float> (0, 5, 20, 20));
        EXPECT_EQ (context.fills.front().getColour().getARGB(), 0x4c303030u);

        ASSERT_GE (context.glyphs.size(), 1u);
        const auto& glyph = context.glyphs.front();
        EXPECT_EQ (glyph.font.getTypefacePtr().get(), getIconTypeface().get());
        // The context records glyph numbers, not characters, so the code point is first converted
        // with the same font.
        EXPECT_EQ (glyph.glyph, RecordingGraphicsContext::glyphsOf (glyph.font, juce::String::charToString ((juce::juce_wchar) c.codePoint))[0]);
        EXPECT_FLOAT_EQ (glyph.font.getHeight(), c.glyphHeight);
        EXPECT_EQ (glyph.colour.getAlpha(), c.glyphAlpha);

        const auto text = context.findText ("Dust");
        ASSERT_EQ (text.size(), 4u);
        EXPECT_FLOAT_EQ (text.front().origin.x, 30.0f);
        EXPECT_FLOAT_EQ (text.front().font.getHeight(), 18.0f);
        EXPECT_EQ (text.front().colour.getAlpha(), c.glyphAlpha);
    }
}

TEST_P (CustomLook, PopupMenuItemSizes)
{
    struct Expected
    {
        float scale;
        int separatorWidth, separatorHeight, itemHeight;
    };

    // Separators scale here, with halves rounded up: 50 x 1.25 = 62.5 gives 63 and 12.5 gives 13.
    // Item heights fit 1.5 times the 17 s font: 25.5, 31.875 and 38.25 give 26, 32 and 38.
    const Expected table[] = { { 1.0f, 50, 10, 26 }, { 1.25f, 63, 13, 32 }, { 1.5f, 75, 15, 38 } };
    // The result is dereferenced directly, so a scale added to the suite needs its own row in the
    // table.
    const auto& e = *std::find_if (std::begin (table), std::end (table), [this] (auto& row)
                                   { return row.scale == s(); });

    int width = 0, height = 0;
    look.getIdealPopupMenuItemSize ({}, true, 0, width, height);
    EXPECT_EQ (width, e.separatorWidth);
    EXPECT_EQ (height, e.separatorHeight);

    // A given standard height replaces the scaled one: 25 / 2 in whole numbers is 12 at every
    // scale.
    look.getIdealPopupMenuItemSize ({}, true, 25, width, height);
    EXPECT_EQ (height, 12);

    look.getIdealPopupMenuItemSize ("Revert preset", false, 0, width, height);
    EXPECT_EQ (height, e.itemHeight);
    // Items are measured in the bold typeface at 17 s, not in the 14 s font that getPopupMenuFont
    // returns.
    const auto textWidth = juce::Font (FontRegistry::getBoldTypeface()).withHeight (17.0f * s()).getStringWidthFloat ("Revert preset");
    EXPECT_EQ (width, (int) std::ceil (textWidth) + 2 * e.itemHeight);
}

TEST_P (CustomLook, PopupMenuItemsIndentAndFadeWhenInactive)
{
    struct Case
    {
        int width, indent;
        bool active, highlighted;
    };

    // The indent is a twentieth of the width for these two widths: 100 / 20 = 5 and 60 / 20 = 3.
    // The last case is highlighted but inactive, and has to stay without a highlight.
    const Case cases[] = {
        { 100, 5, true, false },
        { 60, 3, true, false },
        { 100, 5, true, true },
        { 100, 5, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + (c.active ? " active" : " inactive") + (c.highlighted ? " highlighted" : ""));
        RecordingCanvas canvas (c.width, 26);
        look.drawPopupMenuItem (canvas.g, { 0, 0, c.width, 26 }, false, c.active, c.highlighted, false, false, "Item", {}, nullptr, nullptr);

        const auto highlightFilled = hasFillOfColour (canvas.context, 0xffa0a0a0);
        EXPECT_EQ (highlightFilled, c.active && c.highlighted);

        const auto text = canvas.context.findText ("Item");
        ASSERT_EQ (text.size(), 4u);
        // The 26 px item loses 1 px on each side, and 24 / 1.3 = 18.46 rounds to an 18 px icon
        // column. Text then starts at 1 + 5 + 18 = 24, or at 22 in the narrow item, at every
        // scale.
        const auto column = (int) std::nearbyint (24.0f / 1.3f);
        EXPECT_FLOAT_EQ (text.front().origin.x, (float) (1 + c.indent + column));
        EXPECT_EQ (text.front().colour.getAlpha(), c.active ? 0xff : 0x80);
    }
}

TEST_P (CustomLook, LabelsDrawABackgroundOnlyWhenEditable)
{
    struct Case
    {
        bool editable, enabled;
        size_t fills;
        juce::uint8 textAlpha;
    };

    // Disabling halves the alpha of the text alone; the background of an editable label is
    // expected in the same colour either way.
    const Case cases[] = {
        { false, true, 0, 0xff },
        { true, true, 1, 0xff },
        { true, false, 1, 0x80 },
    };

    for (const auto& c : cases)
    {
        juce::Label label ({}, "Depth");
        label.setLookAndFeel (&look);
        label.setSize (120, 26);
        label.setEditable (c.editable);
        label.setEnabled (c.enabled);

        RecordingCanvas canvas (120, 26);
        look.drawLabel (canvas.g, label);

        ASSERT_EQ (canvas.context.fills.size(), c.fills);

        if (c.fills > 0)
        {
            EXPECT_EQ (canvas.context.fills.front().getColour().getARGB(), Palette::darkGrey);
        }

        const auto text = canvas.context.findText ("Depth");
        ASSERT_EQ (text.size(), 5u);
        EXPECT_EQ (text.front().colour.getAlpha(), c.textAlpha);
        EXPECT_FLOAT_EQ (text.front().font.getHeight(), 14.0f * s());
        EXPECT_EQ (text.front().font.getTypefacePtr().get(), FontRegistry::getRegularTypeface().get());
    }
}

TEST_P (CustomLook, DisabledComboBoxFadesAsAWhole)
{
    for (const auto enabled : { true, false })
    {
        juce::ComboBox box;
        box.setLookAndFeel (&look);
        box.setSize (140, 26);
        box.setEnabled (enabled);

        RecordingCanvas canvas (140, 26);
        look.drawComboBox (canvas.g, 140, 26, false, 0, 0, 0, 0, box);

        // Body in the background colour, arrow in the text colour at half alpha; 30 % of both when disabled.
        ASSERT_EQ (canvas.context.fills.size(), 2u);
        // Each part's own alpha is multiplied by 0.3: 255 becomes 76.5, rounded to 0x4d, and the
        // arrow's 128 becomes 38.4, so 0x26.
        EXPECT_EQ (canvas.context.fills[0].getColour().getARGB(), enabled ? 0xff222222u : 0x4d222222u);
        EXPECT_EQ (canvas.context.fills[1].getColour().getARGB(), enabled ? 0x80ffffffu : 0x26ffffffu);
    }
}

TEST_P (CustomLook, BevelBoxFadesEveryLayerWhenDisabled)
{
    for (const auto enabled : { true, false })
    {
        RecordingCanvas canvas (200, 120);
        look.drawBevelBox (canvas.g, 0, 0, 200, 120, enabled);

        const auto& fills = canvas.context.fills;
        ASSERT_EQ (fills.size(), 8u); // seven layers and the shadow

        EXPECT_EQ (topColour (fills[1]), enabled ? 0xff333333u : 0x4d333333u);
        EXPECT_EQ (topColour (fills[5]), enabled ? 0xff404040u : 0x4d404040u);
        // A layer that is already translucent fades in proportion: 0x30 is 48, and 48 x 0.3 = 14.4
        // gives 0x0e.
        EXPECT_EQ (topColour (fills[0]), enabled ? 0x300c0c0cu : 0x0e0c0c0cu);
        EXPECT_EQ (fills[7].getColour().getARGB(), enabled ? 0xff0b0b0bu : 0x4d0b0b0bu);
        // This layer is inset by 4 s on all sides, enabled or not; at scale 1.25 that is (5, 5,
        // 190, 110).
        EXPECT_EQ (fills[6].getBounds(), juce::Rectangle<float> (4 * s(), 4 * s(), 200 - 8 * s(), 120 - 8 * s()));
    }
}

TEST_P (CustomLook, TypefaceAndShadowerOverrides)
{
    // Asking for bold still yields the regular typeface, so code that wants bold text has to build
    // its font from the bold typeface itself, as the item width check does.
    EXPECT_EQ (look.getTypefaceForFont (juce::Font (30.0f, juce::Font::bold)).get(), FontRegistry::getRegularTypeface().get());

    juce::Component component;
    // A null result means that the component gets no drop shadow window from this look.
    EXPECT_EQ (look.createDropShadowerForComponent (component), nullptr);
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 14.0f * s());

    juce::ComboBox box;
    box.setSize (140, 26);
    juce::Label label;
    look.positionComboBoxText (box, label);
    // The inset is truncated to 4, 5 or 6 px and only shifts the label: its width stays the box's
    // full 140.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> ((int) (4.5f * s()), 0, 140, 26));
    EXPECT_EQ (label.getJustificationType(), juce::Justification::left);
}
