#pragma once

#include "gui/toolkit/looks/ScalableLookAndFeel.h"

/** The large bold titles of overlay pages: near-black over a white copy 1 px lower. */
class LookAndFeelBigLabel : public juce::ScalableLookAndFeel
{
public:
    LookAndFeelBigLabel() = default;

    void drawLabel (juce::Graphics&, juce::Label&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelBigLabel)
};
