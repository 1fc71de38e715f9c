#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The text field of the preset, naming and share overlays. Gaining the focus runs the
    same handling as losing it, so the field neither selects its text when focused nor asks
    the platform for text input, and its listeners hear a focus loss either way.
*/
class BetterTextEditor : public juce::TextEditor
{
public:
    explicit BetterTextEditor (const juce::String& name = {});

    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BetterTextEditor)
};
