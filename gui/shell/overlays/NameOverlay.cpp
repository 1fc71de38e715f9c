/*
 * Runs a page around one name field, leaving the rule for names and the effect of a name to the
 * derived class. Each reported edit passes the text to acceptsName() and stores the answer as
 * okButton's enabled state. Ok and Return meet in submitIfAccepted(), which asks again, then calls
 * submitName() and sends the change message; Cancel goes straight to the change message.
 */
#include "gui/shell/overlays/NameOverlay.h"

#include "gui/shell/overlays/PageControls.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/looks/LookDrawing.h"

using LookDrawing::scaledInt;

NameOverlay::NameOverlay (const juce::String& pageTitle, const juce::String& fieldName, const juce::String& okText, const juce::String& messageText, const juce::String& labelText)
    : WindowOverlay (pageTitle)
    , nameField (fieldName)
    , okButton (okText)
    , message (messageText)
    , label (labelText)
{
    PageControls::setUpNameField (*this, nameField, *this, overlayLook);
    PageControls::setUp (*this, okButton, overlayLook);
    PageControls::setUp (*this, cancelButton, overlayLook);
    // acceptsName() is still pure virtual during this constructor and cannot be asked, so the
    // button starts off; a derived class that fills the field must have the text checked
    // afterwards.
    okButton.setEnabled (false);
    PageControls::setPageSize (*this, pageWidth, pageHeight, scale);
}

NameOverlay::~NameOverlay()
{
    for (auto* child : std::initializer_list<juce::Component*> { &nameField, &okButton, &cancelButton })
        child->setLookAndFeel (nullptr);
}

void NameOverlay::setScale (float newScale)
{
    // The base goes first: new bounds call resized(), which lays out and sets the look and font
    // from the stored scale.
    WindowOverlay::setScale (newScale);
    PageControls::setPageSize (*this, pageWidth, pageHeight, newScale);
}

void NameOverlay::resized()
{
    WindowOverlay::resized();
    overlayLook.scale = scale;
    nameField.setBounds (getWidth() - scaledInt (232.5f, scale) - contentLeft, contentTop + scaledInt (66.5f, scale), scaledInt (230.5f, scale), scaledInt (20.5f, scale));
    nameField.applyFontToAllText (FontRegistry::getRegularFont (14.0f * scale));
    PageControls::layOutWideButtons (okButton, cancelButton, getWidth(), getHeight(), margin, scale);
}

void NameOverlay::paint (juce::Graphics& g)
{
    paintWindow (g, title);
    PageControls::paintMessage (*this, g, message, contentLeft, contentTop + scaledInt (30.5f, scale), scale);
    drawText (g, label, contentLeft, contentTop + scaledInt (67.5f, scale), scaledInt (110.5f, scale), scaledInt (21.5f, scale), false, juce::Justification::centredLeft, true, juce::Colour (0xff000000), 14.0f * scale);
}

void NameOverlay::textEditorTextChanged (juce::TextEditor&)
{
    okButton.setEnabled (acceptsName (nameField.getText()));
}

void NameOverlay::textEditorReturnKeyPressed (juce::TextEditor&)
{
    submitIfAccepted();
}

void NameOverlay::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        submitIfAccepted();
    else if (button == &cancelButton)
        sendChangeMessage();
}

void NameOverlay::submitIfAccepted()
{
    // The text may have changed since okButton last heard of it: that message is posted.
    textEditorTextChanged (nameField);

    // Return reaches this point even while the button is off, so the button's state has to be
    // tested here as well.
    if (! okButton.isEnabled())
        return;

    submitName (nameField.getText());
    sendChangeMessage();
}
