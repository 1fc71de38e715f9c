#pragma once

#include "gui/shell/overlays/ConfirmOverlay.h"

/** Asks before the selected user preset is deleted, naming it; Ok sends
    "deleteUserPresetOverlay_delete". The page keeps the slot it was opened for, so that the
    editor deletes no other. Its message stays 30 px below the top at every scale.
*/
class DeleteUserPresetOverlay : public ConfirmOverlay
{
public:
    explicit DeleteUserPresetOverlay (const juce::String& title);

    void setPreset (int index, const juce::String& name);

    int getPresetIndex() const noexcept { return presetIndex; }
    const juce::String& getPresetName() const noexcept { return presetName; }

protected:
    int getMessageBaseline() const override;

private:
    int presetIndex = -1;
    juce::String presetName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeleteUserPresetOverlay)
};
