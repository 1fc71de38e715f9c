#include "framework/parameters/BooleanParameter.h"

BooleanParameter::BooleanParameter (const juce::String& idText, const juce::String& nameText, const juce::String& unitText, bool defaultState, const juce::String& labelText, juce::uint32 kindFlagsToUse)
    : Parameter (idText, nameText, unitText, 0.0, 1.0, defaultState ? 1.0 : 0.0, 0, labelText, kindFlagsToUse)
{
    // Stored texts and other instances compare this name; it is historical, not a typo to fix.
    typeName = "TimeParameter";
}

int BooleanParameter::getNumSteps() const noexcept { return 2; }

void BooleanParameter::setMinMax (double, double)
{
    Parameter::setMinMax (0.0, 1.0);
}

juce::String BooleanParameter::getTextForValue (double x) const
{
    return x < 0.5 ? minimumLabel : maximumLabel;
}
