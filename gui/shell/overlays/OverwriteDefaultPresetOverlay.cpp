/*
 * Supplies the ConfirmOverlay base with the texts, the action string, the page size and the wide
 * button layout; it adds no behaviour of its own.
 */
#include "gui/shell/overlays/OverwriteDefaultPresetOverlay.h"

OverwriteDefaultPresetOverlay::OverwriteDefaultPresetOverlay (const juce::String& pageTitle)
    : ConfirmOverlay (pageTitle,
                      "Yes, overwrite",
                      "overwriteDefaultPresetOverlay_overwrite",
                      "You are about to overwrite the default preset. Are you sure?\n(the default present can be reset to factory any time).",
                      { 330.5f, 140.5f, Buttons::wide })
{
}
