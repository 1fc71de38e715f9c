#pragma once

#include "framework/parameters/ParamController.h"
#include "gui/shell/overlays/NameOverlay.h"

/** The page that asks for the name of a new user preset. It opens with an empty field and its
    button off; a name is accepted when it is not empty and no slot of the bank has it (ignoring
    case, the placeholders of empty slots included). An accepted name is kept in presetName and
    sent as actionPrefix + "add"; the editor stores the preset.
*/
class AddUserPresetOverlay : public NameOverlay
{
public:
    AddUserPresetOverlay (const juce::String& title, ParamController& controller);

    /** The name sent with the action; the editor reads it while it handles the action. */
    const juce::String& getPresetName() const noexcept { return presetName; }

protected:
    bool acceptsName (const juce::String& name) override;
    void submitName (const juce::String& name) override;

    juce::String presetName;
    juce::String actionPrefix { "addUserPresetOverlay_" };
    ParamController& controller;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AddUserPresetOverlay)
};
