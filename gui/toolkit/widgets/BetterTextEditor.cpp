/*
 * Sends both focus callbacks to the base class's focusLost, so the base class's focusGained is not
 * run.
 */
#include "gui/toolkit/widgets/BetterTextEditor.h"

BetterTextEditor::BetterTextEditor (const juce::String& name)
    : juce::TextEditor (name, 0)
{
    setRepaintsOnMouseActivity (false);
}

void BetterTextEditor::focusGained (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
}

void BetterTextEditor::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
}
