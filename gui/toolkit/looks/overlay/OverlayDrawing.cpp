/*
 * Paints a label's background and then its text in two passes, white first, so that the text
 * colour lands on top.
 */
#include "gui/toolkit/looks/overlay/OverlayDrawing.h"

namespace OverlayDrawing
{
void drawLabelOverWhite (juce::Graphics& g, juce::Label& label, const juce::Font& font, juce::Colour textColour)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (label.isBeingEdited())
    {
        if (label.isEnabled())
            g.setColour (label.findColour (juce::Label::outlineColourId));

        return;
    }

    const auto border = label.getBorderSize();
    const auto width = label.getWidth(), height = label.getHeight();

    g.setFont (font);
    g.setColour (juce::Colours::white);
    // A horizontal scale of 1.0 forbids squeezing, so text too long for the one line is cut short
    // with an ellipsis instead.
    g.drawFittedText (label.getText(), border.getLeft(), border.getTop() + 1, width, height, label.getJustificationType(), 1, 1.0f);
    g.setColour (textColour);
    g.drawFittedText (label.getText(), border.getLeft(), border.getTop(), width, height, label.getJustificationType(), 1, 1.0f);
}
} // namespace OverlayDrawing
