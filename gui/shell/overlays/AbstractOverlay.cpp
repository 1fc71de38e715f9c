/*
 * Keeps the UI scale and draws the two embossed text styles that overlays share. A new scale is
 * stored first, then laid out, then painted, so a subclass's resized already reads the new value.
 */
#include "gui/shell/overlays/AbstractOverlay.h"

#include "gui/toolkit/fonts/FontRegistry.h"

AbstractOverlay::AbstractOverlay()
    : juce::Component (juce::String())
{
    setBufferedToImage (true);
}

void AbstractOverlay::setScale (float newScale)
{
    if (newScale == scale)
        return;

    scale = newScale;
    resized();
    repaint();
}

void AbstractOverlay::drawText (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height, bool bold, juce::Justification justification, bool useColour, juce::Colour colour, float fontHeight)
{
    g.setFont (bold ? FontRegistry::getBoldFont (fontHeight) : FontRegistry::getRegularFont (fontHeight));

    // The light copy goes down first, so that the text covers it except for the lower rim.
    g.setColour (juce::Colour (0x7fffffff));
    g.drawText (text, x, y + 1, width, height, justification, true);

    g.setColour (useColour ? colour : juce::Colour (0x55000000));
    g.drawText (text, x, y, width, height, justification, true);
}

void AbstractOverlay::drawShadowedText (juce::Graphics& g, const juce::String& text, int x, int baselineY, int maxLineWidth, juce::Colour colour)
{
    // Unlike drawText, this multiplies the font height by the scale itself.
    g.setFont (FontRegistry::getRegularFont (14.0f * scale));

    g.setColour (juce::Colour (0x99ffffff));
    g.drawMultiLineText (text, x, baselineY + 1, maxLineWidth, juce::Justification::left, 0.0f);

    g.setColour (colour);
    g.drawMultiLineText (text, x, baselineY, maxLineWidth, juce::Justification::left, 0.0f);
}
