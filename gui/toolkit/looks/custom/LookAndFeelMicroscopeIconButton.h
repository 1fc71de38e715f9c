#pragma once

#include "gui/toolkit/looks/custom/LookAndFeelIconButton.h"

/** The icon button with a microscope outline as its icon. */
class LookAndFeelMicroscopeIconButton : public LookAndFeelIconButton
{
public:
    LookAndFeelMicroscopeIconButton() = default;

    /** The microscope outline fitted into the area, proportions kept and centred. */
    void drawIcon (juce::Graphics&, juce::Rectangle<int> area) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelMicroscopeIconButton)
};
