#pragma once

#include "gui/toolkit/components/ScalableView.h"

/** The decibel scale beside the level meter: a short line every decibel (every 2 dB on the
    long ranges that start at -52, -60, -70 or -80 dB) and a label with a longer line on
    every labelInterval-th whole decibel.
*/
class LevelMeterScale : public ScalableView
{
public:
    LevelMeterScale();

    /** A label every n-th whole decibel; n below 1 counts as 1. No repaint. */
    void setLabelInterval (int n);
    int getLabelInterval() const noexcept { return labelInterval; }

    void paint (juce::Graphics&) override;

    juce::Colour lineColour { 0xffffffff };

private:
    int labelInterval = 3;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeterScale)
};
