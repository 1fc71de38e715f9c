#pragma once

#include "framework/parameters/BaseDistanceParameter.h"
#include "framework/parameters/Parameter.h"

/** A Parameter (or one of its kinds) that shows its metric value in either unit system.

    Imperial texts end in "i" so that a stored text reads back right in either mode:
    "0.98i" on a micrometre parameter reads as 24.892.
*/
template <typename Kind = Parameter>
class DistanceParameter : public Kind, public BaseDistanceParameter
{
public:
    template <typename... KindArguments>
    explicit DistanceParameter (DistanceUnitType type, KindArguments&&... arguments)
        : Kind (std::forward<KindArguments> (arguments)...)
        , BaseDistanceParameter (type)
    {
    }

    float getNormalisedRulerStep (bool visible) const override
    {
        if (! isImperial())
            return Kind::getNormalisedRulerStep (visible);

        return getImperialRulerStep (this->minimum, this->maximum, this->visibleMinimum, this->visibleMaximum, visible, this->decimals, unitType);
    }

    juce::String getTextWithUnitForNormalised (float normalised) const override
    {
        return formatDistance (this->normalisedToValue (normalised), unitType, this->decimals, isImperial(), true);
    }

    juce::String getTextForValue (double x) const override
    {
        if (! isImperial())
            return Kind::getTextForValue (x);

        return formatDistance (x, unitType, this->decimals, true, false) + imperialSuffix;
    }

    bool getValueForText (const juce::String& text, double& result) const override
    {
        if (! text.endsWithChar (imperialSuffix))
            return Kind::getValueForText (text, result);

        double imperialValue = 0.0;

        if (! Kind::getValueForText (text.dropLastCharacters (1), imperialValue))
        {
            result = imperialValue; // the current value, already metric
            return false;
        }

        result = imperialToMetric (imperialValue, unitType);
        return true;
    }

    /** Typed numbers are taken in the unit system being shown. */
    bool getNormalisedForParsedText (const juce::String& text, float& normalised) const override
    {
        double x = 0.0;
        bool ok = false;

        if (text.endsWithChar (imperialSuffix))
        {
            ok = getValueForText (text, x);
        }
        else
        {
            ok = this->parseValue (text, x);

            if (ok && isImperial())
                x = imperialToMetric (x, unitType);
        }

        normalised = this->valueToNormalised (x);
        return ok;
    }

private:
    static constexpr juce::juce_wchar imperialSuffix = 'i';
};
