#pragma once

#include "gui/toolkit/looks/custom/LookAndFeelIconButton.h"

/** The icon button with a disc outline as its icon. */
class LookAndFeelDiscIconButton : public LookAndFeelIconButton
{
public:
    LookAndFeelDiscIconButton() = default;

    /** The disc outline fitted into the area, proportions kept and centred. */
    void drawIcon (juce::Graphics&, juce::Rectangle<int> area) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelDiscIconButton)
};
