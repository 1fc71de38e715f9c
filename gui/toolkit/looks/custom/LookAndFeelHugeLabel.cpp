/*
 * Draws a label's text in a fixed bold size over its full bounds, ignoring its border and own
 * font.
 */
#include "gui/toolkit/looks/custom/LookAndFeelHugeLabel.h"

#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/looks/LookDrawing.h"

void LookAndFeelHugeLabel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.setFont (FontRegistry::getBoldFont (100.0f * scale));
    g.setColour (LookDrawing::alphaTimes (label.findColour (juce::Label::textColourId), label.isEnabled() ? 1.0f : 0.5f));
    // A minimum scale of 1.0 keeps the letters from being squeezed.
    g.drawFittedText (label.getText(), 0, 0, label.getWidth(), label.getHeight(), label.getJustificationType(), 1, 1.0f);
}
