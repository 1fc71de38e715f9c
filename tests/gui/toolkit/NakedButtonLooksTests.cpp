/*
 * Draws through two button looks that have no body of their own into a recording canvas, then
 * compares the recorded fills and glyphs with expected numbers. The colour test lays one colour
 * table over another and reads the result back through both looks. The drawing tests run at three
 * scales, which the fixture copies into the looks before a test body starts. They call the look's
 * methods directly: the component supplies text, size and colours, while hover and press are
 * passed as arguments.
 */
#include <gtest/gtest.h>

#include "common/TextRuns.h"
#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/fonts/IconFont.h"
#include "gui/toolkit/looks/custom/LookAndFeelNakedButtonSymbol.h"

#include <map>

namespace
{
class NakedLooks : public ::testing::TestWithParam<float>
{
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() can be read
    // here. A look added to the fixture needs its scale set here too, or its default would be
    // compared with scaled numbers.
    NakedLooks()
    {
        look.scale = GetParam();
        symbol.scale = GetParam();
    }

    float s() const { return GetParam(); }

    LookAndFeelNakedButton look;
    LookAndFeelNakedButtonSymbol symbol;
};
} // namespace

INSTANTIATE_TEST_SUITE_P (Scales, NakedLooks, ::testing::Values (1.0f, 1.25f, 1.5f));

TEST (NakedButtonColours, NinetySevenPairsGoOverTheCustomSet)
{
    const auto& naked = LookAndFeelNakedButton::getNakedButtonColours();
    ASSERT_EQ (naked.size(), 97u);

    std::map<int, juce::uint32> expected;

    // The order of the two loops carries the rule: the custom pairs go in first and the naked
    // pairs overwrite them, so a shared id ends with the naked value.
    for (const auto& [id, argb] : LookAndFeelCustom::getCustomColours())
        expected[id] = argb;

    for (const auto& [id, argb] : naked)
        expected[id] = argb;

    LookAndFeelNakedButton look;
    LookAndFeelNakedButtonSymbol symbol;

    // Both looks are held to the same map, so the symbol look may not give a different colour to
    // an id from either table.
    for (const auto& [id, argb] : expected)
    {
        EXPECT_EQ (look.findColour (id).getARGB(), argb) << juce::String::toHexString (id);
        EXPECT_EQ (symbol.findColour (id).getARGB(), argb) << juce::String::toHexString (id);
    }

    // Where both name an id, the naked value wins; an id only the custom set names keeps it.
    EXPECT_EQ (look.findColour (juce::TextEditor::highlightColourId).getARGB(), 0xffaaaaaau);
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff151515u);
    EXPECT_EQ (look.findColour (juce::Label::textWhenEditingColourId).getARGB(), 0xffffffffu);
}

TEST_P (NakedLooks, ButtonTextKeepsFourteenPixelsFlushRightAndDrawsNoBody)
{
    juce::TextButton button ("Reset");
    button.setLookAndFeel (&look);
    button.setSize (200, 30);

    RecordingCanvas canvas (240, 60);
    // Hover and press are both set, so the empty fill list covers the most active state as well.
    look.drawButtonBackground (canvas.g, button, {}, true, true);
    EXPECT_TRUE (canvas.context.fills.empty());

    for (const auto& [highlighted, down] : { std::pair { false, false }, { true, false }, { true, true } })
    {
        RecordingCanvas text (240, 60);
        look.drawButtonText (text.g, button, highlighted, down);

        const auto glyphs = text.context.findText ("Reset");
        ASSERT_FALSE (glyphs.empty());
        // The height is not multiplied by s(): it is 14 px at each of the three scales.
        EXPECT_FLOAT_EQ (glyphs.front().font.getHeight(), 14.0f);
        EXPECT_EQ (glyphs.front().font.getTypefacePtr().get(), FontRegistry::getRegularTypeface().get());
        // The "on" text colour is expected although the button is not toggled, whatever the hover
        // and press flags say.
        EXPECT_EQ (glyphs.front().colour, button.findColour (juce::TextButton::textColourOnId));

        // Justified right in (1, y, w - 2, h - 2y), y = min (4, 0.3 h rounded); JUCE centres
        // a justification without a vertical flag.
        const auto& last = glyphs.back();
        // "t" is the last letter of the text, so its origin plus its width is the right edge of
        // the run: 1 + 198 = 199 for a 200 px button.
        const auto right = last.origin.x + last.font.getStringWidthFloat ("t");
        EXPECT_NEAR (right, 199.0f, 1.0f);
        // With h = 30, 0.3 h gives 9, so y stays 4. The area is 22 px high, a 14 px font leaves 4
        // px above itself, and the baseline lies at 8 plus the ascent.
        EXPECT_NEAR (glyphs.front().origin.y, 4.0f + (22.0f - 14.0f) * 0.5f + last.font.getAscent(), 0.5f);
    }

    button.setLookAndFeel (nullptr);
}

// The text is painted twice, shadow first. Disabling halves both alphas: 128 becomes 64 for the
// shadow, and 255 becomes 128 (127.5 rounded up) for the text.
TEST_P (NakedLooks, LabelShadowAndTextHalveWhenDisabled)
{
    struct Case
    {
        bool enabled;
        juce::uint8 shadowAlpha, textAlpha;
    };

    for (const auto& c : { Case { true, 128, 255 }, Case { false, 64, 128 } })
    {
        SCOPED_TRACE (c.enabled ? "enabled" : "disabled");
        juce::Label label ({}, "Width");
        label.setLookAndFeel (&look);
        label.setBounds (0, 0, 200, 30);
        label.setEnabled (c.enabled);

        RecordingCanvas canvas (240, 60);
        look.drawLabel (canvas.g, label);

        const auto runs = findTextRuns (canvas.context, "Width");
        ASSERT_EQ (runs.size(), 2u);
        EXPECT_EQ (runs[0].front().colour, juce::Colour (Palette::black).withAlpha (c.shadowAlpha));
        EXPECT_EQ (runs[1].front().colour, juce::Colour (Palette::white).withAlpha (c.textAlpha));
        EXPECT_FLOAT_EQ (runs[1].front().font.getHeight(), 15.5f * s());
        EXPECT_EQ (runs[1].front().font.getTypefacePtr().get(), FontRegistry::getBoldTypeface().get());

        // Truncated after scaling: 1.5, 1.875 and 2.25 give shifts of 1, 1 and 2 px.
        const auto d = (int) (1.5f * s());
        EXPECT_EQ (offsetBetween (runs[1].front(), runs[0].front()), juce::Point<int> (d, d));
        label.setLookAndFeel (nullptr);
    }
}

TEST_P (NakedLooks, ComboBoxIsABareArrowAtThirtyPercentWhenDisabled)
{
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.setSize (120, 24);

    std::map<bool, int> alphas;

    for (const auto enabled : { true, false })
    {
        box.setEnabled (enabled);
        RecordingCanvas canvas (150, 40);
        // The four zeros are the rectangle of the box's button. The arrow's expected place comes
        // from the width and height alone.
        look.drawComboBox (canvas.g, 120, 24, false, 0, 0, 0, 0, box);

        ASSERT_EQ (canvas.context.fills.size(), 1u);
        // The top is worked out from 4 px although the arrow is 5 px high. At scale 1 the arrow's
        // bounds are (108, 10, 6, 5).
        const auto e = (24.0f - 4.0f * s()) * 0.5f;
        EXPECT_EQ (canvas.context.fills[0].getBounds(), juce::Rectangle<float> (120 - 12 * s(), e, 6 * s(), 5 * s()));
        alphas[enabled] = canvas.context.fills[0].getColour().getAlpha();
    }

    EXPECT_EQ (alphas[true], 128); // the white text colour at half alpha
    // 0.3 x 128 = 38.4, which becomes 38.
    EXPECT_EQ (alphas[false], 38); // and that at 30 %
    box.setLookAndFeel (nullptr);
}

TEST_P (NakedLooks, SliderValueBoxIsPlainAndSized)
{
    for (const auto style : { juce::Slider::LinearBar, juce::Slider::LinearBarVertical })
    {
        juce::Slider slider (style, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&look);
        // The look hands over a raw pointer that the caller must delete, hence the unique_ptr.
        const std::unique_ptr<juce::Label> box (look.createSliderTextBox (slider));
        // LinearBarVertical does not count as a bar here: it is expected to get the opaque white
        // box.
        const auto bar = style == juce::Slider::LinearBar;

        // The half is inside the product and the result is truncated, so the widths are 50, 63 and
        // 75 px and the heights 20, 25 and 30 px.
        EXPECT_EQ (box->getWidth(), (int) (50.5f * s()));
        EXPECT_EQ (box->getHeight(), (int) (20.5f * s()));
        EXPECT_FLOAT_EQ (box->getFont().getHeight(), 14.0f * s());
        EXPECT_EQ (box->getFont().getTypefacePtr().get(), FontRegistry::getRegularTypeface().get());
        EXPECT_EQ (box->getJustificationType(), juce::Justification (juce::Justification::left));
        EXPECT_EQ (box->findColour (juce::Label::backgroundColourId).getARGB(), bar ? 0x00000000u : 0xffffffffu);
        EXPECT_EQ (box->findColour (juce::TextEditor::backgroundColourId).getAlpha(), bar ? 179 : 255);
        EXPECT_EQ (box->findColour (juce::TextEditor::textColourId).getARGB(), 0xff000000u);
        slider.setLookAndFeel (nullptr);
    }
}

TEST_P (NakedLooks, SymbolButtonLightsItsGlyphWhileHoveredOrDown)
{
    juce::TextButton button (juce::String::charToString ((juce::juce_wchar) 0xf041));
    button.setLookAndFeel (&symbol);
    button.setSize (30, 24);
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (Palette::orange));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (Palette::grey));

    // Either flag alone selects the "on" colour; the third case is a press without hover.
    for (const auto& [highlighted, down, colour] : { std::tuple { false, false, Palette::grey }, { true, false, Palette::orange }, { false, true, Palette::orange } })
    {
        RecordingCanvas canvas (60, 40);
        symbol.drawButtonText (canvas.g, button, highlighted, down);

        const auto glyphs = canvas.context.findText (button.getButtonText());
        ASSERT_EQ (glyphs.size(), 1u);
        EXPECT_EQ (glyphs[0].font.getTypefacePtr().get(), getIconTypeface().get());
        // The glyph follows the button's height and not the scale: 24 / 1.2 = 20 px each time.
        EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), 24.0f / 1.2f);
        EXPECT_EQ (glyphs[0].colour.getARGB(), colour);
    }

    button.setLookAndFeel (nullptr);
}
