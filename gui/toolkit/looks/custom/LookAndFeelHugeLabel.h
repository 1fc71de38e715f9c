#pragma once

#include "gui/toolkit/looks/LookAndFeelCustom.h"

/** One big caption in bold 100 x scale over the whole label: the turntable's speed. */
class LookAndFeelHugeLabel : public LookAndFeelCustom
{
public:
    LookAndFeelHugeLabel() = default;

    void drawLabel (juce::Graphics&, juce::Label&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelHugeLabel)
};
