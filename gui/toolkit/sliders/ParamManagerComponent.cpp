/*
 * Binding goes through the virtual setParameter, so a derived control has taken its range and
 * texts before isBound turns true. Calling setParameter directly leaves isBound as it was.
 */
#include "gui/toolkit/sliders/ParamManagerComponent.h"

#include "framework/parameters/ParamController.h"

void ParamManagerComponent::setParameter (Parameter* newParameter, int index)
{
    parameter = newParameter;
    parameterIndex = index;
}

void ParamManagerComponent::bindToParameter (ParamController& controller, int index)
{
    setParameter (&controller.getParameter (index), index);
    isBound = true;
}
