/*
 * Turns a level held in dB into a gain factor for processing, rounding first so that levels which
 * round alike give the same gain.
 */
#include "framework/parameters/DecibelParameter.h"

DecibelParameter::DecibelParameter (const juce::String& idText, const juce::String& nameText, const juce::String& unitText, double minimumValue, double maximumValue, double defaultValueToUse, int, const juce::String& labelText, juce::uint32)
    : Parameter (idText, nameText, unitText, minimumValue, maximumValue, defaultValueToUse, 1, labelText, 0)
{
    typeName = "DecibelParameter";
}

double DecibelParameter::getDspValue() const noexcept
{
    return decibelsToGain (roundValue (getValue()));
}

bool DecibelParameter::isLinearScale() const noexcept { return false; }
