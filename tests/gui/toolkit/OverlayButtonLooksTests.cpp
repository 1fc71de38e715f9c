/*
 * Pins down the text of three overlay looks by drawing buttons, toggles and labels into a
 * recording canvas and reading back colours, fonts and offsets. The light looks paint each text
 * twice, a white copy first and the real text over it, so run 0 is the white copy and run 1 the
 * text; the dark variant paints one run. Each case makes its own component, sets its state and
 * calls the draw method directly at one of three scales.
 */
#include <gtest/gtest.h>

#include "common/TextRuns.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/looks/overlay/LookAndFeelBigLabel.h"
#include "gui/toolkit/looks/overlay/LookAndFeelOverlayButton.h"
#include "gui/toolkit/looks/overlay/LookAndFeelOverlayButtonDark.h"

namespace
{
class OverlayButtonLooks : public ::testing::TestWithParam<float>
{
protected:
    // The parameter is already set when the fixture is constructed. The scale has to be in each
    // look before a test draws, since font heights are compared with multiples of s().
    OverlayButtonLooks()
    {
        look.scale = GetParam();
        titleLook.scale = GetParam();
        darkLook.scale = GetParam();
    }

    float s() const { return GetParam(); }

    LookAndFeelOverlayButton look;
    LookAndFeelBigLabel titleLook;
    LookAndFeelOverlayButtonDark darkLook;
};
} // namespace

INSTANTIATE_TEST_SUITE_P (Scales, OverlayButtonLooks, ::testing::Values (1.0f, 1.25f, 1.5f));

TEST (LookAndFeelOverlayButtonColours, NinetyEightPairsOnTheLook)
{
    const auto& pairs = LookAndFeelOverlayButton::getOverlayButtonColours();
    // A size check first: the loop below would also pass on a shortened table.
    ASSERT_EQ (pairs.size(), 98u);

    LookAndFeelOverlayButton look;

    // Reading back by id also catches an id listed twice with different colours, since one of the
    // two comparisons would fail.
    for (const auto& [id, argb] : pairs)
        EXPECT_EQ (look.findColour (id).getARGB(), argb) << juce::String::toHexString (id);
}

// The text colour is a fixed dark grey: pressed, toggled and disabled buttons look alike, and the
// colour set on the button is ignored.
TEST_P (OverlayButtonLooks, PushButtonTextIsTheSameInEveryState)
{
    struct Case
    {
        const char* what;
        bool down, on, enabled;
    };

    const Case cases[] = {
        { "normal", false, false, true },
        { "pressed", true, false, true },
        { "toggled", false, true, true },
        { "disabled", false, false, false },
    };

    RecordingCanvas background (100, 30);
    juce::TextButton plain ("OK");
    look.drawButtonBackground (background.g, plain, juce::Colours::red, true, true);
    EXPECT_TRUE (background.context.fills.empty());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Made anew for each case, so that no toggle or enabled state carries over.
        juce::TextButton button ("OK");
        button.setSize (100, 30);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setEnabled (c.enabled);
        // Red appears in none of the expected colours, so it would show up if the look read this
        // id.
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::red);

        RecordingCanvas canvas (100, 30);
        look.drawButtonText (canvas.g, button, false, c.down);

        const auto runs = findTextRuns (canvas.context, "OK");
        ASSERT_EQ (runs.size(), 2u);
        EXPECT_EQ (runs[0][0].colour.getARGB(), 0xffffffffu);
        EXPECT_EQ (runs[1][0].colour.getARGB(), 0xff111111u);
        // The white copy lies 1 px below the text. The shift is not scaled, unlike the font
        // height.
        EXPECT_EQ (offsetBetween (runs[1][0], runs[0][0]), juce::Point<int> (0, 1));
        EXPECT_EQ (runs[1][0].font.getTypefacePtr(), FontRegistry::getBoldTypeface());
        EXPECT_FLOAT_EQ (runs[1][0].font.getHeight(), 14.0f * s());
    }
}

// Hover or the "on" state alone is enough for black; with neither, the text is grey. Both together
// give the same black and not a darker step.
TEST_P (OverlayButtonLooks, ToggleTextDarkensOnHoverAndWhileOn)
{
    struct Case
    {
        bool highlighted, on;
        juce::uint32 colour;
    };

    const Case cases[] = {
        { false, false, 0xff999999 },
        { true, false, 0xff000000 },
        { false, true, 0xff000000 },
        { true, true, 0xff000000 },
    };

    for (const auto& c : cases)
    {
        juce::ToggleButton toggle ("Sliders");
        toggle.setSize (140, 30);
        toggle.setToggleState (c.on, juce::dontSendNotification);

        RecordingCanvas canvas (140, 30);
        look.drawToggleButton (canvas.g, toggle, c.highlighted, false);

        EXPECT_TRUE (canvas.context.fills.empty()); // no tick box
        const auto runs = findTextRuns (canvas.context, "Sliders");
        ASSERT_EQ (runs.size(), 2u);
        EXPECT_EQ (runs[0][0].colour.getARGB(), 0xffffffffu);
        EXPECT_EQ (runs[1][0].colour.getARGB(), c.colour);
        EXPECT_FLOAT_EQ (runs[1][0].font.getHeight(), 16.0f * s());
        // Without a tick box the text starts at the left edge of the button.
        EXPECT_NEAR (runs[1][0].origin.x, 0.0f, 1.0f);
    }
}

// A label keeps its own text colour and halves its alpha when disabled: 255 becomes 0x80. A title
// uses a fixed 0xff111111 and ignores both the label's colour and its enabled state.
TEST_P (OverlayButtonLooks, LabelsAndTitles)
{
    struct Case
    {
        const char* what;
        // Held as the base class so that both looks fit one table; drawLabel() is virtual and
        // reaches the right one.
        juce::LookAndFeel* look;
        bool enabled;
        float fontHeight; // at scale 1
        juce::uint32 textColour;
    };

    const Case cases[] = {
        { "label", &look, true, 16.0f, 0xff204080 },
        { "disabled label", &look, false, 16.0f, 0x80204080 },
        { "title", &titleLook, true, 24.0f, 0xff111111 },
        { "disabled title", &titleLook, false, 24.0f, 0xff111111 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Label label ({}, "Presets");
        label.setSize (200, 40);
        // The order is top, left, bottom, right, so the 5 expected as the text's x below is the
        // second number. It stays 5 at each scale.
        label.setBorderSize ({ 2, 5, 2, 5 });
        label.setEnabled (c.enabled);
        label.setColour (juce::Label::textColourId, juce::Colour (0xff204080));
        label.setColour (juce::Label::backgroundColourId, juce::Colour (0xffeeeeee));

        RecordingCanvas canvas (200, 40);
        c.look->drawLabel (canvas.g, label);

        // The background, then no outline: only the fill of the whole label.
        ASSERT_EQ (canvas.context.fills.size(), 1u);
        EXPECT_EQ (canvas.context.fills[0].getColour().getARGB(), 0xffeeeeeeu);

        const auto runs = findTextRuns (canvas.context, "Presets");
        ASSERT_EQ (runs.size(), 2u);
        EXPECT_EQ (runs[0][0].colour.getARGB(), 0xffffffffu); // the white copy is never dimmed
        EXPECT_EQ (runs[1][0].colour.getARGB(), c.textColour);
        // The same unscaled 1 px shift as for button text, here also for the larger title.
        EXPECT_EQ (offsetBetween (runs[1][0], runs[0][0]), juce::Point<int> (0, 1));
        EXPECT_FLOAT_EQ (runs[1][0].font.getHeight(), c.fontHeight * s());
        EXPECT_EQ (runs[1][0].font.getTypefacePtr(), FontRegistry::getBoldTypeface());
        EXPECT_NEAR (runs[1][0].origin.x, 5.0f, 1.0f); // from the border's left
    }
}

// While a label is edited, its child editor shows the text. drawLabel() must then leave out both
// text copies, or they would show up behind the editor.
TEST_P (OverlayButtonLooks, LabelBeingEditedShowsItsBackgroundOnly)
{
    for (auto* labelLook : std::initializer_list<juce::LookAndFeel*> { &look, &titleLook })
    {
        juce::Label label ({}, "Presets");
        label.setSize (200, 30);
        label.setEditable (true);
        label.setColour (juce::Label::backgroundColourId, juce::Colour (0xff336699));
        label.showEditor();
        // Checked first: without an open editor, the look would be right to draw the text and the
        // checks below would mislead.
        ASSERT_TRUE (label.isBeingEdited());

        RecordingCanvas canvas (200, 30);
        labelLook->drawLabel (canvas.g, label);

        ASSERT_EQ (canvas.context.fills.size(), 1u);
        EXPECT_EQ (canvas.context.fills[0].getColour().getARGB(), 0xff336699u);
        EXPECT_TRUE (canvas.context.glyphs.empty());
        // Closes the editor and discards its contents before the label goes out of scope.
        label.hideEditor (true);
    }
}

// Here the button's own colours count: the "off" id when it is not toggled and the "on" id when it
// is. Disabling multiplies the alpha by 0.7 and leaves the red, green and blue parts alone.
TEST_P (OverlayButtonLooks, DarkVariantTextFollowsTheButtonState)
{
    struct Case
    {
        bool on, enabled;
        juce::uint32 colour;
    };

    const Case cases[] = {
        { false, true, 0xff808080 },
        { true, true, 0xffe0e0e0 },
        { false, false, 0xb2808080 }, // 0.7 x 255 = 178.5, to even
    };

    for (const auto& c : cases)
    {
        juce::TextButton button ("Apply");
        button.setSize (100, 30);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setEnabled (c.enabled);
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff808080));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffe0e0e0));

        RecordingCanvas canvas (100, 30);
        // Background and text share one canvas, so the empty fill list below covers both calls.
        // The red passed in must leave no trace.
        darkLook.drawButtonBackground (canvas.g, button, juce::Colours::red, false, false);
        darkLook.drawButtonText (canvas.g, button, false, false);

        EXPECT_TRUE (canvas.context.fills.empty());
        const auto runs = findTextRuns (canvas.context, "Apply");
        ASSERT_EQ (runs.size(), 1u); // no highlight copy
        EXPECT_EQ (runs[0][0].colour.getARGB(), c.colour);
        EXPECT_FLOAT_EQ (runs[0][0].font.getHeight(), 14.0f * s());
    }
}
