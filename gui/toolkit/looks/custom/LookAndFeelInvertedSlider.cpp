/*
 * Draws rotary sliders through the inherited drawKnob, passing arcFromRight to choose how the arc
 * runs.
 */
#include "gui/toolkit/looks/custom/LookAndFeelInvertedSlider.h"

void LookAndFeelInvertedSlider::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float, float, float, juce::Slider& slider)
{
    drawKnob (g, x, y, width, height, slider, arcFromRight);
}
