#pragma once

#include "gui/shell/overlays/WindowOverlay.h"
#include "gui/toolkit/widgets/BetterTextEditor.h"

/** The base of the pages that ask for a name: a message, a labelled name field, an Ok and a
    Cancel button. Ok, and Return, submit only a name the page accepts; okButton shows whether
    it would. Cancel sends only the change message. Message thread only.
*/
class NameOverlay : public WindowOverlay,
                    public juce::ChangeListener,
                    public juce::TextEditor::Listener
{
public:
    NameOverlay (const juce::String& title, const juce::String& fieldName, const juce::String& okText, const juce::String& message, const juce::String& label);
    ~NameOverlay() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void setScale (float newScale) override;
    void buttonClicked (juce::Button*) override;

    /** Switches okButton on for an accepted name. */
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    BetterTextEditor nameField;
    juce::TextButton okButton, cancelButton { "Cancel" };

protected:
    static constexpr float pageWidth = 360.5f, pageHeight = 140.5f;

    virtual bool acceptsName (const juce::String& name) = 0;

    /** Sends what the page does with an accepted name; the change message follows. */
    virtual void submitName (const juce::String& name) = 0;

    juce::String message;

private:
    void submitIfAccepted();

    const juce::String label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NameOverlay)
};
