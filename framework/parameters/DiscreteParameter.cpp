/*
 * Gives an integer parameter named steps: the text of a value is found by its distance from the
 * minimum, and reading a text reverses that.
 */
#include "framework/parameters/DiscreteParameter.h"

#include "framework/parameters/NumberText.h"

#include <cmath>

DiscreteParameter::DiscreteParameter (const juce::String& idText, const juce::String& nameText, const juce::String& unitText, int minimumValue, int maximumValue, int defaultValueToUse, const juce::String& choiceText, juce::uint32 kindFlagsToUse)
    : Parameter (idText, nameText, unitText, minimumValue, maximumValue, defaultValueToUse, 0, choiceText, kindFlagsToUse)
{
    typeName = "DiscreteParameter";
    // The label text lists choices here, so no end or middle label may stand for a value.
    minimumLabel.clear();
    maximumLabel.clear();
    middleLabel.clear();
}

int DiscreteParameter::getNumSteps() const noexcept
{
    // Both ends count as steps: 7 to 12 gives 6.
    return (int) std::floor (maximum - minimum + 1.0);
}

void DiscreteParameter::setMinMax (double newMinimum, double newMaximum)
{
    Parameter::setMinMax (newMinimum, newMaximum);
}

double DiscreteParameter::getDspValue() const noexcept { return getValue(); }

juce::String DiscreteParameter::getTextForValue (double x) const
{
    if (labels.isEmpty())
    {
        const auto endLabel = endLabelFor (x);
        return endLabel.isNotEmpty() ? endLabel : detail::formatRounded (x);
    }

    // With a minimum of 7, the value 9 picks label 2; an index outside the list gives an empty
    // text.
    const auto index = detail::roundToInt (x - minimum);
    return juce::isPositiveAndBelow (index, labels.size()) ? labels[index] : juce::String();
}

bool DiscreteParameter::getValueForText (const juce::String& text, double& result) const
{
    result = getValue();
    auto ok = detail::readNumber (text, result) || readEndLabel (text, result);

    // Runs after the number was read so that a match overwrites it: with minimum 0 and "15|30|45",
    // the text "45" gives 2.
    for (int i = 0; i < labels.size(); ++i)
    {
        if (text.equalsIgnoreCase (labels[i]))
        {
            result = minimum + i;
            ok = true;
        }
    }

    return ok;
}
