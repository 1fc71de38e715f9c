/*
 * Checks a new preset's name against the controller's presets and reports an accepted one. The
 * name is stored before the action is sent, so it is in place when the action is handled.
 */
#include "gui/shell/overlays/AddUserPresetOverlay.h"

AddUserPresetOverlay::AddUserPresetOverlay (const juce::String& pageTitle, ParamController& controllerToUse)
    : NameOverlay (pageTitle, "presetNameEditor", "Create preset", "You are about to create a new global user preset.", "New preset name:")
    , controller (controllerToUse)
{
}

bool AddUserPresetOverlay::acceptsName (const juce::String& name)
{
    return name.isNotEmpty() && ! controller.hasPresetNamed (name);
}

void AddUserPresetOverlay::submitName (const juce::String& name)
{
    presetName = name;
    sendActionMessage (actionPrefix + "add");
}
