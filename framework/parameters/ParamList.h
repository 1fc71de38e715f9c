#pragma once

#include "framework/parameters/Parameter.h"

#include <memory>
#include <vector>

/**
    A fixed-size list of owned Parameters addressed by index: the base of the product's
    ParamManager and of the GlobalParamList. Slots are empty until set; every lookup by an
    index outside the list, or of an empty slot, answers Parameter::invalid.
*/
class ParamList
{
public:
    explicit ParamList (int count);
    virtual ~ParamList();

    /** Puts the parameter into its slot and deletes the one it replaces. An index outside the
        list stores nothing; the parameter handed over is then deleted, never leaked.
    */
    virtual void setParameter (int index, std::unique_ptr<Parameter> parameter);

    Parameter& getParameter (int index) const noexcept;
    int getNumParameters() const noexcept { return (int) parameters.size(); }
    bool isValidIndex (int index) const noexcept { return index >= 0 && index < getNumParameters(); }

    /** Snap points from the ruler for every parameter without steps, in index order. An empty
        slot ends the pass and leaves the list not initialised.
    */
    void buildDefaultSnapPoints();
    bool isInitialised() const noexcept { return initialised; }

    /** Asks the editor to read every parameter once. */
    void markAllForEditor() noexcept;

private:
    std::vector<std::unique_ptr<Parameter>> parameters;
    bool initialised = false;

    JUCE_DECLARE_NON_COPYABLE (ParamList)
};
