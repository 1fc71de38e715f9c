/*
 * Checks four looks derived from a common overlay look: which colours they change, and how they
 * draw symbols, tick boxes, text fields and labels. The colour test lays a table of differences
 * over the overlay's colours and compares the result with each leaf's list and with what the
 * finished look returns. The drawing tests record fills and glyphs at three scales and rely on
 * paint order: backgrounds come before frames, and a highlight or shadow comes before the glyph it
 * belongs to.
 */
#include <gtest/gtest.h>

#include "common/TextRuns.h"
#include "gui/toolkit/fonts/IconFont.h"
#include "gui/toolkit/looks/overlay/LfBubbleTextEditor.h"
#include "gui/toolkit/looks/overlay/LfTextEditor.h"
#include "gui/toolkit/looks/overlay/LookAndFeelOverlayCheckbox.h"
#include "gui/toolkit/looks/overlay/LookAndFeelOverlaySymbol.h"

#include <map>

namespace
{
class OverlayLeaves : public ::testing::TestWithParam<float>
{
protected:
    // Each look keeps its own scale, so a look added to the fixture needs a line here as well.
    OverlayLeaves()
    {
        symbol.scale = GetParam();
        checkbox.scale = GetParam();
        textEditor.scale = GetParam();
        bubble.scale = GetParam();
    }

    float s() const { return GetParam(); }

    LookAndFeelOverlaySymbol symbol;
    LookAndFeelOverlayCheckbox checkbox;
    LfTextEditor textEditor;
    LfBubbleTextEditor bubble;
};

/** The leaves' colours where they differ from the overlay's: text editor, checkbox, bubble. */
struct Difference
{
    int id;
    // One column per look. The test picks a column through a pointer to member, so each must stay
    // a plain juce::uint32.
    juce::uint32 textEditor, checkbox, bubble;
};

// A row applies to all three looks, even if a look's own list leaves the id out, because the
// finished look is checked against it too. The bubble column departs from the other two in just
// two rows, the text colours of TextEditor and Label: pure black instead of 0xff111111.
const Difference differences[] = {
    { juce::TextButton::buttonColourId, 0xffffffff, 0xffffffff, 0xffffffff },
    { juce::TextButton::buttonOnColourId, 0xffffffff, 0xffffffff, 0xffffffff },
    { juce::TextEditor::backgroundColourId, 0xffe3e3e3, 0xffe3e3e3, 0xffe3e3e3 },
    { juce::TextEditor::textColourId, 0xff111111, 0xff111111, 0xff000000 },
    { juce::TextEditor::highlightedTextColourId, 0xff111111, 0xff111111, 0xff111111 },
    { juce::TextEditor::shadowColourId, 0x50000000, 0x50000000, 0x50000000 },
    { juce::CaretComponent::caretColourId, 0xff111111, 0xff111111, 0xff111111 },
    { juce::Label::textColourId, 0xff111111, 0xff111111, 0xff000000 },
    { juce::Slider::thumbColourId, 0xffffffff, 0xffffffff, 0xffffffff },
    { juce::Slider::trackColourId, 0x7fffffff, 0x7fffffff, 0x7fffffff },
    { juce::Slider::rotarySliderOutlineColourId, 0x66000000, 0x66000000, 0x66000000 },
    { juce::Slider::textBoxHighlightColourId, 0x20000000, 0x20000000, 0x20000000 },
    { juce::AlertWindow::textColourId, 0xff000000, 0xff000000, 0xff000000 },
    { juce::AlertWindow::outlineColourId, 0xff666666, 0xff666666, 0xff666666 },
};
} // namespace

INSTANTIATE_TEST_SUITE_P (Scales, OverlayLeaves, ::testing::Values (1.0f, 1.25f, 1.5f));

TEST (OverlayLeafColours, ListsDifferFromTheOverlayOnlyInTheirOwnEntries)
{
    std::map<int, juce::uint32> overlay;

    for (const auto& [id, argb] : LookAndFeelOverlay::getOverlayColours())
        overlay[id] = argb;

    struct Leaf
    {
        const char* name;
        std::vector<ColourPair> pairs;
        size_t expectedCount;
        // Selects the column of the difference table that belongs to this look.
        juce::uint32 Difference::*value;
        std::unique_ptr<juce::LookAndFeel> look;
    };

    // Copies each list into one vector type, so that lists of 98 and 79 pairs fit the same struct.
    const auto asVector = [] (const auto& table)
    { return std::vector<ColourPair> (table.begin(), table.end()); };

    Leaf leaves[] = {
        { "LfTextEditor", asVector (LfTextEditor::getTextEditorColours()), 98, &Difference::textEditor, std::make_unique<LfTextEditor>() },
        { "LookAndFeelOverlayCheckbox", asVector (LookAndFeelOverlayCheckbox::getCheckboxColours()), 79, &Difference::checkbox, std::make_unique<LookAndFeelOverlayCheckbox>() },
        { "LfBubbleTextEditor", asVector (LfBubbleTextEditor::getBubbleColours()), 79, &Difference::bubble, std::make_unique<LfBubbleTextEditor>() },
    };

    for (const auto& leaf : leaves)
    {
        SCOPED_TRACE (leaf.name);
        EXPECT_EQ (leaf.pairs.size(), leaf.expectedCount);

        // A new copy for each leaf, so that one leaf's colours do not leak into the next one's
        // expectation.
        std::map<int, juce::uint32> expected = overlay;

        for (const auto& d : differences)
            expected[d.id] = d.*leaf.value;

        for (const auto& [id, argb] : leaf.pairs)
        {
            // A leaf may override an overlay colour but not introduce a new id. The check also
            // guarantees that expected[id] below finds an entry instead of inserting a zero.
            ASSERT_EQ (overlay.count (id), 1u) << juce::String::toHexString (id);
            EXPECT_EQ (argb, expected[id]) << juce::String::toHexString (id);
        }

        // Every id reaches the look: the leaf's own list over the overlay's.
        for (const auto& [id, argb] : expected)
            EXPECT_EQ (leaf.look->findColour (id).getARGB(), argb) << juce::String::toHexString (id);
    }
}

// The glyph's height depends on the code point: 10 px for the first two and 11 px for 0xf00d,
// times the scale. Disabling lowers the alpha twice: 255 to 128, then 128 to 64 (0x40).
TEST_P (OverlayLeaves, SymbolToggleSizesItsGlyphAndFadesWhenDisabled)
{
    struct Case
    {
        int codePoint;
        bool enabled;
        float height; // at scale 1
        juce::uint8 alpha;
    };

    const Case cases[] = {
        { 0xf063, true, 10.0f, 0xff },
        { 0xf0d8, true, 10.0f, 0xff },
        { 0xf00d, true, 11.0f, 0xff },
        { 0xf00d, false, 11.0f, 0x40 }, // half alpha, then half opacity
    };

    for (const auto& c : cases)
    {
        juce::ToggleButton toggle (glyph (c.codePoint));
        toggle.setSize (24, 24);
        toggle.setEnabled (c.enabled);
        toggle.setColour (juce::TextButton::textColourOffId, juce::Colours::black);

        RecordingCanvas canvas (24, 24);
        symbol.drawToggleButton (canvas.g, toggle, false, false);

        EXPECT_TRUE (canvas.context.fills.empty());
        // One glyph, so a toggle has no white copy, unlike the symbol button.
        ASSERT_EQ (canvas.context.glyphs.size(), 1u);
        const auto& drawn = canvas.context.glyphs[0];
        EXPECT_EQ (drawn.font.getTypefacePtr(), getIconTypeface());
        EXPECT_FLOAT_EQ (drawn.font.getHeight(), c.height * s());
        EXPECT_EQ (drawn.colour.getAlpha(), c.alpha);
    }
}

TEST_P (OverlayLeaves, SymbolButtonGlyphOverWhiteDropsWhilePressed)
{
    juce::TextButton button (glyph (0xf0c5));
    button.setSize (30, 30);

    // Keeps the baseline for both states so that they can be compared after the loop: index 0 is
    // released, index 1 pressed.
    std::vector<float> glyphY;

    for (const auto down : { false, true })
    {
        RecordingCanvas canvas (30, 30);
        symbol.drawButtonText (canvas.g, button, false, down);
        ASSERT_EQ (canvas.context.glyphs.size(), 2u);
        EXPECT_EQ (canvas.context.glyphs[0].colour.getARGB(), 0xffffffffu);
        // Checked in both states. Together with the last check it shows that the white copy moves
        // down with the glyph when pressed.
        EXPECT_EQ (offsetBetween (canvas.context.glyphs[1], canvas.context.glyphs[0]).y, 1);
        EXPECT_FLOAT_EQ (canvas.context.glyphs[1].font.getHeight(), 11.0f * s());
        glyphY.push_back (canvas.context.glyphs[1].origin.y);
    }

    // The drop is 1 px at each scale; it is not multiplied by s().
    EXPECT_FLOAT_EQ (glyphY[1] - glyphY[0], 1.0f);
}

TEST_P (OverlayLeaves, CheckboxTickTwiceWithAGreyCopyBelowRight)
{
    juce::ToggleButton toggle ("Show hints");
    RecordingCanvas canvas (60, 60);
    const auto size = 15.0f * s();
    // The four flags are ticked, enabled, highlighted and down. The box is handed in at y = 12,
    // and the body is expected at 15.
    checkbox.drawTickBox (canvas.g, toggle, 10.0f, 12.0f, size, size, true, true, true, false);

    // The body of an overlay button, 3 px lower than the box, then the two ticks.
    const auto& fills = canvas.context.fills;
    ASSERT_EQ (fills.size(), 4u);
    EXPECT_FLOAT_EQ (fills[0].getBounds().getY(), 15.0f);
    // Index 3 is the last of the body's four fills and must be a gradient, since its first colour
    // is read through the gradient pointer.
    EXPECT_EQ (fills[3].fill.gradient->getColour (0).getARGB(), 0xfff9f9f9u);

    const auto& glyphs = canvas.context.glyphs;
    ASSERT_EQ (glyphs.size(), 2u);
    // The faint copy comes first and lies 1 px right of and below the black tick, so the tick
    // covers it where they overlap.
    EXPECT_EQ (glyphs[0].colour.getARGB(), 0x22000000u);
    EXPECT_EQ (glyphs[1].colour.getARGB(), 0xff000000u);
    EXPECT_EQ (offsetBetween (glyphs[1], glyphs[0]), juce::Point<int> (1, 1));
    // Compares glyph numbers, because the canvas records what the font draws and not the character
    // that was asked for.
    EXPECT_EQ (glyphs[1].glyph, RecordingGraphicsContext::glyphsOf (glyphs[1].font, glyph (0xf00c))[0]);
    EXPECT_FLOAT_EQ (glyphs[1].font.getHeight(), 13.0f * s());

    // The tick is centred on the box grown by 10 s each side, 1 px left of and 2 px above it.
    juce::GlyphArrangement reference;
    reference.addLineOfText (juce::Font (getIconTypeface()).withHeight (13.0f * s()), glyph (0xf00c), 0.0f, 0.0f);
    // At scale 1 this is (1, 3, 35, 35); at 1.5 it is (-4, -2, 52.5, 52.5). The growth scales,
    // while the 1 and 2 px shifts do not.
    const auto box = juce::Rectangle<float> (10.0f - 10.0f * s() + 1.0f, 15.0f - 10.0f * s() - 2.0f, size + 20.0f * s(), size + 20.0f * s());
    reference.justifyGlyphs (0, 1, box.getX(), box.getY(), box.getWidth(), box.getHeight(), juce::Justification::centred);
    EXPECT_NEAR (glyphs[1].origin.x, reference.getGlyph (0).getLeft(), 0.01f);
    EXPECT_NEAR (glyphs[1].origin.y, reference.getGlyph (0).getBaselineY(), 0.01f);

    // Through the overlay's toggle the body sits at (0, 5) beside the text.
    toggle.setSize (200, 24);
    RecordingCanvas toggleCanvas (200, 24);
    // The toggle is off here, and the body is still painted as the first fill.
    checkbox.drawToggleButton (toggleCanvas.g, toggle, false, false);
    EXPECT_EQ (toggleCanvas.context.fills[0].getBounds().getPosition(), juce::Point<float> (0.0f, 5.0f));
}

TEST_P (OverlayLeaves, TextFieldsHaveNoVisibleOutline)
{
    juce::TextEditor editor;
    editor.setSize (100, 24);

    for (auto* look : std::initializer_list<LookAndFeelOverlay*> { &textEditor, &bubble })
    {
        RecordingCanvas canvas (100, 24);
        look->fillTextEditorBackground (canvas.g, 100, 24, editor);
        ASSERT_EQ (canvas.context.fills.size(), 1u);
        // Both are fixed colours: neither is the 0xffe3e3e3 that the two looks register as the
        // text editor's background.
        EXPECT_EQ (canvas.context.fills[0].getColour().getARGB(), look == &textEditor ? 0xffeeeeeeu : 0xffffffffu);

        RecordingCanvas outline (100, 24);
        look->drawTextEditorOutline (outline.g, 100, 24, editor);

        // The outline may be painted with transparent fills or not at all; the loop accepts both.
        for (const auto& fill : outline.context.fills)
            EXPECT_TRUE (fill.getColour().isTransparent());

        // Looks at the canvas's image as well, at a corner that any visible frame along the edge
        // would touch.
        EXPECT_TRUE (outline.image.getPixelAt (0, 0).isTransparent());
    }
}

// The text field look fills the label's background and uses the label's text colour. The bubble
// look does neither: it leaves the background out and writes in black even though the label asks
// for another colour.
TEST_P (OverlayLeaves, LabelsFramedInBlack)
{
    struct Case
    {
        const char* what;
        LookAndFeelOverlay* look;
        juce::uint32 text;
        bool background;
    };

    const Case cases[] = {
        { "text field label", &textEditor, 0xff204080, true },
        { "bubble label", &bubble, 0xff000000, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Label label ({}, "Hint");
        label.setSize (120, 40);
        label.setColour (juce::Label::textColourId, juce::Colour (0xff204080));
        label.setColour (juce::Label::backgroundColourId, juce::Colour (0xffcccccc));

        RecordingCanvas canvas (120, 40);
        c.look->drawLabel (canvas.g, label);

        const auto runs = findTextRuns (canvas.context, "Hint");
        // A single run: these labels have no white copy or shadow.
        ASSERT_EQ (runs.size(), 1u);
        EXPECT_EQ (runs[0][0].colour.getARGB(), c.text);
        EXPECT_FLOAT_EQ (runs[0][0].font.getHeight(), 15.0f * s());

        const auto& fills = canvas.context.fills;
        // The frame is four black fills, one for each side; a background adds a fifth in front of
        // them.
        ASSERT_EQ (fills.size(), c.background ? 5u : 4u);
        EXPECT_EQ (fills[0].getColour().getARGB(), c.background ? 0xffccccccu : 0xff000000u);

        // Counts back from the end, so a background at index 0 is skipped. The size check above
        // keeps the unsigned subtraction from wrapping round.
        for (auto i = fills.size() - 4; i < fills.size(); ++i)
            EXPECT_EQ (fills[i].getColour().getARGB(), 0xff000000u);
    }
}
