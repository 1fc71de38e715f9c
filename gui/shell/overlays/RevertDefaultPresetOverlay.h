#pragma once

#include "gui/shell/overlays/ConfirmOverlay.h"

/** Asks before the default preset goes back to its factory setting; Ok sends
    "revertDefaultPresetOverlay_revert".
*/
class RevertDefaultPresetOverlay : public ConfirmOverlay
{
public:
    explicit RevertDefaultPresetOverlay (const juce::String& title);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RevertDefaultPresetOverlay)
};
