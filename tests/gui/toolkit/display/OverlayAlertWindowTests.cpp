/*
 * Builds alert windows through the overlay look at three scales and checks their buttons, shortcut
 * keys and drawing. The fixture takes the scale from the test parameter and sets it before the
 * look becomes the default, so windows and their children pick it up from the start. Button tests
 * inspect the finished window's children, while the drawing tests record fills and glyphs in order
 * and compare them with positions scaled by hand.
 */
#include <gtest/gtest.h>

#include "common/RecordingGraphicsContext.h"
#include "gui/toolkit/looks/overlay/LookAndFeelOverlay.h"

#include <map>

namespace
{
/** The overlay look as the process-wide default, as the editor installs it; the default
    is reset before the look goes.
*/
class OverlayAlertWindowOnDisplay : public ::testing::TestWithParam<float>
{
protected:
    OverlayAlertWindowOnDisplay()
    {
        look.scale = GetParam();
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
    }

    ~OverlayAlertWindowOnDisplay() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    float s() const { return GetParam(); }

    // The look hands back a raw pointer to a new window; wrapping it at once makes the caller its
    // owner, and the window goes before the fixture's look does.
    std::unique_ptr<juce::AlertWindow> create (int numButtons, const char* b1, const char* b2, const char* b3)
    {
        return std::unique_ptr<juce::AlertWindow> (look.createAlertWindow ("Preset", "Overwrite the preset?", b1, b2, b3, juce::MessageBoxIconType::QuestionIcon, numButtons, nullptr));
    }

    LookAndFeelOverlay look;
};

struct Expected
{
    const char* name;
    int result;
    std::vector<juce::KeyPress> keys;
};

const juce::KeyPress escape (juce::KeyPress::escapeKey), enter (juce::KeyPress::returnKey);

juce::KeyPress letter (char c)
{
    // No modifiers and no text character are given. JUCE lets a zero text character match any
    // other and compares letter key codes without regard to case, so this also equals a shortcut
    // made from a capital.
    return juce::KeyPress (c, 0, 0);
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Scales, OverlayAlertWindowOnDisplay, ::testing::Values (1.0f, 1.25f, 1.5f));

TEST_P (OverlayAlertWindowOnDisplay, ButtonsResultsAndKeys)
{
    struct Case
    {
        int numButtons;
        const char *b1, *b2, *b3;
        std::vector<Expected> buttons;
    };

    // A single button returns 0 and takes both escape and return. With two, the first returns 1 on
    // return and the second 0 on escape; with three, the results are 1, 2 and 0, and return is not
    // bound. First letters are added unless taken: Skip loses s to Save, and Clear loses c to
    // Copy. The last button of three has escape only. Counts of 0 and 4 give no buttons.
    const Case cases[] = {
        { 1, "OK", "", "", { { "OK", 0, { escape, enter } } } },
        { 2, "Yes", "No", "", { { "Yes", 1, { enter, letter ('y') } }, { "No", 0, { escape, letter ('n') } } } },
        { 2, "Save", "Skip", "", { { "Save", 1, { enter, letter ('s') } }, { "Skip", 0, { escape } } } },
        { 3, "Keep", "Discard", "Cancel", { { "Keep", 1, { letter ('k') } }, { "Discard", 2, { letter ('d') } }, { "Cancel", 0, { escape } } } },
        { 3, "Copy", "Clear", "Cancel", { { "Copy", 1, { letter ('c') } }, { "Clear", 2, {} }, { "Cancel", 0, { escape } } } },
        { 0, "OK", "", "", {} },
        { 4, "A", "B", "C", {} },
    };

    // All keys used in the table are tried on each button, so a shortcut too many fails just as a
    // missing one does.
    const std::vector<juce::KeyPress> allKeys { escape, enter, letter ('y'), letter ('n'), letter ('s'), letter ('k'), letter ('d'), letter ('c') };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numButtons) + " " + c.b1);
        const auto window = create (c.numButtons, c.b1, c.b2, c.b3);
        EXPECT_FALSE (window->isOpaque());
        EXPECT_EQ (window->getNumButtons(), (int) c.buttons.size());

        std::map<juce::String, juce::TextButton*> byName;

        for (auto* child : window->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                byName[button->getButtonText()] = button;

        for (const auto& expected : c.buttons)
        {
            SCOPED_TRACE (expected.name);
            // Looking up a missing name inserts a null pointer, which the next check catches.
            auto* button = byName[expected.name];
            ASSERT_NE (button, nullptr);
            EXPECT_EQ (button->getCommandID(), expected.result);
            // The height is cut, not rounded: 22, 28 and 33 at the three scales.
            EXPECT_EQ (button->getHeight(), (int) (22.5f * s()));

            for (const auto& key : allKeys)
            {
                const auto wanted = std::find (expected.keys.begin(), expected.keys.end(), key) != expected.keys.end();
                EXPECT_EQ (button->isRegisteredForShortcut (key), wanted) << key.getTextDescription();
            }
        }
    }
}

TEST_P (OverlayAlertWindowOnDisplay, BoxShadowLinesUnderTheTitleBand)
{
    const auto window = create (1, "OK", "", "");
    window->setSize (400, 200);

    juce::TextLayout layout;
    juce::AttributedString text ("Overwrite the preset?");
    layout.createLayout (text, 300.0f);

    RecordingCanvas canvas (400, 200);
    look.drawAlertBox (canvas.g, *window, { 20, 60, 300, 40 }, layout);

    const auto shadows = s() == 1.0f ? std::vector<juce::uint32> { 0x99000000, 0x55000000, 0x22000000, 0x11000000 }
                                     : std::vector<juce::uint32> { 0x99000000, 0x55000000, 0x22000000, 0x15000000, 0x10000000 };

    // Three bodies, the title band, its squared-off foot, the lines and the white line.
    const auto& fills = canvas.context.fills;
    ASSERT_EQ (fills.size(), 5 + shadows.size() + 1);

    // The band lies 3 pixels inside the box on both sides, so it is 400 - 6 = 394 wide. Its height
    // is cut to 40, 50 or 60.
    EXPECT_EQ (fills[3].getBounds(), juce::Rectangle<float> (3.0f, 3.0f, 394.0f, (float) (int) (40.5f * s())));
    ASSERT_TRUE (fills[3].fill.isGradient());
    EXPECT_EQ (fills[3].fill.gradient->point1.y, (float) ((int) (6.5f * s()) + 2));

    // This gives 34.5, 42.5 and 50.5. The half places the centre of a one pixel line in the middle
    // of a pixel row, so it fills that row without blurring into the next.
    const auto y0 = 32.0f * s() + 2.5f;

    for (size_t i = 0; i < shadows.size(); ++i)
    {
        const auto& line = fills[5 + i];
        EXPECT_EQ (line.getColour().getARGB(), shadows[i]) << i;
        EXPECT_NEAR (line.getBounds().getCentreY(), y0 + (float) i, 0.01f);
        EXPECT_NEAR (line.getBounds().getX(), 3.0f, 0.01f);
        EXPECT_NEAR (line.getBounds().getRight(), 396.5f, 0.01f);
    }

    EXPECT_EQ (fills.back().getColour().getARGB(), 0xffffffffu);
    // The white line has the same height as the first shadow line and is drawn last, so it covers
    // that one.
    EXPECT_NEAR (fills.back().getBounds().getCentreY(), y0, 0.01f);

    // The message in black, in the text area.
    ASSERT_FALSE (canvas.context.glyphs.empty());
    EXPECT_EQ (canvas.context.glyphs[0].colour.getARGB(), 0xff000000u);
    EXPECT_GE (canvas.context.glyphs[0].origin.y, 60.0f);
}

TEST_P (OverlayAlertWindowOnDisplay, MessageIsNotFramed)
{
    // This look frames every label: the one JUCE lays over the message for screen readers
    // would draw a black frame across the box.
    const auto window = create (0, "", "", "");
    window->setSize (400, 200);

    RecordingCanvas canvas (400, 200);
    // This paints the children as well as the window, so a frame drawn by a label on top would be
    // recorded.
    window->paintEntireComponent (canvas.g, true);

    ASSERT_FALSE (canvas.context.glyphs.empty()) << "the message is drawn";

    for (const auto& fill : canvas.context.fills)
    {
        if (fill.fill.isColour())
        {
            // Only opaque black counts as a frame: the shadow lines are black with a lower alpha
            // and pass. The message itself is recorded among the glyphs, not the fills.
            EXPECT_NE (fill.getColour().getARGB(), 0xff000000u) << fill.getBounds().toString();
        }
    }
}
