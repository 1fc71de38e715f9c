#pragma once

#include "gui/toolkit/looks/toolbar/LookAndFeelToolbar.h"

/** The A/B compare toggle while B is active: "B" bright, "A" dim. */
class LookAndFeelToolbarBA : public LookAndFeelToolbar
{
public:
    LookAndFeelToolbarBA() = default;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelToolbarBA)
};
