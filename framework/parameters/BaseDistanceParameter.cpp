/*
 * Switches a distance parameter between unit systems and raises its change flags only when the
 * processing value differs afterwards.
 */
#include "framework/parameters/BaseDistanceParameter.h"

#include "framework/parameters/Parameter.h"

BaseDistanceParameter::~BaseDistanceParameter() = default;

void BaseDistanceParameter::setImperial (bool shouldBeImperial)
{
    if (imperial.load() == shouldBeImperial)
        return;

    // The mix-in always sits beside a Parameter in a DistanceParameter.
    auto* parameter = dynamic_cast<Parameter*> (this);

    if (parameter == nullptr)
    {
        imperial = shouldBeImperial;
        return;
    }

    // Read before the switch, because an override of getDspValue may depend on the unit system.
    const auto before = parameter->getDspValue();
    imperial = shouldBeImperial;

    if (parameter->getDspValue() != before)
        parameter->setChangeFlags (Parameter::changeValue);
}
