#pragma once

#include "gui/toolkit/looks/LookAndFeelCustom.h"

/** Knobs whose value arc starts at the right end of the track and runs back to the value. */
class LookAndFeelInvertedSlider : public LookAndFeelCustom
{
public:
    LookAndFeelInvertedSlider() = default;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelInvertedSlider)
};
