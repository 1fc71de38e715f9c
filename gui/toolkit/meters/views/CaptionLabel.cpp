/*
 * Draws one centred line of bold text sized by the scale. A change of textColour alone does not
 * repaint; the owner must ask for it.
 */
#include "gui/toolkit/meters/views/CaptionLabel.h"

#include "gui/toolkit/fonts/FontRegistry.h"

void CaptionLabel::setText (const juce::String& newText)
{
    if (newText == text)
        return;

    text = newText;
    repaint();
}

void CaptionLabel::paint (juce::Graphics& g)
{
    g.setColour (textColour);
    g.setFont (FontRegistry::getBoldFont (10.0f * scale));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
}
