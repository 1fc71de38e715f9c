#pragma once

#include "framework/QuendrelLabsAudioProcessor.h"
#include "gui/shell/overlays/NameOverlay.h"

/** The page that renames this plug-in instance. It opens with the present name and its button
    off, since this instance holds that name; a name is accepted when it is not empty and no
    instance of the process has it. It sets the name on the processor itself, then sends
    "editInstanceNamerOverlay_rename".
*/
class EditInstanceNameOverlay : public NameOverlay
{
public:
    EditInstanceNameOverlay (const juce::String& title, QuendrelLabsAudioProcessor& processor);

protected:
    bool acceptsName (const juce::String& name) override;
    void submitName (const juce::String& name) override;

private:
    QuendrelLabsAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditInstanceNameOverlay)
};
