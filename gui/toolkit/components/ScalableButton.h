#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A button that carries a UI scale factor: the base of the LED and of the inspection
    page's light-source button. It has no setter: the owner writes scale, then repaints.
*/
class ScalableButton : public juce::Button
{
public:
    ScalableButton();

    void paintButton (juce::Graphics&, bool, bool) override {}
    void resized() override {}

    bool needsLayout = false; // nothing reads it
    float scale = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScalableButton)
};
