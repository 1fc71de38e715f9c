#pragma once

#include "framework/parameters/Parameter.h"

/** A level in dB, shown with one decimal, whose processing value is the gain factor. */
class DecibelParameter : public Parameter
{
public:
    /** The decimals and kind flags arguments are ignored: a level always has one decimal and no flags. */
    DecibelParameter (const juce::String& idText, const juce::String& nameText, const juce::String& unitText, double minimumValue, double maximumValue, double defaultValueToUse, int unusedDecimals = 1, const juce::String& labelText = {}, juce::uint32 unusedKindFlags = 0);

    /** decibelsToGain of the rounded value. */
    double getDspValue() const noexcept override;
    bool isLinearScale() const noexcept override;
};
