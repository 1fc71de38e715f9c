#pragma once

#include "gui/shell/overlays/AddUserPresetOverlay.h"

/** The page that overwrites the selected user preset, renaming it when the name differs. A name
    is accepted when it is not empty and either no slot has it or it is the current preset's own
    name, exactly. The page keeps the slot it was opened for, so that the editor acts on no other.
*/
class OverwriteUserPresetOverlay : public AddUserPresetOverlay
{
public:
    OverwriteUserPresetOverlay (const juce::String& title, ParamController& controller);

    /** The slot and its name, shown and accepted as it is. */
    void setInitialName (const juce::String& name, int slot);

    int getPresetIndex() const noexcept { return presetIndex; }

protected:
    bool acceptsName (const juce::String& name) override;

private:
    int presetIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverwriteUserPresetOverlay)
};
