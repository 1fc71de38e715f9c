/*
 * Draws icon-font glyphs taken from the button's text, in the button's on or off colour at half
 * opacity when disabled. Toggles get one pass and a smaller size for arrows; text buttons get a
 * white copy underneath and one size for every glyph.
 */
#include "gui/toolkit/looks/overlay/LookAndFeelOverlaySymbol.h"

#include "gui/toolkit/fonts/IconFont.h"
#include "gui/toolkit/looks/LookDrawing.h"

namespace
{
/** The arrows (left, right, up, down) and the up caret, which are set at 10 x scale. */
bool isArrowGlyph (const juce::String& text)
{
    // The whole text must be the one glyph; an arrow next to any other character doesn't count as
    // an arrow.
    for (const auto codePoint : { 0xf063, 0xf062, 0xf060, 0xf061, 0xf0d8 })
        if (text == juce::String::charToString ((juce::juce_wchar) codePoint))
            return true;

    return false;
}

juce::Font iconFont (float height)
{
    return juce::Font (getIconTypeface()).withHeight (height);
}

juce::Colour stateColour (juce::Button& button)
{
    const auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                   : juce::TextButton::textColourOffId);
    return LookDrawing::alphaTimes (colour, button.isEnabled() ? 1.0f : 0.5f);
}
} // namespace

void LookAndFeelOverlaySymbol::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // A disabled toggle is drawn at half opacity on top of its colour's own halving.
    const auto fade = button.isEnabled() ? 1.0f : 0.5f;
    const auto width = button.getWidth(), height = button.getHeight();
    const auto y = juce::jmin (4, button.proportionOfHeight (0.3f));

    g.setFont (iconFont ((isArrowGlyph (button.getButtonText()) ? 10.0f : 11.0f) * scale));
    // With an opaque colour a disabled glyph ends at 0.5 x 0.5, a quarter of full opacity.
    g.setColour (LookDrawing::alphaTimes (stateColour (button), fade));
    g.drawFittedText (button.getButtonText(), 1, y, width - 2, height - 2 * y, juce::Justification::centred, 2);
}

void LookAndFeelOverlaySymbol::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    const auto width = button.getWidth(), height = button.getHeight();
    const auto y = juce::jmin (4, button.proportionOfHeight (0.3f)) + (down ? 1 : 0);
    // Measured without the pressed shift, so the box moves but keeps its size. A 20 px button has
    // inset 4: y is 4, or 5 when pressed, and the height stays 12.
    const auto textHeight = height - 2 * juce::jmin (4, button.proportionOfHeight (0.3f));

    g.setFont (iconFont (11.0f * scale));
    g.setColour (juce::Colours::white);
    g.drawFittedText (button.getButtonText(), 1, y, width - 2, textHeight, juce::Justification::centred, 2);
    g.setColour (stateColour (button));
    g.drawFittedText (button.getButtonText(), 1, y - 1, width - 2, textHeight, juce::Justification::centred, 2);
}
