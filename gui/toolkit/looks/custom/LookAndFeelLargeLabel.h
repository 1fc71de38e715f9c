#pragma once

#include "gui/toolkit/looks/LookAndFeelCustom.h"

/** Captions and values in bold 17 x scale without a shadow, never squashed: the values of
    the meters, the inspection page and the marker panel. */
class LookAndFeelLargeLabel : public LookAndFeelCustom
{
public:
    LookAndFeelLargeLabel() = default;

    void drawLabel (juce::Graphics&, juce::Label&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelLargeLabel)
};
