/*
 * Draws a button's text as an icon glyph through the parent's text helper, choosing the colour
 * from the hover and press flags.
 */
#include "gui/toolkit/looks/custom/LookAndFeelNakedButtonSymbol.h"

#include "gui/toolkit/looks/custom/LeafDrawing.h"

void LookAndFeelNakedButtonSymbol::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    const auto colourId = highlighted || down ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    drawNakedButtonText (g, button, LeafDrawing::iconFont ((float) button.getHeight() / 1.2f), button.findColour (colourId));
}
