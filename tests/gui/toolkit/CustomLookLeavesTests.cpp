/*
 * Draws buttons, sliders, labels and combo boxes through the custom looks and checks what reaches
 * the canvas. A test sets the look's scale, attaches the look to a component, calls the drawing
 * method directly and compares the recorded fills and text runs with expected geometry, colours
 * and fonts. Recordings keep the drawing order, so where there is a shadow it comes before the
 * icon or text it belongs to. The expected numbers follow the same truncation to whole pixels as
 * the looks, which is why the suite also runs at fractional scales.
 */
#include <gtest/gtest.h>

#include "PathAngles.h"
#include "common/TextRuns.h"
#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/fonts/IconFont.h"
#include "gui/toolkit/looks/LookDrawing.h"
#include "gui/toolkit/looks/custom/LookAndFeelCustomSymbol.h"
#include "gui/toolkit/looks/custom/LookAndFeelDiscIconButton.h"
#include "gui/toolkit/looks/custom/LookAndFeelGRSlider.h"
#include "gui/toolkit/looks/custom/LookAndFeelHugeLabel.h"
#include "gui/toolkit/looks/custom/LookAndFeelInvertedSlider.h"
#include "gui/toolkit/looks/custom/LookAndFeelLargeLabel.h"
#include "gui/toolkit/looks/custom/LookAndFeelList.h"
#include "gui/toolkit/looks/custom/LookAndFeelMicroscopeIconButton.h"
#include "gui/toolkit/looks/custom/LookAndFeelSmallLabel.h"

namespace
{
using Fill = RecordingGraphicsContext::Fill;

class CustomLeaves : public ::testing::TestWithParam<float>
{
protected:
    float s() const { return GetParam(); }
    // Truncates after scaling, so the fraction in the nominal size decides the pixel: t (9.5f) is
    // 9 at scale 1, 11 at 1.25 (from 11.875) and 14 at 1.5 (from 14.25). Scaling an already
    // truncated 9 would give 13 at 1.5.
    int t (float nominal) const { return (int) (nominal * s()); }

    // Changes the look in place and hands back the same object with its own type, so a case table
    // can set the scale and bind its reference in one expression.
    template <typename Look>
    Look& scaled (Look& look) const
    {
        look.scale = s();
        return look;
    }
};

/** An icon that fills its whole area, so the recorded fills show where and in which colour. */
class IconAreas : public LookAndFeelIconButton
{
public:
    // Fills even an empty area, so the test sees the rectangle the base look worked out rather
    // than the outline of some icon.
    void drawIcon (juce::Graphics& g, juce::Rectangle<int> area) override { g.fillRect (area); }
};

// Keeps the drawing order, which the tests rely on when they take index 0 as the shadow and index
// 1 as the icon.
std::vector<Fill> rectangleFills (const RecordingGraphicsContext& context)
{
    std::vector<Fill> result;
    std::copy_if (context.fills.begin(), context.fills.end(), std::back_inserter (result), [] (const Fill& f)
                  { return f.kind == Fill::rectangle; });
    return result;
}

// Asks isColour() first, so getColour() is only called on fills that hold a plain colour and not a
// gradient or image.
std::vector<Fill> fillsOfColour (const RecordingGraphicsContext& context, juce::Colour colour)
{
    std::vector<Fill> result;

    for (const auto& fill : context.fills)
        if (fill.fill.isColour() && fill.getColour() == colour)
            result.push_back (fill);

    return result;
}
} // namespace

// 1.25 and 1.5 are where truncation and rounding part ways: t (1.5f) is 1 at 1.25 (from 1.875) and
// 2 at 1.5 (from 2.25).
INSTANTIATE_TEST_SUITE_P (Scales, CustomLeaves, ::testing::Values (1.0f, 1.25f, 1.5f));

TEST_P (CustomLeaves, InvertedAndGainReductionKnobsStartTheirArcsAtTheRightEndAndTheTop)
{
    struct Case
    {
        const char* what;
        bool gainReduction;
        double value;
        bool hasArc;
        float from, to; // degrees clockwise from 12 o'clock
    };

    // The track runs from -140 to 140 degrees, so a value v sits at -140 + 280 * v: 0.75 gives 70.
    // The inverted knob fills from there to the right end, the gain reduction knob between there
    // and the top, where 0.5 sits. A value at the arc's own starting point leaves nothing to draw.
    const Case cases[] = {
        { "inverted at 1", false, 1.0, false, 0, 0 },
        { "inverted at 0: the whole track", false, 0.0, true, -140, 140 },
        { "inverted at 0.75", false, 0.75, true, 70, 140 },
        { "gain reduction at 0.5", true, 0.5, false, 0, 0 },
        { "gain reduction at 0.25", true, 0.25, true, -70, 0 },
        { "gain reduction at 0.75", true, 0.75, true, 0, 70 },
    };

    LookAndFeelInvertedSlider inverted;
    LookAndFeelGRSlider gainReduction;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The cast gives both branches of the conditional one type, since the two looks are
        // different classes and it could not otherwise yield a reference to their common base.
        juce::LookAndFeel& look = c.gainReduction ? (juce::LookAndFeel&) scaled (gainReduction) : scaled (inverted);
        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&look);
        slider.setRange (0.0, 1.0);
        slider.setValue (c.value, juce::dontSendNotification);
        slider.setSize (200, 200);

        RecordingCanvas canvas (200, 200);
        // The start and end angles passed here are 0 and 1 radians, yet the expected arcs span up
        // to 280 degrees: these looks use their own track and not the angles they are given.
        look.drawRotarySlider (canvas.g, 0, 0, 200, 200, (float) c.value, 0.0f, 1.0f, slider);

        const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
        // The arc is picked out of all recorded fills by its colour alone, so a change to these
        // brightness or saturation factors makes hasArc fail before any angle is compared.
        const auto arcs = fillsOfColour (canvas.context, fill.withBrightness (0.38f).withMultipliedSaturation (0.48f));

        ASSERT_EQ (arcs.size(), c.hasArc ? 1u : 0u);

        if (c.hasArc)
        {
            // The centre (100, 100) follows from the 200 x 200 area; angles measured from another
            // point would be skewed.
            const auto extent = PathAngles::extent (arcs.front().shape, { 100.0f, 100.0f });
            EXPECT_NEAR (PathAngles::degrees (extent.from), c.from, 0.5f);
            EXPECT_NEAR (PathAngles::degrees (extent.to), c.to, 0.5f);
        }

        // A component does not own its look, so the link is cleared while both objects are still
        // alive.
        slider.setLookAndFeel (nullptr);
    }
}

TEST_P (CustomLeaves, IconButtonPlacesItsIconSquareAndTextByTheScale)
{
    IconAreas look;
    scaled (look);
    juce::TextButton button ("Inspect");
    button.setLookAndFeel (&look);
    button.setSize (160, 40);

    for (const auto down : { false, true })
    {
        SCOPED_TRACE (down ? "down" : "up");
        RecordingCanvas canvas (200, 60);
        look.drawButtonText (canvas.g, button, false, down);
        const auto icons = rectangleFills (canvas.context);

        // A pressed button moves its icon down by this much and leaves the x position alone.
        const auto y0 = down ? t (1.5f) : 0;
        // The button stays 40 px high at every scale while the margins grow, so the icon shrinks:
        // at 1.25, e = 11 and k = 18 give 8 x 10 px, and at 1.5, e = 14 and k = 12 leave a width
        // of 12 - 12 = 0. The test compares areas, so an empty one still counts.
        const auto e = t (9.5f), k = 40 - 2 * e;
        const juce::Rectangle<int> icon (e, y0 + e, k - t (8.5f), k - t (6.5f));

        if (down)
        {
            // A pressed button draws no shadow, and its icon in the on colour.
            ASSERT_EQ (icons.size(), 1u);
            EXPECT_EQ (icons[0].getBounds(), icon.toFloat());
            EXPECT_EQ (icons[0].getColour(), button.findColour (juce::TextButton::textColourOnId));
            continue;
        }

        ASSERT_EQ (icons.size(), 2u);
        // The shadow is not just a shifted copy of the icon: it starts one pixel further right and
        // down, and is taller, because t (4.5f) is taken off its height where the icon loses t
        // (6.5f).
        EXPECT_EQ (icons[0].getBounds(), juce::Rectangle<int> (e + 1, e + 1, k - t (8.5f), k - t (4.5f)).toFloat());
        EXPECT_EQ (icons[1].getBounds(), icon.toFloat());
        EXPECT_EQ (icons[0].getColour(), juce::Colour (0x26000000));
        EXPECT_EQ (icons[1].getColour(), button.findColour (juce::TextButton::textColourOffId).withAlpha ((juce::uint8) 0xe6));

        const auto runs = findTextRuns (canvas.context, "Inspect");
        ASSERT_EQ (runs.size(), 2u);
        // The text shadow is offset by one pixel at every scale, while the font height below grows
        // with it.
        EXPECT_EQ (offsetBetween (runs[1].front(), runs[0].front()), juce::Point<int> (1, 1));
        EXPECT_FLOAT_EQ (runs[1].front().font.getHeight(), 15.0f * s());
        // Typefaces are compared by address, so the look has to use the registry's own instance
        // and not an equal one loaded again.
        EXPECT_EQ (runs[1].front().font.getTypefacePtr().get(), FontRegistry::getBoldTypeface().get());
    }

    if (s() == 1.0f)
    {
        // The case worked by hand: a 40 px button at scale 1.
        RecordingCanvas canvas (200, 60);
        look.drawButtonText (canvas.g, button, false, false);
        const auto icons = rectangleFills (canvas.context);
        ASSERT_EQ (icons.size(), 2u);
        // Literals check the formula above instead of repeating it: e = 9 and k = 40 - 18 = 22, so
        // the icon is 22 - 8 = 14 wide and 22 - 6 = 16 high, and the shadow 22 - 4 = 18 high.
        EXPECT_EQ (icons[0].getBounds(), juce::Rectangle<float> (10, 10, 14, 18));
        EXPECT_EQ (icons[1].getBounds(), juce::Rectangle<float> (9, 9, 14, 16));
    }

    button.setLookAndFeel (nullptr);
}

TEST_P (CustomLeaves, IconLeavesFitTheirOutlinesAndThePlainLookDrawsNone)
{
    LookAndFeelMicroscopeIconButton microscope;
    LookAndFeelDiscIconButton disc;
    LookAndFeelIconButton plain;

    struct Case
    {
        const char* what;
        LookAndFeelIconButton& look;
        bool square; // the disc fills a square box
    };

    const Case cases[] = { { "microscope", scaled (microscope), false }, { "disc", scaled (disc), true }, { "plain", scaled (plain), false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A button that grows with the scale, as every size of the editor does.
        const auto height = (int) (40.0f * s());
        juce::TextButton button ("Inspect");
        button.setLookAndFeel (&c.look);
        button.setSize (240, height);

        RecordingCanvas canvas (260, 80);
        c.look.drawButtonText (canvas.g, button, false, false);

        std::vector<Fill> paths;
        std::copy_if (canvas.context.fills.begin(), canvas.context.fills.end(), std::back_inserter (paths), [] (const Fill& f)
                      { return f.kind == Fill::path; });

        // The row is recognised by the address of its look, which works because the table holds
        // references and not copies. The plain look still draws its text and the text shadow.
        if (&c.look == &plain)
        {
            EXPECT_TRUE (paths.empty());
            EXPECT_EQ (findTextRuns (canvas.context, "Inspect").size(), 2u);
            button.setLookAndFeel (nullptr);
            continue;
        }

        // Shadow and icon, each fitted into its area with the proportions kept, centred.
        ASSERT_EQ (paths.size(), 2u);
        // With the height growing too, the icon area keeps some room: at scale 1.5, e = 14 and k =
        // 60 - 28 = 32, which leaves 32 - 12 = 20 by 32 - 9 = 23 px for the icon.
        const auto e = t (9.5f), k = height - 2 * e;
        const juce::Rectangle<float> areas[] = { { (float) e + 1, (float) e + 1, (float) (k - t (8.5f)), (float) (k - t (4.5f)) },
                                                 { (float) e, (float) e, (float) (k - t (8.5f)), (float) (k - t (6.5f)) } };

        for (size_t i = 0; i < 2; ++i)
        {
            const auto bounds = paths[i].getBounds();
            const auto& area = areas[i];
            // At least one side must reach the edge of the area, and the next two checks keep the
            // other side inside it. Together they rule out an outline that is too small, too large
            // or stretched to both sides.
            EXPECT_TRUE (std::abs (bounds.getWidth() - area.getWidth()) < 0.01f || std::abs (bounds.getHeight() - area.getHeight()) < 0.01f);
            EXPECT_LE (bounds.getWidth(), area.getWidth() + 0.01f);
            EXPECT_LE (bounds.getHeight(), area.getHeight() + 0.01f);
            EXPECT_NEAR (bounds.getCentreX(), area.getCentreX(), 0.01f);
            EXPECT_NEAR (bounds.getCentreY(), area.getCentreY(), 0.01f);

            if (c.square)
            {
                EXPECT_NEAR (bounds.getWidth(), bounds.getHeight(), 0.01f);
            }

            // Under the non-zero rule, overlapping parts that run in the same direction stay
            // filled; even-odd filling would punch holes where they overlap.
            EXPECT_TRUE (paths[i].shape.isUsingNonZeroWinding());
        }

        EXPECT_EQ (paths[0].getColour(), juce::Colour (0x26000000));
        button.setLookAndFeel (nullptr);
    }

    // An area with no room left draws no outline (not one at its design size).
    RecordingCanvas canvas (600, 600);
    // The two calls cover both kinds of missing room: a width of exactly 0 and a negative height.
    microscope.drawIcon (canvas.g, { 2, 2, 0, 12 });
    disc.drawIcon (canvas.g, { 2, 2, 12, -1 });
    EXPECT_TRUE (canvas.context.fills.empty());
}

TEST_P (CustomLeaves, SymbolButtonsSetTheirGlyphsByHeightAndState)
{
    LookAndFeelCustomSymbol look;
    scaled (look);
    juce::TextButton button (glyph (0xf04b));
    button.setLookAndFeel (&look);

    // What the button is: it acts and shows no state, clicks toggle it, a radio group holds it,
    // or the code shows a state on it that clicks do not toggle.
    enum class Kind
    {
        action,
        toggle,
        radio,
        shown
    };

    struct Case
    {
        const char* what;
        int height;
        Kind kind;
        bool toggled, highlighted, down, enabled;
        int colourId;
        juce::uint8 alpha;
        bool shadow;
    };

    // A button that shows a state rests dim while off; a button that only acts has no off
    // state and rests dim only while it cannot be clicked.
    const auto action = Kind::action, toggle = Kind::toggle, radio = Kind::radio, shown = Kind::shown;
    // Highlighted and down reach the look as arguments, so a row can pair hover with a disabled
    // button. That pair lifts the alpha from 0x59 to 0xe6 but gets neither the on colour nor the
    // loss of the shadow that hovering brings to an enabled action button.
    const Case cases[] = {
        { "resting toggle", 30, toggle, false, false, false, true, juce::TextButton::textColourOffId, 0x59, true },
        { "hovered toggle", 30, toggle, false, true, false, true, juce::TextButton::textColourOffId, 0xe6, false },
        { "resting radio button", 30, radio, false, false, false, true, juce::TextButton::textColourOffId, 0x59, true },
        { "resting button showing off", 30, shown, false, false, false, true, juce::TextButton::textColourOffId, 0x59, true },
        { "hovered button showing off", 30, shown, false, true, false, true, juce::TextButton::textColourOffId, 0xe6, false },
        { "resting action button", 30, action, false, false, false, true, juce::TextButton::textColourOffId, 0xe6, true },
        { "hovered action button", 30, action, false, true, false, true, juce::TextButton::textColourOnId, 0xff, false },
        { "disabled action button", 30, action, false, false, false, false, juce::TextButton::textColourOffId, 0x59, true },
        { "hovered but disabled", 30, action, false, true, false, false, juce::TextButton::textColourOffId, 0xe6, true },
        { "down", 60, action, false, true, true, true, juce::TextButton::textColourOnId, 0xff, false },
        { "on", 60, toggle, true, false, false, true, juce::TextButton::textColourOnId, 0xff, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        button.setSize (80, c.height);
        // One button serves all rows, so every property is set again each time and nothing carries
        // over. A toggle is marked by its click behaviour alone: setToggleable gets false for it,
        // and it must still count as showing a state.
        button.setRadioGroupId (c.kind == radio ? 1 : 0);
        button.setClickingTogglesState (c.kind == toggle);
        button.setToggleable (c.kind == radio || c.kind == shown);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setEnabled (c.enabled);

        RecordingCanvas canvas (100, 80);
        look.drawButtonText (canvas.g, button, c.highlighted, c.down);

        const auto runs = findTextRuns (canvas.context, button.getButtonText());
        // The glyph is always the last run, whether or not a shadow comes before it.
        ASSERT_EQ (runs.size(), c.shadow ? 2u : 1u);
        const auto& text = runs.back().front();
        EXPECT_EQ (text.font.getTypefacePtr().get(), getIconTypeface().get());
        // Whichever limit is smaller wins. At 30 px the height does, with 30 / 2.4 = 12.5 at every
        // scale; at 60 px it would allow 25, so the cap holds at 17 and 21.25 for the first two
        // scales, but at 1.5 the cap is 25.5 and the height decides again.
        EXPECT_FLOAT_EQ (text.font.getHeight(), juce::jmin ((float) c.height / 2.4f, 17.0f * s()));
        EXPECT_EQ (text.colour, button.findColour (c.colourId).withAlpha (c.alpha));

        if (c.shadow)
        {
            EXPECT_EQ (runs.front().front().colour, juce::Colour (0x26000000));
            EXPECT_EQ (offsetBetween (text, runs.front().front()), juce::Point<int> (1, 1));
        }
    }

    button.setLookAndFeel (nullptr);
}

TEST_P (CustomLeaves, SymbolSwitchDrawsThreeLayersAndAContrastingGlyphShadow)
{
    LookAndFeelCustomSymbol look;
    scaled (look);
    juce::ToggleButton button (glyph (0xf011));
    button.setLookAndFeel (&look);
    button.setSize (60, 24);

    const auto on = button.findColour (juce::TextButton::buttonOnColourId);
    const auto off = button.findColour (juce::TextButton::buttonColourId);

    struct Case
    {
        const char* what;
        bool toggled, highlighted, down, enabled;
        juce::Colour body;
    };

    // The state changes the body colour before the layers are drawn. In the row "off, down" the
    // button is highlighted as well, and darker wins over brighter. The disabled alpha of 51 is
    // 0.2 * 255.
    const Case cases[] = {
        { "off", false, false, false, true, off },
        { "on", true, false, false, true, on },
        { "on, hovered", true, true, false, true, on.brighter (0.2f) },
        { "off, down", false, true, true, true, off.darker (0.2f) },
        { "on, disabled", true, false, false, false, on.withAlpha ((juce::uint8) 51) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setEnabled (c.enabled);

        RecordingCanvas canvas (80, 40);
        look.drawToggleButton (canvas.g, button, c.highlighted, c.down);

        std::vector<Fill> layers;
        std::copy_if (canvas.context.fills.begin(), canvas.context.fills.end(), std::back_inserter (layers), [] (const Fill& f)
                      { return f.kind == Fill::path; });
        // Only the first three path fills are examined, back to front; the look may add more after
        // them. Each layer lies one pixel further in than the one before, at every scale.
        ASSERT_GE (layers.size(), 3u);
        EXPECT_EQ (layers[0].getColour(), juce::Colour (0x4c000000));
        EXPECT_EQ (layers[0].getBounds(), juce::Rectangle<float> (0, 0, 60, 24));
        EXPECT_EQ (layers[1].getColour(), c.body.brighter (0.1f));
        EXPECT_EQ (layers[1].getBounds(), juce::Rectangle<float> (1, 1, 58, 22));
        EXPECT_EQ (layers[2].getColour(), c.body);
        EXPECT_EQ (layers[2].getBounds(), juce::Rectangle<float> (2, 2, 56, 20));

        const auto runs = findTextRuns (canvas.context, button.getButtonText());
        ASSERT_EQ (runs.size(), 2u);
        // Half of the 24 px height; unlike the symbol buttons, the switch does not use the scale
        // for its glyph.
        EXPECT_FLOAT_EQ (runs[1].front().font.getHeight(), 12.0f);

        const auto text = button.findColour (c.toggled ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
        EXPECT_EQ (runs[1].front().colour, c.enabled ? text : LookDrawing::alphaTimes (text, 0.3f));
        EXPECT_EQ (offsetBetween (runs[1].front(), runs[0].front()), juce::Point<int> (0, 1));

        // Both texts are light, so their shadows are black at 0.2, and 0.2 again when disabled.
        EXPECT_EQ (runs[0].front().colour, juce::Colour (0xff000000).withAlpha ((juce::uint8) (c.enabled ? 51 : 10)));
    }

    // A switch without an on body has no rim and a larger glyph.
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000));
    // The last row left the button toggled on, and this part depends on it: only then does the
    // transparent on colour become the body. The row also left it disabled, which has to be undone
    // first.
    button.setEnabled (true);
    RecordingCanvas canvas (80, 40);
    look.drawToggleButton (canvas.g, button, false, false);
    EXPECT_EQ (canvas.context.fills.front().getColour().getAlpha(), 0);
    EXPECT_FLOAT_EQ (findTextRuns (canvas.context, button.getButtonText()).back().front().font.getHeight(), 24.0f / 1.6f);

    button.setLookAndFeel (nullptr);
}

TEST_P (CustomLeaves, LabelLooksSetTheirFontsAndShadows)
{
    LookAndFeelSmallLabel small;
    LookAndFeelList list;
    LookAndFeelLargeLabel large;
    LookAndFeelHugeLabel huge;
    LookAndFeelCustomSymbol symbol;

    struct Case
    {
        const char* what;
        juce::LookAndFeel& look;
        int height;
        float fontHeight;
        const juce::Typeface* typeface;
        bool shadow;
    };

    // Most rows scale a fixed nominal size, but the symbol look subtracts a scaled margin from the
    // label's height, so its glyph shrinks as the scale grows: 26, 25 and 24 px in a 30 px label.
    // The huge row is 160 px high to hold its 150 px font at 1.5.
    const Case cases[] = {
        { "small", scaled (small), 30, 15.0f * s(), FontRegistry::getBoldTypeface().get(), true },
        { "list", scaled (list), 30, 15.5f * s(), FontRegistry::getBoldTypeface().get(), true },
        { "large", scaled (large), 30, 17.0f * s(), FontRegistry::getBoldTypeface().get(), false },
        { "huge", scaled (huge), 160, 100.0f * s(), FontRegistry::getBoldTypeface().get(), false },
        { "symbol, 30 px high", scaled (symbol), 30, 30.0f - 4.0f * s(), getIconTypeface().get(), false },
    };

    for (const auto& c : cases)
    {
        for (const auto enabled : { true, false })
        {
            SCOPED_TRACE (juce::String (c.what) + (enabled ? ", enabled" : ", disabled"));
            // The typeface pointer doubles as the mark of the symbol row, which needs a glyph of
            // the icon font instead of letters.
            const auto text = c.typeface == getIconTypeface().get() ? glyph (0xf041) : juce::String ("Hz");
            juce::Label label ({}, text);
            label.setLookAndFeel (&c.look);
            label.setBounds (0, 0, 380, c.height);
            label.setEnabled (enabled);
            label.setColour (juce::Label::textColourId, juce::Colour (Palette::orange));

            RecordingCanvas canvas (400, 200);
            c.look.drawLabel (canvas.g, label);

            const auto runs = findTextRuns (canvas.context, text);
            ASSERT_EQ (runs.size(), c.shadow ? 2u : 1u);
            const auto& drawn = runs.back().front();
            EXPECT_FLOAT_EQ (drawn.font.getHeight(), c.fontHeight);
            EXPECT_EQ (drawn.font.getTypefacePtr().get(), c.typeface);
            // Disabling halves the alpha, 255 to 128, and the shadow fades along with the text,
            // from 0x33 (51) to 0x1a (26).
            EXPECT_EQ (drawn.colour, juce::Colour (Palette::orange).withAlpha ((juce::uint8) (enabled ? 255 : 128)));

            if (c.shadow)
            {
                EXPECT_EQ (runs.front().front().colour, juce::Colour (enabled ? 0x33000000 : 0x1a000000));
                EXPECT_EQ (offsetBetween (drawn, runs.front().front()), juce::Point<int> (t (1.5f), t (1.5f)));
            }

            label.setLookAndFeel (nullptr);
        }
    }

    // The symbol look answers the icon typeface at JUCE's default height for a label's font.
    juce::Label label;
    EXPECT_EQ (symbol.getLabelFont (label).getTypefacePtr().get(), getIconTypeface().get());
    // No factor s() here: this answer stays at 14 at every scale and is not the size that
    // drawLabel uses, which came from the label's height above.
    EXPECT_FLOAT_EQ (symbol.getLabelFont (label).getHeight(), 14.0f);
}

TEST_P (CustomLeaves, ListToggleGrowsWithTheScale)
{
    LookAndFeelList look;
    scaled (look);
    juce::ToggleButton toggle ("Mono");
    toggle.setLookAndFeel (&look);
    toggle.setSize (120, 40);
    toggle.setToggleState (true, juce::dontSendNotification);

    RecordingCanvas canvas (200, 60);
    look.drawToggleButton (canvas.g, toggle, false, false);

    // The box is 20 x scale square (30 px at 1.5), where the custom toggle stays at 20 px.
    const auto y = (40 - t (20.5f)) / 2;
    // The box must be the first thing drawn. Its top edge is worked out in whole pixels, 10, 7 and
    // 5 for the three scales: at 1.25, (40 - 25) / 2 = 7.5 is cut to 7.
    ASSERT_FALSE (canvas.context.fills.empty());
    const auto& box = canvas.context.fills.front();
    EXPECT_EQ (box.getBounds(), juce::Rectangle<float> (0.0f, (float) y, 20.0f * s(), 20.0f * s()));
    EXPECT_EQ (box.getColour(), toggle.findColour (juce::TextButton::buttonColourId).withAlpha ((juce::uint8) 0x4c));

    const auto tick = findTextRuns (canvas.context, glyph (0xf00c));
    ASSERT_EQ (tick.size(), 1u);
    // The tick follows the toggle's height, 0.42 * 40 = 16.8 px, and not the scale, although the
    // box around it does grow. It has a single run, so no shadow, unlike the text.
    EXPECT_FLOAT_EQ (tick[0].front().font.getHeight(), 0.42f * 40.0f);
    EXPECT_EQ (tick[0].front().colour, toggle.findColour (juce::ToggleButton::textColourId).brighter (1.0f));

    const auto text = findTextRuns (canvas.context, "Mono");
    ASSERT_EQ (text.size(), 2u);
    EXPECT_FLOAT_EQ (text[1].front().font.getHeight(), 15.0f * s());
    EXPECT_EQ (offsetBetween (text[1].front(), text[0].front()), juce::Point<int> (t (1.5f), t (1.5f)));
    EXPECT_EQ (text[0].front().colour, juce::Colour (0x33000000));

    toggle.setLookAndFeel (nullptr);
}

TEST_P (CustomLeaves, ListComboDrawsOnlyItsArrowAndFadesWhenDisabled)
{
    LookAndFeelList look;
    scaled (look);
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.setSize (120, 24);

    for (const auto enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "enabled" : "disabled");
        box.setEnabled (enabled);
        RecordingCanvas canvas (150, 40);
        // The button area is passed as zeros, so the arrow has to be placed from the width and
        // height alone.
        look.drawComboBox (canvas.g, 120, 24, false, 0, 0, 0, 0, box);

        ASSERT_EQ (canvas.context.fills.size(), 1u);
        // The arrow is 5 * s() high but centred as if it were 4 * s(), which puts it slightly low:
        // at scale 1 it covers y 10 to 15 in a box whose middle is 12.
        const auto top = (24.0f - 4.0f * s()) / 2.0f;
        EXPECT_EQ (canvas.context.fills[0].getBounds(), juce::Rectangle<float> (120 - 12 * s(), top, 6 * s(), 5 * s()));

        // Alpha is rounded to a whole number after each step, so the expected value must be as
        // well. For a text alpha of 255, half is 127.5, which rounds to 128, and disabling gives
        // 128 * 0.3 = 38.4, so 38.
        const auto half = (int) std::nearbyint (box.findColour (juce::ComboBox::textColourId).getAlpha() * 0.5);
        EXPECT_EQ (canvas.context.fills[0].getColour().getAlpha(), enabled ? half : (int) std::nearbyint (half * 0.3));
    }

    // The text fills the box, left-aligned, in regular 14 x scale.
    juce::Label label;
    look.positionComboBoxText (box, label);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (0, 0, 120, 24));
    EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::left));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 14.0f * s());

    box.setLookAndFeel (nullptr);
}

TEST_P (CustomLeaves, ListValueBoxesShowThroughOnlyOnHorizontalBars)
{
    LookAndFeelList look;
    scaled (look);

    struct Case
    {
        juce::Slider::SliderStyle style;
        juce::uint32 labelBackground;
        juce::uint8 editorAlpha;
    };

    // Only the horizontal bar has a see-through label, so the bar behind the number stays visible;
    // its editor is partly opaque at 179, about 0.7 * 255. The vertical bar is treated like a
    // rotary knob and gets a solid background.
    const Case cases[] = {
        { juce::Slider::LinearBar, 0x00000000, 179 },
        { juce::Slider::LinearBarVertical, Palette::darkGrey, 255 },
        { juce::Slider::RotaryVerticalDrag, Palette::darkGrey, 255 },
    };

    for (const auto& c : cases)
    {
        juce::Slider slider (c.style, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&look);
        // The caller owns the label that createSliderTextBox returns, hence the unique_ptr. The
        // slider is made with NoTextBox, so this label is the only one involved.
        const std::unique_ptr<juce::Label> box (look.createSliderTextBox (slider));

        // Truncated from 50.5 and 20.5 times the scale: 50 x 20, 63 x 25 and 75 x 30 px. The font
        // height below keeps its fraction, 18.75 at scale 1.25.
        EXPECT_EQ (box->getWidth(), t (50.5f));
        EXPECT_EQ (box->getHeight(), t (20.5f));
        EXPECT_FLOAT_EQ (box->getFont().getHeight(), 15.0f * s());
        EXPECT_EQ (box->findColour (juce::Label::backgroundColourId).getARGB(), c.labelBackground);
        EXPECT_EQ (box->findColour (juce::TextEditor::backgroundColourId).getAlpha(), c.editorAlpha);
        EXPECT_EQ (box->findColour (juce::TextEditor::textColourId), slider.findColour (juce::Slider::textBoxTextColourId));
        slider.setLookAndFeel (nullptr);
    }
}
