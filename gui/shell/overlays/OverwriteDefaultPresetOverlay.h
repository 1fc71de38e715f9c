#pragma once

#include "gui/shell/overlays/ConfirmOverlay.h"

/** Asks before the current state becomes the default preset; Ok sends
    "overwriteDefaultPresetOverlay_overwrite".
*/
class OverwriteDefaultPresetOverlay : public ConfirmOverlay,
                                      public juce::ChangeListener
{
public:
    explicit OverwriteDefaultPresetOverlay (const juce::String& title);

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverwriteDefaultPresetOverlay)
};
