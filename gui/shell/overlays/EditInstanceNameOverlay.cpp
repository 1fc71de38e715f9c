#include "gui/shell/overlays/EditInstanceNameOverlay.h"

EditInstanceNameOverlay::EditInstanceNameOverlay (const juce::String& pageTitle, QuendrelLabsAudioProcessor& processorToRename)
    : NameOverlay (pageTitle, {}, "Rename Instance", "Rename this specific plugin instance.", "Instance name:")
    , processor (processorToRename)
{
    // Validated when the posted change arrives, and now, so that no enabled button shows before.
    nameField.setText (processor.getInstanceName(), true);
    textEditorTextChanged (nameField);
}

bool EditInstanceNameOverlay::acceptsName (const juce::String& name)
{
    return name.isNotEmpty() && processor.isInstanceNameFree (name);
}

void EditInstanceNameOverlay::submitName (const juce::String& name)
{
    processor.setInstanceName (name, false);
    sendActionMessage ("editInstanceNamerOverlay_rename");
}
