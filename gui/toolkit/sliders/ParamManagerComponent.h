#pragma once

class Parameter;
class ParamController;

/** The mix-in by which a control binds to one parameter of the processor, by index.

    The parameter is not owned: the processor's parameter list outlives its editor's
    controls. A bad index binds the shared invalid parameter, which reads 0 and ignores
    writes.
*/
class ParamManagerComponent
{
public:
    ParamManagerComponent() = default;
    virtual ~ParamManagerComponent() = default;

    /** Stores the parameter and its index; controls take their range, steps and texts here. */
    virtual void setParameter (Parameter* newParameter, int index);

    /** Binds to the parameter at the index of the controller's list. */
    void bindToParameter (ParamController& controller, int index);

    Parameter* getBoundParameter() const noexcept { return parameter; }
    int getParameterIndex() const noexcept { return parameterIndex; }
    bool isBoundToParameter() const noexcept { return isBound; }

protected:
    Parameter* parameter = nullptr;
    int parameterIndex = -1;
    bool isBound = false;
};
