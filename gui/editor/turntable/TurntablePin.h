#pragma once

#include "gui/toolkit/components/ScalableComp.h"

/** The spindle pin standing out of the disc's centre; cached as an image like the platter. */
class TurntablePin : public ScalableComp
{
public:
    TurntablePin();

    using ScalableComp::setScale;
    void setScale (float newScale) override;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TurntablePin)
};
