/*
 * Fills its whole area with one of two colours, chosen by a flag.
 */
#include "gui/toolkit/meters/views/ColourSwatch.h"

void ColourSwatch::setOn (bool shouldBeOn)
{
    if (shouldBeOn == on)
        return;

    on = shouldBeOn;
    repaint();
}

void ColourSwatch::paint (juce::Graphics& g)
{
    g.fillAll (on ? onColour : offColour);
}
