#pragma once

#include "framework/parameters/Parameter.h"

/** An integer parameter whose steps may be named: the label text lists one choice per step from
    the minimum up, e.g. "7|10|12".
*/
class DiscreteParameter : public Parameter
{
public:
    DiscreteParameter (const juce::String& idText, const juce::String& nameText, const juce::String& unitText, int minimumValue, int maximumValue, int defaultValueToUse, const juce::String& choiceText = {}, juce::uint32 kindFlagsToUse = 0);

    int getNumSteps() const noexcept override;
    void setMinMax (double newMinimum, double newMaximum) override;

    /** The value unrounded: choices are picked by index. */
    double getDspValue() const noexcept override;
    juce::String getTextForValue (double x) const override;

    /** A choice text wins over a number: "45" picks the choice "45", not the number 45. */
    bool getValueForText (const juce::String& text, double& result) const override;
};
