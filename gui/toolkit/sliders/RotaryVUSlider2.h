#pragma once

#include "gui/toolkit/sliders/RotaryVUSlider.h"

/** The VU knob of the product editor: its ring follows the knob painter's 280-degree scale
    over the square at the top of the slider, and it paints below its text box.
*/
class RotaryVUSlider2 : public RotaryVUSlider
{
public:
    RotaryVUSlider2() = default;

    void updateVU() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotaryVUSlider2)
};
