/*
 * Shows a state code and hands it to the clipboard or the mail program, with an optional preset
 * name written into it. setStateCode() starts a round with an empty name; each reported edit of
 * the name then rewrites stateCode and shows the result. Both buttons read stateCode, not the text
 * on display, so a change to the code has to reach that member.
 */
#include "gui/shell/overlays/SharePresetOverlay.h"

#include "framework/presets/StateCode.h"
#include "gui/shell/network/UrlLauncher.h"
#include "gui/shell/overlays/PageControls.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/looks/LookDrawing.h"

using LookDrawing::scaledInt;

SharePresetOverlay::SharePresetOverlay (const juce::String& pageTitle, const juce::String& product)
    : WindowOverlay (pageTitle)
    , productName (product)
{
    PageControls::setUp (*this, copyButton, overlayLook);
    PageControls::setUp (*this, emailButton, overlayLook);

    codeField.setMultiLine (true, true);
    // The user can select the code but not edit it, and focusing the field selects the whole of
    // it, so a manual copy does not miss a part.
    codeField.setReadOnly (true);
    codeField.setSelectAllWhenFocused (true);
    codeField.setLookAndFeel (&codeLook);
    addAndMakeVisible (codeField);

    PageControls::setUpNameField (*this, nameField, *this, overlayLook);
    nameField.setTextToShowWhenEmpty ("Preset Name (optional)", juce::Colour (0xff808080));

    PageControls::setPageSize (*this, pageWidth, pageHeight, scale);
}

SharePresetOverlay::~SharePresetOverlay()
{
    // The children let go of both looks before the destruction of any member begins.
    for (auto* child : std::initializer_list<juce::Component*> { &copyButton, &emailButton, &codeField, &nameField })
        child->setLookAndFeel (nullptr);
}

void SharePresetOverlay::setStateCode (const juce::String& code)
{
    stateCode = code;
    // Cleared without a change message, so that emptying the field does not itself run
    // textEditorTextChanged() and rewrite the code just stored.
    nameField.setText ({}, false);
    codeField.setText (buildShareText(), true);
}

juce::String SharePresetOverlay::buildShareText() const
{
    // The element writer puts the name in, escaped; text is never spliced.
    return StateCode::withPresetName (stateCode, nameField.getText());
}

void SharePresetOverlay::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor != &nameField)
        return;

    // The result replaces the stored code, so the next edit starts from a code that may already
    // hold a name. This relies on withPresetName() replacing the earlier name, and dropping it
    // when the field is empty.
    stateCode = buildShareText();
    codeField.setText (stateCode, true);
}

juce::URL SharePresetOverlay::makeEmail() const
{
    const auto body = "This e-mail contains a " + productName + " Preset. To load it, just copy and paste the code below into a " + productName
                      + " instance.\n\n-------- copy code below this line --------\n\n" + stateCode
                      + "\n\n-------- copy code above this line --------\n\n\n";

    // Passed as parameters, the subject and body can be escaped when the URL becomes text; joined
    // by hand, an ampersand or line break in the code could cut the mail short.
    return juce::URL ("mailto:").withParameter ("subject", productName + " Preset").withParameter ("body", body);
}

void SharePresetOverlay::buttonClicked (juce::Button* button)
{
    if (button == &copyButton)
    {
        // The selection just shows the user what was taken; the clipboard text comes from
        // stateCode.
        codeField.selectAll();
        juce::SystemClipboard::copyTextToClipboard (stateCode);
    }
    else if (button == &emailButton)
    {
        UrlLauncher::open (makeEmail());
    }
}

void SharePresetOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    PageControls::setPageSize (*this, pageWidth, pageHeight, newScale);
    overlayLook.scale = newScale;
}

void SharePresetOverlay::resized()
{
    WindowOverlay::resized();
    const auto s = scale;
    const auto width = getWidth(), height = getHeight();
    const auto thickness = scaledInt (8.5f, s);

    // Truncation gives 0 at very small scales, for example 8.5 * 0.1 = 0.85, and the look's
    // default width then keeps the scroll bar usable.
    codeField.setScrollBarThickness (thickness > 0 ? thickness : getLookAndFeel().getDefaultScrollbarWidth());
    codeField.applyFontToAllText (FontRegistry::getRegularFont (13.0f * s));

    // As on the naming pages; the placeholder and what is typed later take it too.
    nameField.applyFontToAllText (FontRegistry::getRegularFont (14.0f * s));

    nameField.setBounds (scaledInt (15.5f, s), scaledInt (75.5f, s), width - scaledInt (30.5f, s), scaledInt (20.5f, s));

    // The 45 stands for three gaps of 15. At scale 1 the page is 440 wide, so each button gets
    // (440 - 45) / 2 = 197: copy spans 15 to 212, e-mail 227 to 424.
    const auto buttonWidth = (width - scaledInt (45.5f, s)) / 2;
    copyButton.setBounds (scaledInt (15.5f, s), height - scaledInt (41.5f, s), buttonWidth, scaledInt (26.5f, s));
    emailButton.setBounds (copyButton.getRight() + scaledInt (15.5f, s), copyButton.getY(), buttonWidth, scaledInt (26.5f, s));
    codeField.setBounds (scaledInt (12.5f, s), scaledInt (104.5f, s), width - scaledInt (24.5f, s), scaledInt (215.5f, s));
}

void SharePresetOverlay::paint (juce::Graphics& g)
{
    paintWindow (g, title);

    const auto x = scaledInt (15.5f, scale), lineWidth = getWidth() - scaledInt (30.5f, scale);
    const juce::Colour black (0xff000000);
    drawShadowedText (g, "Copy & paste the following code to share or recall the current plug-in state.", x, contentTop + scaledInt (30.5f, scale), lineWidth, black);
    drawShadowedText (g, "Optional: By specifying a preset name, this code will automatically try to create a user preset (when pasted).", x, contentTop + scaledInt (49.5f, scale), lineWidth, black);
}
