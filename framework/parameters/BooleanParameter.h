#pragma once

#include "framework/parameters/Parameter.h"

/** A two-state switch on 0..1; the label text names the two states, e.g. "Off|On". */
class BooleanParameter : public Parameter
{
public:
    BooleanParameter (const juce::String& idText, const juce::String& nameText, const juce::String& unitText, bool defaultState, const juce::String& labelText = {}, juce::uint32 kindFlagsToUse = 0);

    int getNumSteps() const noexcept override;

    /** The range stays 0..1 whatever is asked. */
    void setMinMax (double newMinimum, double newMaximum) override;
    juce::String getTextForValue (double x) const override;
};
