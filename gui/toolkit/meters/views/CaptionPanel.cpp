/*
 * Paints a rounded panel as stacked fills, then writes the caption near its bottom edge. Corner,
 * font and text position follow the scale.
 */
#include "gui/toolkit/meters/views/CaptionPanel.h"

#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/meters/views/MeterDrawing.h"

using MeterDrawing::rounded;

void CaptionPanel::setCaption (const juce::String& newCaption)
{
    if (newCaption == caption)
        return;

    caption = newCaption;
    repaint();
}

void CaptionPanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto corner = 5.0f * scale;

    // The later fills are inset by 1 px at any scale, so this lighter one remains visible as a
    // thin border.
    g.setColour (juce::Colour (0xff343434));
    g.fillRoundedRectangle (bounds, corner);

    // Two fills of the inset body: the second, darker one is what shows.
    for (const auto argb : { 0xff303030u, 0xff151515u })
    {
        g.setColour (juce::Colour (argb));
        g.fillRoundedRectangle (bounds.reduced (1.0f), corner);
    }

    g.setColour (juce::Colour (0xfff2f2f2));
    g.setFont (FontRegistry::getBoldFont (11.5f * scale));
    // At scale 1 the text box starts 17 px above the bottom and is 16 px high, leaving 1 px below
    // it.
    g.drawText (caption, 0, getHeight() - rounded (17.0f, scale), getWidth(), rounded (16.0f, scale), juce::Justification::centred, false);
}
