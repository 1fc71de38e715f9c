/*
 * Fills the confirm page with a question about one preset. The message starts empty and the index
 * at -1, so setPreset has to run before the page is shown.
 */
#include "gui/shell/overlays/DeleteUserPresetOverlay.h"

DeleteUserPresetOverlay::DeleteUserPresetOverlay (const juce::String& pageTitle)
    : ConfirmOverlay (pageTitle, "Yes, Delete", "deleteUserPresetOverlay_delete", {}, { 320.5f, 110.5f, Buttons::compact })
{
}

void DeleteUserPresetOverlay::setPreset (int index, const juce::String& name)
{
    presetIndex = index;
    presetName = name;
    message = "You are about to delete \"" + name + "\", are you sure?";
    repaint();
}

int DeleteUserPresetOverlay::getMessageBaseline() const
{
    return contentTop + 30;
}
