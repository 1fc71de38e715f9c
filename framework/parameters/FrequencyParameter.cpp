/*
 * Maps a frequency to the 0..1 scale through logarithms, so equal slider distances are equal
 * ratios. The logarithms of both range ends are cached and must follow every range change, since
 * both conversions use them. Processing values and texts share one threshold for switching between
 * whole Hz and tenths of a kHz. Stored and typed texts go through one parser that differs only in
 * guessing a missing kilo.
 */
#include "framework/parameters/FrequencyParameter.h"

#include "framework/parameters/NumberText.h"

#include <cmath>

FrequencyParameter::FrequencyParameter (const juce::String& idText, const juce::String& nameText, double minimumHz, double maximumHz, double defaultHz, int, const juce::String& labelText, juce::uint32)
    : Parameter (idText, nameText, "Hz", minimumHz, maximumHz, defaultHz, 1, labelText, kindSampleRateDependent)
    , logMinimum (std::log (minimumHz))
    , logMaximum (std::log (maximumHz))
{
    typeName = "FrequencyParameter";
    // The base constructor cannot reach this class's override, so the normalised value is worked
    // out again once the logarithms exist.
    normalisedValue.store (valueToNormalised (getValue()));
}

void FrequencyParameter::setMinMax (double newMinimum, double newMaximum)
{
    Parameter::setMinMax (newMinimum, newMaximum);
    logMinimum = std::log (newMinimum);
    logMaximum = std::log (newMaximum);
}

double FrequencyParameter::getDspValue() const noexcept
{
    const auto v = getValue();

    if (v <= kiloThresholdHz)
        return roundToDecimals (v, 0);

    // Rounds in kHz and scales back: 2560 becomes 2.6 and then 2600.
    return roundToDecimals (v / 1000.0, 1) * 1000.0;
}

double FrequencyParameter::normalisedToValue (float normalised) const noexcept
{
    const auto n = curve.empty() ? normalised : applyCurve (normalised, false);

    // The ends return the exact limits, which exp of a logarithm might miss by a rounding error.
    if (n <= 0.0f)
        return minimum;

    if (n >= 1.0f)
        return maximum;

    // In a range of 20 to 20000 Hz, 0.5 gives about 632 Hz, the geometric mean.
    return std::exp (logMinimum + (double) n * (logMaximum - logMinimum));
}

float FrequencyParameter::valueToNormalised (double x) const noexcept
{
    const auto span = logMaximum - logMinimum;

    // A range that does not lie above 0 Hz has no logarithmic scale.
    if (! (span > 0.0) || ! std::isfinite (span))
        return 0.0f;

    const auto d = (float) ((std::log (clampToRange (x)) - logMinimum) / span);
    return curve.empty() ? d : applyCurve (d, true);
}

juce::String FrequencyParameter::getTextForValue (double x) const
{
    return getTextForValueWithUnit (x, false);
}

juce::String FrequencyParameter::getTextWithUnitForValue (double x) const
{
    const auto text = getTextForValueWithUnit (x, true);

    // An end label replaces the number, so no unit may follow it.
    if (unit.isEmpty() || endLabelFor (x).isNotEmpty())
        return text;

    return text + (x <= kiloThresholdHz ? " Hz" : " kHz");
}

juce::String FrequencyParameter::getTextForValueWithUnit (double x, bool kiloText) const
{
    const auto endLabel = endLabelFor (x);

    if (endLabel.isNotEmpty())
        return endLabel;

    if (x <= kiloThresholdHz)
        return detail::formatRounded (x);

    const auto kiloHz = roundToDecimals (x / 1000.0, 1);
    return kiloText ? detail::formatFixed (kiloHz, 1) : detail::formatRounded (kiloHz * 1000.0);
}

bool FrequencyParameter::getValueForText (const juce::String& text, double& result) const
{
    return parseText (text, result, false);
}

bool FrequencyParameter::parseValue (const juce::String& text, double& result) const
{
    return parseText (text, result, true);
}

bool FrequencyParameter::isLinearScale() const noexcept { return false; }

bool FrequencyParameter::parseText (const juce::String& text, double& result, bool automaticKilo) const
{
    result = getValue();
    double number = 0.0;

    // A decimal comma is accepted as well as a point.
    if (detail::readNumber (text.replaceCharacter (',', '.'), number))
    {
        const auto kilo = number * 1000.0;

        // With a range of 20 to 20000, a typed "5" becomes 5000, while "30" already lies in range
        // and stays 30.
        if (text.containsChar ('k') || text.containsChar ('K'))
            number = kilo;
        else if (automaticKilo && number < minimum && kilo >= minimum && kilo <= maximum)
            number = kilo;

        // The number read was finite, but multiplying by 1000 can overflow.
        if (! std::isfinite (number))
            return false;

        result = number;
        return true;
    }

    return readEndLabel (text, result);
}
