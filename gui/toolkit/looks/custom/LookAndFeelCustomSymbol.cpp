/*
 * Draws glyph text for buttons, switches and labels in the icon typeface, with sizes taken from
 * the component's height. Text buttons leave their colour and shadow rules to LeafDrawing and
 * follow the UI scale. The switch works out its own body, rim and shadow colours from the button's
 * state, with edges in unscaled pixels. Each text is drawn after its shadow, so the order of the
 * calls matters.
 */
#include "gui/toolkit/looks/custom/LookAndFeelCustomSymbol.h"

#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/fonts/IconFont.h"
#include "gui/toolkit/looks/LookDrawing.h"
#include "gui/toolkit/looks/custom/LeafDrawing.h"

using LookDrawing::alphaTimes;
using LookDrawing::scaledInt;

void LookAndFeelCustomSymbol::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    const auto s = scale;
    const auto width = button.getWidth(), height = button.getHeight();
    // The glyph moves down while pressed, by 1 pixel at scale 1.0 and 2 at 1.5.
    const auto y0 = down ? scaledInt (1.5f, s) : 0;
    const auto inset = scaledInt (1.5f, s);
    const auto textWidth = width - scaledInt (4.5f, s);
    const auto textHeight = height - scaledInt (8.5f, s);

    // A height of 36 gives 15 pixels; at scale 1 the limit of 17 takes over from a height of about
    // 41.
    g.setFont (LeafDrawing::iconFont (juce::jmin ((float) height / 2.4f, 17.0f * s)));

    if (LeafDrawing::drawsRestingShadow (button, highlighted, down))
    {
        g.setColour (juce::Colour (Palette::black).withAlpha ((juce::uint8) 0x26));
        // The shadow lies one pixel to the right and below at any scale; y0 is 0 here because a
        // pressed button has no shadow.
        g.drawFittedText (button.getButtonText(), 1 + inset, y0 + inset + 1, textWidth, textHeight, juce::Justification::centred, 2, 0.0f);
    }

    g.setColour (LeafDrawing::buttonTextColour (button, highlighted, down));
    g.drawFittedText (button.getButtonText(), inset, y0 + inset, textWidth, textHeight, juce::Justification::centred, 2, 0.0f);
}

void LookAndFeelCustomSymbol::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const auto width = button.getWidth(), height = button.getHeight();
    const auto enabled = button.isEnabled();
    const auto toggled = button.getToggleState();

    auto on = button.findColour (juce::TextButton::buttonOnColourId);
    auto off = button.findColour (juce::TextButton::buttonColourId);
    // Read before the fade for disabled buttons, which could round a faint alpha down to 0 (2 x
    // 0.2 = 0.4). It looks at the on colour even while the switch is off, so the glyph keeps its
    // size when toggled.
    const auto onIsClear = on.getAlpha() == 0; // a switch without an on body: no rim, a larger glyph

    // Pressed wins over highlighted, since a pressed button is usually under the pointer too.
    if (down)
    {
        on = on.darker (0.2f);
        off = off.darker (0.2f);
    }
    else if (highlighted)
    {
        on = on.brighter (0.2f);
        off = off.brighter (0.2f);
    }

    if (! enabled)
    {
        on = alphaTimes (on, 0.2f);
        off = alphaTimes (off, 0.2f);
    }

    const auto state = toggled ? on : off;
    // JUCE limits a corner to half the rectangle's size, so one radius serves all three layers: at
    // height 24 it is 12, and the inner ones are cut to 11 and 10.
    const auto radius = (float) (height / 2);

    g.setColour (juce::Colour (Palette::black).withAlpha ((juce::uint8) (onIsClear ? 0 : 0x4c)));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, radius);
    // Each layer is one pixel smaller on every side, which leaves a dark rim and then a lighter
    // line around the body.
    g.setColour (state.brighter (0.1f));
    g.fillRoundedRectangle (1.0f, 1.0f, (float) juce::jmax (width - 2, 0), (float) juce::jmax (height - 2, 0), radius);
    g.setColour (state);
    g.fillRoundedRectangle (2.0f, 2.0f, (float) juce::jmax (width - 4, 0), (float) juce::jmax (height - 4, 0), radius);

    g.setFont (LeafDrawing::iconFont (onIsClear ? (float) height / 1.6f : 0.5f * (float) height));

    const auto text = button.findColour (toggled ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    // At full contrast this is black for a light text and white for a dark one. The white shadow
    // gets alpha 128 and the black one 51; disabling cuts them to 26 and 10.
    const auto contrast = text.contrasting (1.0f);
    const auto shadow = alphaTimes (alphaTimes (contrast, contrast.getBrightness() > 0.5f ? 0.5f : 0.2f), enabled ? 1.0f : 0.2f);

    g.setColour (shadow);
    g.drawFittedText (button.getButtonText(), 1, 1, width - 2, height, juce::Justification::centred, 2, 0.0f);
    g.setColour (enabled ? text : alphaTimes (text, 0.3f));
    g.drawFittedText (button.getButtonText(), 1, 0, width - 2, height, juce::Justification::centred, 2, 0.0f);
}

// The label's own font is ignored; drawLabel below does not use this one either but sets its
// height itself.
juce::Font LookAndFeelCustomSymbol::getLabelFont (juce::Label&)
{
    return juce::Font (getIconTypeface());
}

void LookAndFeelCustomSymbol::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto s = scale;
    const auto left = label.getBorderSize().getLeft();
    const auto width = label.getWidth(), height = label.getHeight();

    g.setFont (LeafDrawing::iconFont ((float) height - 4.0f * s));
    g.setColour (alphaTimes (label.findColour (juce::Label::textColourId), label.isEnabled() ? 1.0f : 0.5f));
    // The text area is shorter than the label at the bottom, so vertically centred glyphs sit
    // slightly high: by 1 pixel at scale 1.
    g.drawText (label.getText(), left, 0, width - 2 * left, height - scaledInt (2.5f, s), label.getJustificationType(), true);
}
