/*
 * Draws a question with two buttons and turns their clicks into messages. The layout given to the
 * constructor is fixed for the page's life: it sets the page size at every scale and picks the
 * arrangement of the buttons in resized. Subclasses can change the message text and its baseline.
 */
#include "gui/shell/overlays/ConfirmOverlay.h"

#include "gui/shell/overlays/PageControls.h"
#include "gui/toolkit/looks/LookDrawing.h"

using LookDrawing::scaledInt;

ConfirmOverlay::ConfirmOverlay (const juce::String& pageTitle, const juce::String& okText, const juce::String& actionString, const juce::String& messageText, Layout pageLayout)
    : WindowOverlay (pageTitle)
    , okButton (okText)
    , message (messageText)
    , action (actionString)
    , layout (pageLayout)
{
    PageControls::setUp (*this, okButton, overlayLook);
    PageControls::setUp (*this, cancelButton, overlayLook);
    // Virtual calls made during construction reach this class's versions, not a subclass's, so a
    // layout run here uses ConfirmOverlay's own resized.
    PageControls::setPageSize (*this, layout.width, layout.height, scale);
}

ConfirmOverlay::~ConfirmOverlay()
{
    okButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
}

void ConfirmOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    PageControls::setPageSize (*this, layout.width, layout.height, newScale);
}

void ConfirmOverlay::resized()
{
    WindowOverlay::resized();
    overlayLook.scale = scale;

    if (layout.buttons == Buttons::wide)
        PageControls::layOutWideButtons (okButton, cancelButton, getWidth(), getHeight(), margin, scale);
    else
        PageControls::layOutCompactButtons (okButton, cancelButton, getWidth(), getHeight(), margin, scale);
}

int ConfirmOverlay::getMessageBaseline() const
{
    return contentTop + scaledInt (30.5f, scale);
}

void ConfirmOverlay::paint (juce::Graphics& g)
{
    paintWindow (g, title);
    PageControls::paintMessage (*this, g, message, contentLeft, getMessageBaseline(), scale);
}

void ConfirmOverlay::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        sendActionMessage (action);

    // Ok passes both tests, Cancel just this one; another button sends nothing.
    if (button == &okButton || button == &cancelButton)
        sendChangeMessage();
}
