#pragma once

#include <juce_graphics/juce_graphics.h>

/** The raised dark frame of the lathe page's pop-up panels (the settings panels and the
    marker list): a rounded body over a soft shadow, lifted by 2 x scale, with a lighter rim.
*/
namespace PanelFrame
{
void paint (juce::Graphics&, int width, int height, float scale);
} // namespace PanelFrame
