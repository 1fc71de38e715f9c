/*
 * Draws toggles by hand and hands combo arrows, value boxes and labels to LeafDrawing. Sizes are
 * derived from the inherited scale at each call, so nothing is cached between paints. Drop shadows
 * are painted before the text they belong to.
 */
#include "gui/toolkit/looks/custom/LookAndFeelList.h"

#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/fonts/IconFont.h"
#include "gui/toolkit/looks/LookDrawing.h"
#include "gui/toolkit/looks/custom/LeafDrawing.h"

using LookDrawing::alphaTimes;
using LookDrawing::scaledInt;

namespace
{
constexpr int listCheckMarkGlyph = 0xf00c;
constexpr int listFilledCircleGlyph = 0xf111;
} // namespace

void LookAndFeelList::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto s = scale;
    const auto width = button.getWidth(), height = button.getHeight();
    // Centres the box vertically; the text below reuses y at top and bottom, so box and text share
    // a centre line.
    const auto y = (height - scaledInt (20.5f, s)) / 2;
    // JUCE gives a button outside a radio group the id 0.
    const auto inRadioGroup = button.getRadioGroupId() >= 1;

    g.setColour (button.findColour (juce::TextButton::buttonColourId).withAlpha ((juce::uint8) 0x4c));
    // JUCE limits a corner to half the side, so half the button's height rounds a radio box into a
    // circle once the button is at least as tall as the box.
    g.fillRoundedRectangle (0.0f, (float) y, 20.0f * s, 20.0f * s, inRadioGroup ? (float) (height / 2) : 5.0f * s);

    const auto textColour = alphaTimes (button.findColour (juce::ToggleButton::textColourId), button.isEnabled() ? 1.0f : 0.3f);

    if (button.getToggleState())
    {
        const juce::Rectangle<int> box (0, y, scaledInt (20.0f, s), scaledInt (20.0f, s));
        // The mark keeps the disabled fade, since brightening leaves the alpha alone.
        g.setColour (textColour.brighter (1.0f));

        if (inRadioGroup)
            drawIconGlyph (g, listFilledCircleGlyph, 0.28f * (float) height, box.toFloat());
        else
            drawIconGlyph (g, listCheckMarkGlyph, 0.42f * (float) height, box.toFloat());
    }

    if (button.getButtonText().isEmpty())
        return;

    const auto textX = scaledInt (30.5f, s);
    const auto offset = scaledInt (1.5f, s);
    // Leaving out the offset makes the shadow copy end exactly at the button's right edge: textX +
    // offset + textWidth equals width.
    const auto textWidth = width - offset - textX;

    g.setFont (FontRegistry::getBoldFont (15.0f * s));
    g.setColour (alphaTimes (juce::Colour (Palette::black), 0.2f));
    g.drawFittedText (button.getButtonText(), textX + offset, y + offset, textWidth, height - 2 * y, juce::Justification::centredLeft, 1, 0.0f);
    g.setColour (textColour);
    g.drawFittedText (button.getButtonText(), textX, y, textWidth, height - 2 * y, juce::Justification::centredLeft, 1, 0.0f);
}

void LookAndFeelList::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label repaints only when its font or justification really changes.
    label.setBounds (0, 0, box.getWidth(), box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::left);
}

void LookAndFeelList::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    LeafDrawing::drawComboArrow (g, width, height, box, scale);
}

juce::Label* LookAndFeelList::createSliderTextBox (juce::Slider& slider)
{
    return LeafDrawing::createValueBox (slider, FontRegistry::getBoldFont (15.0f * scale), scale);
}

void LookAndFeelList::drawLabel (juce::Graphics& g, juce::Label& label)
{
    LeafDrawing::drawShadowedLabel (g, label, scale, 15.5f * scale, true, 1.0f);
}
