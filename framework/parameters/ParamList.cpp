/*
 * Holds owned parameters in slots whose number is fixed at construction; lookups fall back to one
 * shared invalid parameter, so callers get a usable reference without testing for null.
 */
#include "framework/parameters/ParamList.h"

// A negative count becomes zero, because the cast to size_t would turn it into a huge size.
ParamList::ParamList (int count)
    : parameters ((size_t) juce::jmax (0, count))
{
}

ParamList::~ParamList() = default;

void ParamList::setParameter (int index, std::unique_ptr<Parameter> parameter)
{
    if (isValidIndex (index))
        parameters[(size_t) index] = std::move (parameter);
}

Parameter& ParamList::getParameter (int index) const noexcept
{
    if (isValidIndex (index) && parameters[(size_t) index] != nullptr)
        return *parameters[(size_t) index];

    return Parameter::invalid;
}

void ParamList::buildDefaultSnapPoints()
{
    for (auto& parameter : parameters)
    {
        if (parameter == nullptr)
            return;

        if (parameter->getNumSteps() == 0)
            parameter->buildSnapPointsFromRuler();
    }

    initialised = true;
}

void ParamList::markAllForEditor() noexcept
{
    for (auto& parameter : parameters)
        if (parameter != nullptr)
            parameter->setChangeFlags (Parameter::changeEditor);
}
