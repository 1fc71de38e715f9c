/*
 * Passes the slider to drawKnob with arcFromTop, leaving the given position and angles unused.
 */
#include "gui/toolkit/looks/custom/LookAndFeelGRSlider.h"

void LookAndFeelGRSlider::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float, float, float, juce::Slider& slider)
{
    drawKnob (g, x, y, width, height, slider, arcFromTop);
}
