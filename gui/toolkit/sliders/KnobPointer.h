#pragma once

#include <juce_graphics/juce_graphics.h>

/** Paints a white pointer tick with a soft shadow on the 264-degree scale, in the square at
    the top of the box, centred horizontally; x and y are not used. The tick is never less
    than 1.2 px wide, however small the knob.
*/
void drawKnobPointer (juce::Graphics& g, int x, int y, int width, int height, float proportion, float scale);
