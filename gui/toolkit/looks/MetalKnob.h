#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Paints a rotary slider as a machined metal knob on the 264-degree scale: drop shadows,
    a graded rim, grip ridges and a white pointer that turn with the value, a scalloped cap,
    a textured centre and a faint grain that turns with the value.

    The knob fills the square at the top of the box, centred horizontally, no larger than
    maximumDiameter when that is > 0. The value is read from the slider as a proportion of
    its range, limited to 0..1 (a non-finite or empty range counts as 0).
*/
void drawMetalKnob (juce::Graphics& g, int x, int y, int width, int height, int maximumDiameter, juce::Slider& slider, float scale);

/** The details that change with the knob's size class (0..3, from its nominal width). */
struct MetalKnobClass
{
    int index;
    int ridges; // grip ridges around the rim
    int capPoints; // points of the scalloped cap
    float pointerHalfWidthRadians;
    float centreInset, textureInset; // proportions of the knob diameter
};

MetalKnobClass getMetalKnobClass (int width, float scale) noexcept;
