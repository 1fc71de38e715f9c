#pragma once

#include "gui/shell/overlays/WindowOverlay.h"
#include "gui/toolkit/looks/overlay/LfTextEditor.h"
#include "gui/toolkit/widgets/BetterTextEditor.h"

/** The page that shares the state: it shows the state code, takes an optional preset name that
    goes into the code, copies the code to the clipboard and sends it by e-mail. It sends no
    action; the dialog's close button ends it. Message thread only.
*/
class SharePresetOverlay : public WindowOverlay,
                           public juce::TextEditor::Listener
{
public:
    /** The product's name goes into the e-mail. */
    SharePresetOverlay (const juce::String& title, const juce::String& productName);
    ~SharePresetOverlay() override;

    /** The code as the editor wrote it; the page shows it with an empty name. */
    void setStateCode (const juce::String& code);
    const juce::String& getStateCode() const noexcept { return stateCode; }

    /** The code with the name field's name as "_preset_name", or none when it is empty. */
    juce::String buildShareText() const;

    /** The mail the e-mail button hands to the system: no recipient, the code in the body. */
    juce::URL makeEmail() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void setScale (float newScale) override;
    void buttonClicked (juce::Button*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}

    LfTextEditor codeLook;
    juce::TextButton copyButton { "Copy to Clipboard" }, emailButton { "Share via e-mail" };
    juce::TextEditor codeField;
    BetterTextEditor nameField;

private:
    static constexpr float pageWidth = 440.5f, pageHeight = 370.5f;

    const juce::String productName;
    juce::String stateCode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharePresetOverlay)
};
