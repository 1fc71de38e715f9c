#pragma once

#include "gui/toolkit/looks/LookAndFeelCustom.h"

/** Labels in bold 15 x scale over a soft shadow, squashed to 75 % at most: the units of the
    meters. */
class LookAndFeelSmallLabel : public LookAndFeelCustom
{
public:
    LookAndFeelSmallLabel() = default;

    void drawLabel (juce::Graphics&, juce::Label&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelSmallLabel)
};
