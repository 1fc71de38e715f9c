/*
 * Covers five small widgets, mostly by painting them into a recording canvas and reading back the
 * order, colour, place and opacity of what was drawn. The LED is also compared with its source
 * strip pixel by pixel. The text editor needs pending messages dispatched before its notice
 * arrives, whereas the spinner's timer callback is called by hand, so its animation step is exact
 * and does not depend on the clock.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "common/MessageLoop.h"
#include "common/RecordingGraphicsContext.h"
#include "common/RepaintRecorder.h"
#include "gui/toolkit/widgets/BetterTextEditor.h"
#include "gui/toolkit/widgets/LEDComponent.h"
#include "gui/toolkit/widgets/LoaderSpinner.h"
#include "gui/toolkit/widgets/MenuMarker.h"
#include "gui/toolkit/widgets/MouseToggleButton.h"

#include <cmath>

namespace
{
using Fill = RecordingGraphicsContext::Fill;

juce::Image ledStrip (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return juce::ImageCache::getFromMemory (data, size);
}

/** source over destination, both premultiplied as JUCE keeps them, source at an opacity. */
juce::PixelARGB over (juce::PixelARGB destination, juce::PixelARGB source, float opacity)
{
    // A premultiplied source channel already contains its alpha, so it is scaled by the opacity
    // alone, and the destination keeps what the source leaves uncovered. At opacity 0.5 an opaque
    // source of 200 over 100 gives 100 + 50 = 150. As no channel exceeds its alpha, the sum stays
    // within 255 and the casts below cannot wrap.
    const auto channel = [opacity, &source, &destination] (juce::uint8 s, juce::uint8 d)
    { return (float) s * opacity + (float) d * (1.0f - (float) source.getAlpha() * opacity / 255.0f); };

    juce::PixelARGB result;
    result.setARGB ((juce::uint8) std::lround (channel (source.getAlpha(), destination.getAlpha())),
                    (juce::uint8) std::lround (channel (source.getRed(), destination.getRed())),
                    (juce::uint8) std::lround (channel (source.getGreen(), destination.getGreen())),
                    (juce::uint8) std::lround (channel (source.getBlue(), destination.getBlue())));
    return result;
}
} // namespace

TEST (LEDComponent, DrawsTheUnlitCellThenTheLitOneAtItsBrightness)
{
    struct Case
    {
        float scale;
        float brightness;
        int colourIndex;
        const char* strip;
        int cell;
        size_t images;
    };

    // A cell is 26 pixels times the scale, cut to a whole number: 32.5 becomes 32. Two images mean
    // the unlit cell and the lit one over it; a brightness of 0.005 or an index without a colour
    // leaves the unlit cell alone, and scale 2 draws nothing.
    const Case cases[] = {
        { 1.25f, 0.5f, 2, "led125_png", 32, 2 },
        { 1.0f, 1.0f, 0, "led100_png", 26, 2 },
        { 1.5f, 0.75f, 4, "led150_png", 39, 2 },
        { 1.25f, 0.005f, 2, "led125_png", 32, 1 },
        { 1.25f, 0.5f, 7, "led125_png", 32, 1 }, // no such colour
        { 2.0f, 1.0f, 1, nullptr, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("scale " + juce::String (c.scale) + ", brightness " + juce::String (c.brightness));
        LEDComponent led;
        led.scale = c.scale;
        led.setColourIndex (c.colourIndex);
        led.setBrightness (c.brightness);
        led.setSize (40, 40);
        led.setVisible (true);

        RecordingCanvas canvas (40, 40);
        led.paintButton (canvas.g, false, false);

        ASSERT_EQ (canvas.context.fills.size(), c.images);

        for (const auto& fill : canvas.context.fills)
        {
            EXPECT_EQ (fill.kind, Fill::image);
            // The cell keeps its own size at the top left corner and is not stretched to the 40 by
            // 40 button.
            EXPECT_EQ (fill.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, (float) c.cell, (float) c.cell));
        }

        // Without a lit cell there is no second fill to read, and the last case has no strip
        // either.
        if (c.images < 2)
            continue;

        // The opacity is held in eight bits, so it may be off by one step of 255.
        EXPECT_NEAR (canvas.context.fills[1].fill.getOpacity(), c.brightness, 1.0f / 255.0f);

        // The pixels are the unlit cell with the lit cell of the colour over it.
        const auto strip = ledStrip (c.strip).convertedToFormat (juce::Image::ARGB);
        const juce::Image::BitmapData source (strip, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData painted (canvas.image, juce::Image::BitmapData::readOnly);
        // This is an offset in pixels. The unlit cell is at the top of the strip and colour i
        // follows at i + 1, so index 2 with 32 pixel cells starts at 96.
        const auto litRow = (c.colourIndex + 1) * c.cell;

        for (const auto& [x, y] : { std::pair { c.cell / 2, c.cell / 2 }, std::pair { c.cell / 3, c.cell / 2 + 2 }, std::pair { 2, 2 } })
        {
            const auto expected = over (*(const juce::PixelARGB*) source.getPixelPointer (x, y),
                                        *(const juce::PixelARGB*) source.getPixelPointer (x, y + litRow),
                                        c.brightness);
            const auto actual = *(const juce::PixelARGB*) painted.getPixelPointer (x, y);
            EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), 2) << x << ", " << y;
            EXPECT_NEAR (actual.getRed(), expected.getRed(), 2) << x << ", " << y;
            EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 2) << x << ", " << y;
            EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 2) << x << ", " << y;
        }
    }
}

TEST (LEDComponent, RepaintsOnlyOnAChange)
{
    LEDComponent led;
    led.setSize (26, 26);
    led.setVisible (true);
    auto& repaints = RepaintRecorder::installOn (led);

    // These are the values a new LED already has, so setting them must not cause a repaint.
    led.setColourIndex (0);
    led.setBrightness (0.0f);
    EXPECT_EQ (repaints.wholeRepaints, 0);

    led.setColourIndex (3);
    led.setBrightness (0.25f);
    EXPECT_EQ (repaints.wholeRepaints, 2);
    EXPECT_EQ (led.getColourIndex(), 3);
    EXPECT_FLOAT_EQ (led.getBrightness(), 0.25f);
}

TEST (MouseToggleButton, SwapsItsLabelsWithItsState)
{
    MouseToggleButton button;
    button.setSize (260, 56);

    for (const auto on : { true, false })
    {
        button.setToggleState (on, juce::dontSendNotification);
        RecordingCanvas canvas (260, 56);
        button.paintButton (canvas.g, false, false);

        const auto continuous = canvas.context.findText ("Continuous");
        const auto stepped = canvas.context.findText ("Stepped");
        ASSERT_FALSE (continuous.empty());
        ASSERT_FALSE (stepped.empty());

        // The left label ends at 30 % of the width, the right one starts at 70 %.
        const auto& left = on ? continuous : stepped;
        const auto& right = on ? stepped : continuous;
        EXPECT_LT (left.back().origin.x, 78.0f);
        EXPECT_NEAR (right.front().origin.x, 182.0f, 1.0f);
        EXPECT_EQ (left.front().font.getHeight(), 14.0f);

        // White one pixel above black, in that order.
        EXPECT_EQ (left.front().colour, juce::Colour (0xffffffff));
        EXPECT_NEAR (left.front().origin.y, 17.0f, 0.01f);

        // The mouse, filled last, fits the middle 60 % keeping its proportions.
        const auto& mouse = canvas.context.fills.back();
        EXPECT_EQ (mouse.fill.colour, juce::Colour (0xff202020));
        EXPECT_NEAR (mouse.getBounds().getHeight(), 56.0f, 0.5f);
        EXPECT_NEAR (mouse.getBounds().getCentreX(), 130.0f, 0.5f);
    }

    // The loop ends in the off state, so the pair reads left label first, then right.
    EXPECT_EQ (button.getLabels(), std::make_pair (juce::String ("Stepped"), juce::String ("Continuous")));
}

TEST (MenuMarker, IsABlueBadgeWithAWhiteIcon)
{
    MenuMarker marker;
    marker.setSize (20, 20);
    RecordingCanvas canvas (20, 20);
    marker.paint (canvas.g);

    ASSERT_FALSE (canvas.context.fills.empty());
    // The badge must be the first fill, as anything filled before it would be covered.
    EXPECT_EQ (canvas.context.fills[0].fill.colour, juce::Colour (0xff0084f2));
    EXPECT_EQ (canvas.context.fills[0].getBounds(), juce::Rectangle<float> (0, 0, 20, 20));
    ASSERT_EQ (canvas.context.glyphs.size(), 1u);
    EXPECT_EQ (canvas.context.glyphs[0].colour, juce::Colour (0xffffffff));
    EXPECT_EQ (canvas.context.glyphs[0].font.getHeight(), 20.0f);
}

TEST (BetterTextEditor, GainingTheFocusActsAsLosingIt)
{
    struct FocusLog : juce::TextEditor::Listener
    {
        void textEditorFocusLost (juce::TextEditor&) override { ++losses; }
        int losses = 0;
    };

    BetterTextEditor field ("presetNameEditor");
    FocusLog log;
    field.addListener (&log);
    // A plain JUCE editor with this option selects its whole text on gaining the focus, so an
    // empty selection shows that the gain was not handled in the usual way.
    field.setSelectAllWhenFocused (true);
    field.setText ("Warm lacquer", false);

    field.focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_TRUE (field.getHighlightedRegion().isEmpty()) << "no text is selected";

    // The focus-loss notice arrives as a message.
    for (int i = 0; i < 100 && log.losses == 0; ++i)
        juce::dispatchNextMessageOnSystemQueue (true);

    EXPECT_EQ (log.losses, 1);
    EXPECT_EQ (field.getName(), "presetNameEditor");
    // The log is declared after the field and destroyed before it, so the field must not be left
    // holding it as a listener.
    field.removeListener (&log);
}

TEST (LoaderSpinner, SquaresPulseOneAfterTheOther)
{
    LoaderSpinner spinner;
    spinner.setSize (40, 40);
    EXPECT_TRUE (spinner.isTimerRunning());
    EXPECT_EQ (spinner.getTimerInterval(), 33);

    const auto paintedOpacities = [&spinner]
    {
        // A new canvas for each call keeps the fills of earlier paints out of the result.
        RecordingCanvas canvas (40, 40);
        spinner.paint (canvas.g);
        std::vector<float> opacities;

        for (const auto& fill : canvas.context.fills)
            opacities.push_back (fill.fill.colour.getFloatAlpha());

        return opacities;
    };

    const auto atStep0 = paintedOpacities();
    ASSERT_EQ (atStep0.size(), 4u);
    // Each square runs a tenth of a period ahead of the one before: (sin (36 degrees * i) + 1) /
    // 2. Squares 2 and 3 are equal because 72 and 108 degrees lie evenly about the peak at 90.
    const float expected0[] = { 0.5f, 0.794f, 0.976f, 0.976f };

    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR (atStep0[i], expected0[i], 0.003f) << "square " << i;

    for (int i = 0; i < 7; ++i)
        spinner.timerCallback();

    const auto atStep7 = paintedOpacities();

    for (size_t i = 0; i < 4; ++i)
    {
        const auto phase = 7.0 / 30.0 + 0.1 * (double) i;
        EXPECT_NEAR (atStep7[i], (std::sin (phase * 2.0 * juce::MathConstants<double>::pi) + 1.0) * 0.5, 0.003) << "square " << i;
    }

    // Together with the 7 ticks above this makes 30, where the step wraps to 0.
    for (int i = 0; i < 23; ++i)
        spinner.timerCallback();

    EXPECT_EQ (spinner.getStep(), 0) << "a period is 30 ticks";

    // A JUCE component starts hidden, so it is shown first; otherwise the check after stop would
    // prove nothing.
    spinner.setVisible (true);
    spinner.stop();
    EXPECT_FALSE (spinner.isVisible());
    EXPECT_FALSE (spinner.isTimerRunning());
}
