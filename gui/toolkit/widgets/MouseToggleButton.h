#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The slider-mode toggle of the settings page: a mouse outline between the roles of its
    two buttons. Toggled on, the left button drags "Continuous" and the right one
    "Stepped"; toggled off, the roles swap sides.
*/
class MouseToggleButton : public juce::ToggleButton
{
public:
    MouseToggleButton();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    /** The label drawn on the left, then the one on the right, for the current state. */
    std::pair<juce::String, juce::String> getLabels() const;

private:
    juce::Path mouseIconPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MouseToggleButton)
};
