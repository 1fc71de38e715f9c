/*
 * Holds a mode's name and two colours, and paints them in proportion to the component's height
 * alone.
 */
#include "gui/inspection/illustrations/LightColourMenuItem.h"

#include "gui/toolkit/fonts/FontRegistry.h"

void LightColourMenuItem::set (const juce::String& newName, juce::Colour newColourA, juce::Colour newColourB)
{
    name = newName;
    colourA = newColourA;
    colourB = newColourB;
    repaint();
}

void LightColourMenuItem::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();
    const auto swatch = h / 2.0f;

    g.setColour (colourA);
    g.fillRect (0.0f, h / 4.0f, swatch, swatch);
    g.setColour (colourB);
    // At a height of 40 the swatches are 20 square at x 0 and 30; the name starts at x 60,
    // baseline 30.
    g.fillRect (0.75f * h, h / 4.0f, swatch, swatch);

    g.setColour (juce::Colours::white);
    g.setFont (FontRegistry::getSemiboldFont (h / 2.0f));
    g.drawSingleLineText (name, (int) (1.5f * h), (int) (0.75f * h));
}
