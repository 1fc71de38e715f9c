/*
 * Adapts the page for adding a preset to replacing one: it swaps the action prefix and texts,
 * remembers the slot and lets the current name pass.
 */
#include "gui/shell/overlays/OverwriteUserPresetOverlay.h"

#include "framework/presets/PresetName.h"

OverwriteUserPresetOverlay::OverwriteUserPresetOverlay (const juce::String& pageTitle, ParamController& controllerToUse)
    : AddUserPresetOverlay (pageTitle, controllerToUse)
{
    actionPrefix = "overwriteUserPresetOverlay_";
    okButton.setButtonText ("Overwrite preset");
    message = "You are about to overwrite the user preset.";
}

void OverwriteUserPresetOverlay::setInitialName (const juce::String& name, int slot)
{
    // setText() sends no change message here, so acceptsName() is not asked and the button is
    // switched on directly for the given name.
    okButton.setEnabled (false);
    presetName = name;
    presetIndex = slot;
    // A name from a preset file may be longer than the field takes.
    nameField.setText (name.substring (0, PresetName::maxLength), false);
    okButton.setEnabled (true);
}

bool OverwriteUserPresetOverlay::acceptsName (const juce::String& name)
{
    return name.isNotEmpty() && (! controller.hasPresetNamed (name) || name == controller.getCurrentPresetName());
}
