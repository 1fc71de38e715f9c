#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A plain component whose paint and resized do nothing and which holds no scale: the
    base of the product's frequency display and its background grid.
*/
class ScalableComponent : public juce::Component
{
public:
    ScalableComponent() = default;

    void paint (juce::Graphics&) override {}
    void resized() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScalableComponent)
};
