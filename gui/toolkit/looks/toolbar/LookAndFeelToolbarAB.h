#pragma once

#include "gui/toolkit/looks/toolbar/LookAndFeelToolbar.h"

/** The A/B compare toggle while A is active: "A" bright, "B" dim. */
class LookAndFeelToolbarAB : public LookAndFeelToolbar
{
public:
    LookAndFeelToolbarAB() = default;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelToolbarAB)
};
