/*
 * Supplies the ConfirmOverlay base with the texts, the action string, the page size and the
 * compact button layout, and nothing more.
 */
#include "gui/shell/overlays/RevertDefaultPresetOverlay.h"

RevertDefaultPresetOverlay::RevertDefaultPresetOverlay (const juce::String& pageTitle)
    : ConfirmOverlay (pageTitle,
                      "Yes, revert",
                      "revertDefaultPresetOverlay_revert",
                      "You are about to revert your default preset back to the factory setting, are you sure?",
                      { 360.5f, 140.5f, Buttons::compact })
{
}
