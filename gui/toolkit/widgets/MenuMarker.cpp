/*
 * Fills the bounds with an ellipse and draws the icon over it in white, sized by the component's
 * height.
 */
#include "gui/toolkit/widgets/MenuMarker.h"

#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/fonts/IconFont.h"

void MenuMarker::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (juce::Colour (badgeColour));
    g.fillEllipse (bounds);

    g.setColour (juce::Colour (Palette::white));
    drawIconGlyph (g, iconCodePoint, bounds.getHeight(), bounds);
}
