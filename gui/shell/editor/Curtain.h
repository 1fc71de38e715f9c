#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The black cover over a new editor during its first ticks, so that controls are not seen
    before their first refresh.
*/
class Curtain : public juce::Component
{
public:
    Curtain();

    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Curtain)
};
