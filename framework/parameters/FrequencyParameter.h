#pragma once

#include "framework/parameters/Parameter.h"

/** A frequency on a logarithmic scale, shown in Hz up to 2500 and in kHz above. Its processing
    value is whole Hz up to 2500 and steps of 100 Hz above. It never applies the inverted flag.
*/
class FrequencyParameter : public Parameter
{
public:
    /** The unit is "Hz"; decimals and kind flags arguments are ignored: one decimal, and the
        sample-rate dependent flag, always.
    */
    FrequencyParameter (const juce::String& idText, const juce::String& nameText, double minimumHz, double maximumHz, double defaultHz, int unusedDecimals = 1, const juce::String& labelText = {}, juce::uint32 unusedKindFlags = 0);

    void setMinMax (double newMinimum, double newMaximum) override;
    double getDspValue() const noexcept override;
    double normalisedToValue (float normalised) const noexcept override;
    float valueToNormalised (double x) const noexcept override;
    juce::String getTextForValue (double x) const override;
    juce::String getTextWithUnitForValue (double x) const override;

    /** Reads "17000", "17k" or "17 kHz"; stored texts take no automatic kilo. */
    bool getValueForText (const juce::String& text, double& result) const override;

    /** Typed input: a number below the range whose thousandfold lies in it is read as kHz. */
    bool parseValue (const juce::String& text, double& result) const override;
    bool isLinearScale() const noexcept override;

    /** The number in Hz, or in kHz with one decimal above 2500 when kiloText is set. */
    virtual juce::String getTextForValueWithUnit (double x, bool kiloText) const;

    /** Where the texts switch from Hz to kHz. */
    static constexpr double kiloThresholdHz = 2500.0;

private:
    bool parseText (const juce::String& text, double& result, bool automaticKilo) const;

    double logMinimum, logMaximum;
};
