/*
 * Fills its whole area with opaque black, whatever its size.
 */
#include "gui/shell/editor/Curtain.h"

Curtain::Curtain()
    : juce::Component (juce::String())
{
}

void Curtain::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}
