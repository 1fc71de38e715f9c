/*
 * Pins down how the overlay look paints and measures buttons, toggles, title bars, menus,
 * tooltips, combo boxes, labels and slider text boxes. A drawing test calls one method of the look
 * on a recording canvas, then reads back the fills and glyph runs in painting order, so an index
 * into the fills stands for a layer. Measuring tests call the look's size and position methods
 * directly. The fixture sets the look's scale from the test parameter before the body runs, and
 * the expected numbers are worked out from that same scale. The colour list is checked once,
 * outside the scaled suite.
 */
#include <gtest/gtest.h>

#include "common/TextRuns.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/looks/overlay/LookAndFeelOverlay.h"

namespace
{
using Fill = RecordingGraphicsContext::Fill;

/** Every case of the look runs at the three UI scales. */
class OverlayLook : public ::testing::TestWithParam<float>
{
protected:
    // GoogleTest builds a new fixture for each test and parameter, so a scale or colour set on the
    // look in one test cannot reach the next.
    OverlayLook() { look.scale = GetParam(); }

    float s() const { return GetParam(); }

    // Components in a test body that point to this look are locals and die before the fixture
    // does. JUCE asserts when a look is deleted while components still refer to it.
    LookAndFeelOverlay look;
};

// Reads colour stop 0. The fill must be a gradient: for a plain colour JUCE leaves the gradient
// pointer null, so callers check the kind first or rely on a known layer.
juce::uint32 gradientTopArgb (const Fill& fill) { return fill.fill.gradient->getColour (0).getARGB(); }
juce::uint32 gradientBottom (const Fill& fill) { return fill.fill.gradient->getColour (1).getARGB(); }
} // namespace

// All three scales are exact in binary floating point, which is why the tests can compare them
// with == and != to pick their expected values.
INSTANTIATE_TEST_SUITE_P (Scales, OverlayLook, ::testing::Values (1.0f, 1.25f, 1.5f));

TEST (LookAndFeelOverlayColours, NinetyEightPairsOverJuceDefaults)
{
    const auto& pairs = LookAndFeelOverlay::getOverlayColours();
    // Stops the test on a wrong size, because entries 76 and 77 are read by index further down.
    ASSERT_EQ (pairs.size(), 98u);

    LookAndFeelOverlay look;

    // The loop compares the look with its own list, so it shows that every pair reached the look,
    // not that the list holds the right colours. The hex id names the failing entry.
    for (const auto& [id, argb] : pairs)
        EXPECT_EQ (look.findColour (id).getARGB(), argb) << juce::String::toHexString (id);

    // These two literals do not come from the list, so they notice a changed entry that the loop
    // above would simply follow.
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff383838u);
    EXPECT_EQ (look.findColour (juce::AlertWindow::outlineColourId).getARGB(), 0xffffffffu);

    // The editing colour of labels stands between the file list and the lasso entries.
    EXPECT_EQ (pairs[76].first, juce::Label::textWhenEditingColourId);
    EXPECT_EQ (pairs[77].first, 0x1000440);

    // An id the list leaves out keeps JUCE's V4 default.
    juce::LookAndFeel_V4 v4;
    // The expected colour is read from a fresh V4 look rather than written as a number, so it
    // follows the JUCE that is linked in.
    EXPECT_EQ (look.findColour (juce::ComboBox::focusedOutlineColourId), v4.findColour (juce::ComboBox::focusedOutlineColourId));
}

// The last two fills are the white rim and the gradient body; whatever comes before them is
// shadow. That makes two shadows for a released button and one for a pressed one.
TEST_P (OverlayLook, ButtonBodyShadowsGradientsAndFading)
{
    struct Case
    {
        const char* what;
        bool highlighted, down, enabled;
        size_t fills; // shadows, white rim, gradient
        // The gradient's two end colours including their alpha, so fading shows up here as well as
        // in the rim's alpha.
        juce::uint32 top, bottom;
        juce::uint8 alpha;
    };

    // The disabled row keeps the RGB values of the row at rest and only lowers the alpha from 0xff
    // to 0x80.
    const Case cases[] = {
        { "at rest", false, false, true, 4, 0xffeaeaea, 0xffdddddd, 0xff },
        { "hovered", true, false, true, 4, 0xfff9f9f9, 0xffebebeb, 0xff },
        { "pressed", true, true, true, 3, 0xffe7e7e7, 0xffd9d9d9, 0xff },
        { "disabled", false, false, false, 4, 0x80eaeaea, 0x80dddddd, 0x80 },
    };

    // The origin is away from zero so that shape coordinates and context coordinates differ, which
    // the gradient checks at the end of the loop depend on.
    const float x = 10.0f, y = 5.0f, w = 80.0f, h = 24.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RecordingCanvas canvas (120, 40);
        look.drawOverlayButtonShape (canvas.g, x, y, w, h, c.highlighted, c.down, c.enabled);

        const auto& fills = canvas.context.fills;
        // Must hold before the fills are indexed from the end; with fewer than two fills the
        // unsigned indices would wrap.
        ASSERT_EQ (fills.size(), c.fills);

        // Counted from the end because the number of shadows varies: rim and body are fills 2 and
        // 3 when released, 1 and 2 when pressed.
        const auto& white = fills[c.fills - 2];
        const auto& body = fills[c.fills - 1];
        // Disabling halves the shadow's alpha too: 0x33 is 51, and half of it, 25.5, is expected
        // as 0x1a, which is 26.
        EXPECT_EQ (fills[0].getColour().getARGB(), juce::Colour (0x33000000).withAlpha ((juce::uint8) (c.enabled ? 0x33 : 0x1a)).getARGB());
        EXPECT_EQ (white.getColour().getAlpha(), c.alpha);

        // Released bodies end 1 px higher than pressed ones.
        const auto hh = c.down ? h : h - 1.0f;
        // Released, hh is 23, so the rim ends at y = 27 and the body at 26. Pressed, hh is 24 and
        // they end at 28 and 27.
        EXPECT_FLOAT_EQ (white.getBounds().getBottom(), y + 1.0f + hh - 2.0f);
        EXPECT_FLOAT_EQ (body.getBounds().getBottom(), y + 2.0f + hh - 4.0f);

        // The gradient's ends lie in the context's coordinates, not the shape's.
        ASSERT_TRUE (body.fill.isGradient());
        EXPECT_EQ (gradientTopArgb (body), c.top);
        EXPECT_EQ (gradientBottom (body), c.bottom);
        EXPECT_EQ (body.fill.gradient->point1, juce::Point<float> (0.0f, 2.0f));
        // Uses h and not hh, so the gradient ends at y = 20 in every case even though the body's
        // bottom edge moves with the press.
        EXPECT_EQ (body.fill.gradient->point2, juce::Point<float> (0.0f, h - 4.0f));
    }
}

// The label is painted twice, first in white and then in the text colour, with the white copy 1 px
// lower. Run 0 is therefore the copy and run 1 the text.
TEST_P (OverlayLook, ButtonTextSitsOnAWhiteCopyAndDropsWhilePressed)
{
    struct Case
    {
        bool down, enabled;
        int textTop; // the text box's top: min(4, 0.3 H) + down - 2
        juce::uint8 alpha;
    };

    // With H = 30, 0.3 H is 9 and min (4, 9) is 4, so the text box starts at 4 - 2 = 2 when
    // released and at 3 when pressed.
    const Case cases[] = { { false, true, 2, 0xff }, { true, true, 3, 0xff }, { false, false, 2, 0x80 } };

    for (const auto& c : cases)
    {
        juce::TextButton button ("Save");
        // A colour the button does not set itself is looked up in its look, so findColour on the
        // button must lead to the look under test and not to JUCE's default.
        button.setLookAndFeel (&look);
        button.setSize (120, 30);
        button.setEnabled (c.enabled);

        RecordingCanvas canvas (120, 30);
        look.drawButtonText (canvas.g, button, false, c.down);

        const auto runs = findTextRuns (canvas.context, "Save");
        ASSERT_EQ (runs.size(), 2u);
        EXPECT_EQ (runs[0][0].colour.getARGB(), 0xffffffffu);
        EXPECT_EQ (runs[1][0].colour.getARGB(), juce::Colour (0xff111111).withAlpha (c.alpha).getARGB());
        EXPECT_EQ (offsetBetween (runs[1][0], runs[0][0]).y, 1);
        EXPECT_FLOAT_EQ (runs[1][0].font.getHeight(), 14.0f * s());

        // Centred in (1, top, W - 2, H - 8): the text box moves with the press.
        RecordingCanvas expected (120, 30);
        expected.g.setFont (FontRegistry::getRegularFont (14.0f * s()));
        expected.g.drawFittedText ("Save", 1, c.textTop, 118, 22, juce::Justification::centred, 2);
        // The reference canvas lays the same text out in the hand-computed box. Only the vertical
        // position of the first glyph is compared, as that is what the press changes.
        EXPECT_FLOAT_EQ (runs[1][0].origin.y, expected.context.glyphs.front().origin.y);
    }
}

// The highlighted flag passed here is false throughout, yet an unpressed mark is expected with
// 0xfff9f9f9 on top, the colour the button test lists for a hovered button.
TEST_P (OverlayLook, ToggleMarkShowsTheHoverGradientUnlessPressed)
{
    for (const auto down : { false, true })
    {
        for (const auto ticked : { false, true })
        {
            juce::ToggleButton toggle ("Dither");
            toggle.setSize (200, 24);
            toggle.setToggleState (ticked, juce::dontSendNotification);

            RecordingCanvas canvas (200, 24);
            look.drawToggleButton (canvas.g, toggle, false, down);

            const auto& fills = canvas.context.fills;
            // The count does not drop when the mark is pressed, unlike the button body, so index 3
            // is the gradient in all four combinations. A tick adds two fills after it.
            ASSERT_EQ (fills.size(), ticked ? 6u : 4u);
            ASSERT_TRUE (fills[3].fill.isGradient());
            EXPECT_EQ (gradientTopArgb (fills[3]), down ? 0xffe7e7e7u : 0xfff9f9f9u);

            // The mark is a circle of 15 x s grown by 2 x s, at (0, 2) moved down by s.
            const auto box = 15.0f * s() + 2.0f * s();
            // At scale 1 the box is 17 px, so this fill lies at (2, 5) and is 13 px wide: 2 px
            // inside the box on each side.
            EXPECT_NEAR (fills[2].getBounds().getX(), 2.0f, 0.01f);
            EXPECT_NEAR (fills[2].getBounds().getY(), 2.0f + s() + 2.0f, 0.01f);
            EXPECT_NEAR (fills[2].getBounds().getWidth(), box - 4.0f, 0.01f);

            if (ticked)
            {
                // The tick keeps 6 x s clear on both sides. At scale 1 it is 17 - 12 = 5 px wide,
                // at 1.5 it is 25.5 - 18 = 7.5 px.
                const auto d = 6.0f * s();
                EXPECT_EQ (fills[5].getColour().getARGB(), 0xff000000u);
                EXPECT_NEAR (fills[5].getBounds().getX(), d, 0.01f);
                EXPECT_NEAR (fills[5].getBounds().getWidth(), box - 2.0f * d, 0.01f);
            }

            // The text: a white copy above it, after the mark and a gap.
            const auto runs = findTextRuns (canvas.context, "Dither");
            ASSERT_EQ (runs.size(), 2u);
            // The arguments are the other way round than in the button test, since here the white
            // copy lies above the text and not below it.
            EXPECT_EQ (offsetBetween (runs[0][0], runs[1][0]).y, 1);
            // Each part is truncated on its own, so at 1.25 the sum is 18 + 4 + 5 = 27, where
            // truncating the total would give 28.
            EXPECT_GE (runs[1][0].origin.x, (float) ((int) (15.0f * s()) + (int) (3.5f * s()) + (int) (4.5f * s())));
        }
    }

    // A disabled toggle fades its mark and text to half.
    juce::ToggleButton disabled ("Dither");
    disabled.setSize (200, 24);
    disabled.setEnabled (false);
    RecordingCanvas canvas (200, 24);
    look.drawToggleButton (canvas.g, disabled, false, false);

    // An upper bound and not an equality, because a layer that is translucent when enabled ends up
    // fainter than half. For gradients the top stop stands for the fill.
    for (const auto& fill : canvas.context.fills)
        EXPECT_LE (fill.fill.isGradient() ? fill.fill.gradient->getColour (0).getAlpha() : fill.getColour().getAlpha(), 0x80);

    EXPECT_EQ (findTextRuns (canvas.context, "Dither")[1][0].colour.getAlpha(), 0x80);
}

TEST_P (OverlayLook, DialogCloseButtonSizeAndPlace)
{
    struct Case
    {
        float scale;
        // The distance runs to the button's left edge, so the gap at the right is the distance
        // less the width: 36 - 27 = 9 px at scale 1.
        int right, top, width, height; // right = distance of x from the title bar's right end
    };

    // Title bars of int(30.5 x s): 30, 38 and 45 px.
    const Case cases[] = { { 1.0f, 36, 10, 27, 11 }, { 1.25f, 46, 13, 34, 14 }, { 1.5f, 55, 16, 40, 17 } };

    for (const auto& c : cases)
    {
        // Each run of the test uses the one row of its own scale. A scale added to the suite needs
        // a row here, or no placement is checked for it.
        if (c.scale != s())
            continue;

        // The look hands back a raw pointer that the caller owns.
        std::unique_ptr<juce::Button> close (look.createDocumentWindowButton (juce::DocumentWindow::closeButton));
        ASSERT_NE (close, nullptr);
        EXPECT_EQ (close->getName(), "close");
        EXPECT_NE (dynamic_cast<juce::ShapeButton*> (close.get()), nullptr);

        // The last argument keeps the window off the desktop, so no native window is opened for
        // the test.
        juce::DocumentWindow window ("Presets", juce::Colours::grey, juce::DocumentWindow::closeButton, false);
        const auto barHeight = (int) (30.5f * s());
        look.positionDocumentWindowButtons (window, 4, 2, 300, barHeight, nullptr, nullptr, close.get(), false);
        // At scale 1 this is x = 304 - 36 = 268 and y = 2 + 10 = 12. The bar's own offset of (4,
        // 2) must be carried into the result.
        EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (4 + 300 - c.right, 2 + c.top, c.width, c.height));
    }

    // The look makes no button for these two types, which matches the null pointers passed to the
    // positioning call above.
    for (const auto type : { juce::DocumentWindow::minimiseButton, juce::DocumentWindow::maximiseButton })
        EXPECT_EQ (look.createDocumentWindowButton (type), nullptr);
}

TEST_P (OverlayLook, TitleBarTitleIsBoldAndLeftAlignedOverWhite)
{
    juce::DocumentWindow window ("Presets", juce::Colours::grey, juce::DocumentWindow::closeButton, false);
    const auto height = (int) (30.5f * s());

    RecordingCanvas canvas (400, height);
    // The title space starts at x = 6 and is 300 px wide. The final false is JUCE's flag for
    // drawing the title on the left, yet the test expects it there all the same.
    look.drawDocumentWindowTitleBar (window, canvas.g, 400, height, 6, 300, nullptr, false);

    const auto runs = findTextRuns (canvas.context, "Presets");
    ASSERT_EQ (runs.size(), 2u);
    EXPECT_EQ (runs[0][0].colour.getARGB(), 0xffffffffu);
    EXPECT_EQ (runs[1][0].colour.getARGB(), 0xff111111u);
    EXPECT_EQ (offsetBetween (runs[1][0], runs[0][0]).y, 1);
    EXPECT_FLOAT_EQ (runs[1][0].font.getHeight(), 16.0f * s());
    // Compares typeface objects, so a font that merely carries a bold style flag would not pass.
    EXPECT_EQ (runs[1][0].font.getTypefacePtr(), FontRegistry::getBoldTypeface());
    // The left inset is truncated: 10, 13 and 15 px at the three scales, giving 16, 19 and 21 with
    // the title space's start.
    EXPECT_NEAR (runs[1][0].origin.x, (float) (6 + (int) (10.5f * s())), 1.0f);
}

TEST_P (OverlayLook, PopupMenuItemAndSeparatorSizes)
{
    int width = 0, height = 0;

    look.getIdealPopupMenuItemSize ({}, true, 0, width, height);
    // The separator's width follows the scale, with 50 x 1.25 = 62.5 rounded up to 63, while its
    // height of 10 does not.
    EXPECT_EQ (width, s() == 1.0f ? 50 : s() == 1.25f ? 63
                                                      : 75);
    EXPECT_EQ (height, 10);

    look.getIdealPopupMenuItemSize ({}, true, 24, width, height);
    // With a standard height given, 10 is no longer used; 12 is half of the 24 passed in.
    EXPECT_EQ (height, 12);

    // nearest(1.3 x 14 s): 18, 23 and 27 px; a standard height is taken as it is.
    const auto font = look.getPopupMenuFont();
    look.getIdealPopupMenuItemSize ("Revert", false, 0, width, height);
    // 1.3 x 14 = 18.2, 1.3 x 17.5 = 22.75 and 1.3 x 21 = 27.3, each rounded to the nearest pixel.
    EXPECT_EQ (height, s() == 1.0f ? 18 : s() == 1.25f ? 23
                                                       : 27);
    // The item leaves one item height free on either side of the text, so the expected width needs
    // the height that the call has just written.
    EXPECT_EQ (width, (int) std::ceil (font.getStringWidthFloat ("Revert")) + 2 * height);

    // 12 px is less than the font's height even at scale 1, and the item is not raised to fit its
    // text.
    look.getIdealPopupMenuItemSize ("Revert", false, 12, width, height);
    EXPECT_EQ (height, 12);
}

TEST_P (OverlayLook, TooltipBoundsAlwaysAtTheOrigin)
{
    // Long enough to need more than one line at the width limit, which the last check of this test
    // relies on.
    const juce::String tip ("Saves the current settings as a new preset in the first free user slot.");
    // The mouse is at (700, 500), so a position taken from it would clearly differ from the origin
    // expected below.
    const auto bounds = look.getTooltipBounds (tip, { 700, 500 }, { 0, 0, 800, 600 });
    const auto layout = look.layoutTooltip (tip, juce::Colours::black);

    EXPECT_EQ (bounds.getPosition(), juce::Point<int>());
    EXPECT_EQ (bounds.getWidth(), (int) layout.getWidth());
    EXPECT_EQ (bounds.getHeight(), (int) layout.getHeight());
    // The limit is a truncated one: 300, 375 and 450 px at the three scales.
    EXPECT_LE (layout.getWidth(), (float) (int) (300.5f * s()));
    EXPECT_GT (layout.getNumLines(), 1);
}

TEST_P (OverlayLook, ComboBoxLabelInsetAndBodyFromTheButtonArea)
{
    juce::ComboBox box;
    // Setting a look makes JUCE build the box's label through it, and sizing the box lets the look
    // position that label, so both happen before the label is read.
    box.setLookAndFeel (&look);
    box.setBounds (0, 0, 100, 20);
    box.addItem ("Slot 1", 1);

    // Gives 2, 3 and 3 px: 3.125 and 3.75 both truncate to 3.
    const auto inset = (int) (2.5f * s());
    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (1, 1, 100 - inset, 20 - inset));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 15.0f);

    // JUCE hands over the label's right edge as the button area's left: the body starts
    // there with the box's full size and shows only its leftmost columns.
    RecordingCanvas canvas (100, 20);
    box.paint (canvas.g);
    ASSERT_FALSE (canvas.context.fills.empty());
    // The label's right edge is 1 + 100 - inset, so the body starts at x = 99, 98 and 98, and only
    // one or two of its columns fall on the canvas.
    EXPECT_FLOAT_EQ (canvas.context.fills[0].getBounds().getX(), (float) (101 - inset));
    EXPECT_FLOAT_EQ (canvas.context.fills[0].getBounds().getWidth(), 100.0f);

    box.setLookAndFeel (nullptr);
}

TEST_P (OverlayLook, LabelFrameAndDisabledText)
{
    for (const auto enabled : { true, false })
    {
        juce::Label label ({}, "Name");
        label.setSize (120, 22);
        label.setEnabled (enabled);
        // The label was not given the look under test. A colour set on the component itself wins
        // in findColour, so the expected text colour does not depend on which look is asked.
        label.setColour (juce::Label::textColourId, juce::Colour (0xff204080));

        RecordingCanvas canvas (120, 22);
        look.drawLabel (canvas.g, label);

        const auto runs = findTextRuns (canvas.context, "Name");
        ASSERT_EQ (runs.size(), 1u);
        EXPECT_EQ (runs[0][0].colour.getARGB(), juce::Colour (0xff204080).withAlpha ((juce::uint8) (enabled ? 0xff : 0x80)).getARGB());

        // A 1-px black frame: four edges drawn after the text.
        const auto& fills = canvas.context.fills;
        // Also keeps size() - 4 below from wrapping round, since the size is unsigned.
        ASSERT_GE (fills.size(), 4u);

        for (auto i = fills.size() - 4; i < fills.size(); ++i)
            EXPECT_EQ (fills[i].getColour().getARGB(), 0xff000000u);

        // Reads the painted image and not the record: the left edge at half height must end up
        // opaque black.
        EXPECT_EQ (canvas.image.getPixelAt (0, 10).getARGB(), 0xff000000u);
    }
}

TEST_P (OverlayLook, SliderTextBoxKeepsItsFixedSizeAndFont)
{
    for (const auto style : { juce::Slider::LinearBar, juce::Slider::LinearBarVertical, juce::Slider::LinearHorizontal })
    {
        juce::Slider slider (style, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&look);
        // The label is created for the caller, who owns it. The slider itself has no text box, so
        // this is not one it already holds.
        std::unique_ptr<juce::Label> box (look.createSliderTextBox (slider));

        // The size and the 14 px font are the same at all three scales, unlike most measures of
        // this look.
        EXPECT_EQ (box->getWidth(), 50);
        EXPECT_EQ (box->getHeight(), 20);
        EXPECT_FLOAT_EQ (box->getFont().getHeight(), 14.0f);

        // Only the horizontal bar counts; LinearBarVertical is expected to get the same opaque
        // white box as an ordinary slider.
        const auto isBar = style == juce::Slider::LinearBar;
        EXPECT_EQ (box->findColour (juce::Label::backgroundColourId).getARGB(), isBar ? 0x00000000u : 0xffffffffu);
        EXPECT_EQ (box->findColour (juce::TextEditor::backgroundColourId), juce::Colours::white.withAlpha (isBar ? 0.7f : 1.0f));
    }
}

TEST_P (OverlayLook, OlderMenuItemPainter)
{
    RecordingCanvas separator (200, 20);
    look.drawMenuItem (separator.g, 200, 20, true, true, false, false, false, {}, {}, nullptr, nullptr);
    ASSERT_EQ (separator.context.fills.size(), 2u);
    EXPECT_EQ (separator.context.fills[0].getColour().getARGB(), 0x55000000u);
    EXPECT_EQ (separator.context.fills[1].getColour().getARGB(), 0x22ffffffu);
    // The dark line starts at half the item's height, 20 / 2.
    EXPECT_FLOAT_EQ (separator.context.fills[0].getBounds().getY(), 10.0f);

    RecordingCanvas item (200, 20);
    look.drawMenuItem (item.g, 200, 20, false, false, false, true, false, "Copy", {}, nullptr, nullptr);

    // An inactive item: the tick and the text at 30 % of the menu's white.
    ASSERT_EQ (item.context.fills.size(), 1u);
    EXPECT_EQ (item.context.fills[0].kind, Fill::path);
    // 20 * 5 / 4 - 2 is 23, so the tick must stay in the column at the left, in front of the text.
    EXPECT_LE (item.context.fills[0].getBounds().getRight(), (float) (20 * 5 / 4 - 2));
    const auto runs = findTextRuns (item.context, "Copy");
    ASSERT_EQ (runs.size(), 1u);
    // 0.3 x 255 is 76.5, so the tolerance of 1 accepts both 76 and 77.
    EXPECT_NEAR (runs[0][0].colour.getAlpha(), 0.3f * 255.0f, 1.0f);
}
