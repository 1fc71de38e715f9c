#pragma once

#include "gui/toolkit/looks/LookAndFeelCustom.h"

/** Knobs whose value arc starts at the top and runs to the value on either side: gain
    reduction and other values centred on zero. */
class LookAndFeelGRSlider : public LookAndFeelCustom
{
public:
    LookAndFeelGRSlider() = default;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelGRSlider)
};
