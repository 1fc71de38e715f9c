#include "gui/shell/overlays/OverwriteUserPresetOverlay.h"

OverwriteUserPresetOverlay::OverwriteUserPresetOverlay (const juce::String& pageTitle, ParamController& controllerToUse)
    : AddUserPresetOverlay (pageTitle, controllerToUse)
{
    actionPrefix = "overwriteUserPresetOverlay_";
    okButton.setButtonText ("Overwrite preset");
    message = "You are about to overwrite the user preset.";
}

void OverwriteUserPresetOverlay::setInitialName (const juce::String& name, int slot)
{
    okButton.setEnabled (false);
    presetName = name;
    presetIndex = slot;
    nameField.setText (name, false);
    okButton.setEnabled (true);
}

bool OverwriteUserPresetOverlay::acceptsName (const juce::String& name)
{
    return name.isNotEmpty() && (! controller.hasPresetNamed (name) || name == controller.getCurrentPresetName());
}
