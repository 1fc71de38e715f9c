/*
 * Draws a fixed notice with one button in its lower right corner. The constructor and setScale set
 * the page size, resized places the button from the current size, and a click sends the change
 * message.
 */
#include "gui/shell/overlays/CannotCreatePresetOverlay.h"

#include "gui/shell/overlays/PageControls.h"
#include "gui/toolkit/looks/LookDrawing.h"

using LookDrawing::scaledInt;

CannotCreatePresetOverlay::CannotCreatePresetOverlay (const juce::String& pageTitle)
    : WindowOverlay (pageTitle)
{
    PageControls::setUp (*this, okButton, overlayLook);
    PageControls::setPageSize (*this, pageWidth, pageHeight, scale);
}

CannotCreatePresetOverlay::~CannotCreatePresetOverlay()
{
    // overlayLook belongs to a base class, so the button lets go of it while both still exist.
    okButton.setLookAndFeel (nullptr);
}

void CannotCreatePresetOverlay::setScale (float newScale)
{
    // The base stores the scale before the page size changes, so a layout that follows reads the
    // new value.
    WindowOverlay::setScale (newScale);
    PageControls::setPageSize (*this, pageWidth, pageHeight, newScale);
}

void CannotCreatePresetOverlay::resized()
{
    WindowOverlay::resized();
    overlayLook.scale = scale;
    okButton.setBounds (getWidth() - scaledInt (80.5f, scale) - margin, getHeight() - scaledInt (22.5f, scale) - margin, scaledInt (80.5f, scale), scaledInt (22.5f, scale));
}

void CannotCreatePresetOverlay::paint (juce::Graphics& g)
{
    paintWindow (g, title);
    PageControls::paintMessage (*this,
                                g,
                                "All available preset slots are already in use. You'll have to delete at least one preset before creating a new one.",
                                contentLeft,
                                contentTop + scaledInt (30.5f, scale),
                                scale);
}

void CannotCreatePresetOverlay::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        sendChangeMessage();
}
