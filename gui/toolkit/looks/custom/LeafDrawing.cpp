/*
 * Shared steps that read a component's state and colours and turn them into fonts, colours, text
 * and shapes. Nothing is kept between calls, and the scale is passed in each time. A button look
 * asks drawsRestingShadow whether to draw its shadow copy, then buttonTextColour for the copy on
 * top, and should give both the same flags so that they agree.
 */
#include "gui/toolkit/looks/custom/LeafDrawing.h"

#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/fonts/IconFont.h"
#include "gui/toolkit/looks/LookDrawing.h"

namespace LeafDrawing
{
juce::Font iconFont (float height)
{
    return juce::Font (getIconTypeface()).withHeight (height);
}

juce::Colour buttonTextColour (juce::Button& button, bool highlighted, bool down)
{
    // Both colours have their alpha replaced before use, so an alpha set on the button's text
    // colours has no effect.
    const auto on = button.findColour (juce::TextButton::textColourOnId).withAlpha ((juce::uint8) 0xff);
    const auto off = button.findColour (juce::TextButton::textColourOffId);

    if (button.getToggleState() || down)
        return on;

    // Dim says "off" or "not now": a button that acts and shows no state has no off state, so
    // while it can be clicked it rests as bright as a toggle under the pointer, and brighter
    // still under the pointer. A button that shows a state keeps dim for off.
    if (! button.isToggleable() && button.isEnabled())
        return highlighted ? on : off.withAlpha ((juce::uint8) 0xe6);

    return off.withAlpha ((juce::uint8) (highlighted ? 0xe6 : 0x59));
}

bool drawsRestingShadow (juce::Button& button, bool highlighted, bool down)
{
    // A disabled button keeps its shadow under the pointer, since it does not react to it.
    return ! button.getToggleState() && ! down && ! (highlighted && button.isEnabled());
}

void drawShadowedLabel (juce::Graphics& g, juce::Label& label, float scale, float fontHeight, bool withShadow, float minimumHorizontalScale)
{
    const auto fade = label.isEnabled() ? 1.0f : 0.5f;
    const auto border = label.getBorderSize();
    const auto left = border.getLeft(), top = border.getTop();
    const auto width = label.getWidth() - 2 * left;
    const auto height = label.getHeight() - 2 * top;
    // Truncation gives an offset of 1 pixel at scales 1.0 and 1.25 (1.875) and of 2 at 1.5 (2.25).
    const auto offset = LookDrawing::scaledInt (1.5f, scale);
    const auto justification = label.getJustificationType();

    g.setFont (FontRegistry::getBoldFont (fontHeight));

    if (withShadow)
    {
        g.setColour (LookDrawing::alphaTimes (juce::Colour (Palette::black), 0.2f * fade));
        // Drawn before the text so that it lies beneath. Both copies get the same width and
        // minimum scale, so a long text is squeezed alike in both.
        g.drawFittedText (label.getText(), left + offset, offset + 1, width, height, justification, 1, minimumHorizontalScale);
    }

    g.setColour (LookDrawing::alphaTimes (label.findColour (juce::Label::textColourId), fade));
    g.drawFittedText (label.getText(), left, 1, width, height, justification, 1, minimumHorizontalScale);
}

void drawComboArrow (juce::Graphics& g, int width, int height, juce::ComboBox& box, float scale)
{
    // A box of 100 x 24 at scale 1 gives top = 10 and a triangle from (88, 10) and (94, 10) down
    // to (91, 15).
    const auto top = ((float) height - 4.0f * scale) * 0.5f;
    const auto w = (float) width;

    juce::Path arrow;
    arrow.addTriangle (w - 12.0f * scale, top, w - 6.0f * scale, top, w - 9.0f * scale, top + 5.0f * scale);

    // A disabled box fades: JUCE keeps a plain colour's opacity in its alpha.
    const auto colour = LookDrawing::alphaTimes (box.findColour (juce::ComboBox::textColourId), 0.5f);
    // The factors apply in turn, each rounded: an opaque colour goes from 255 to 128, then to 38
    // when disabled.
    g.setColour (LookDrawing::alphaTimes (colour, box.isEnabled() ? 1.0f : 0.3f));
    g.fillPath (arrow);
}

juce::Label* createValueBox (juce::Slider& slider, const juce::Font& font, float scale)
{
    // The label is held by the unique_ptr while it is set up and handed over by release, after
    // which the receiver of the raw pointer must delete it.
    auto label = std::make_unique<juce::Label>();
    const auto bar = slider.getSliderStyle() == juce::Slider::LinearBar;
    const auto boxBackground = slider.findColour (juce::Slider::textBoxBackgroundColourId);
    const auto boxOutline = slider.findColour (juce::Slider::textBoxOutlineColourId);

    label->setFont (font);
    label->setJustificationType (juce::Justification::left);
    label->setColour (juce::Label::textColourId, slider.findColour (juce::Label::textColourId));
    label->setColour (juce::Label::backgroundColourId, bar ? juce::Colour (Palette::transparent) : boxBackground);
    label->setColour (juce::Label::outlineColourId, boxOutline);
    // The TextEditor colours apply to the editor the label opens for typing, so the text can
    // change colour while it is edited.
    label->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setColour (juce::TextEditor::backgroundColourId, boxBackground.withAlpha ((juce::uint8) (bar ? 179 : 255))); // 0.7 or 1.0
    label->setColour (juce::TextEditor::outlineColourId, boxOutline);
    // Truncated to whole pixels: 50 x 20 at scale 1.0 and 63 x 25 at 1.25.
    label->setSize (LookDrawing::scaledInt (50.5f, scale), LookDrawing::scaledInt (20.5f, scale));
    return label.release();
}
} // namespace LeafDrawing
