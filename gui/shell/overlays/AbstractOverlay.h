#pragma once

#include "gui/toolkit/looks/overlay/LookAndFeelBigLabel.h"
#include "gui/toolkit/looks/overlay/LookAndFeelOverlay.h"
#include "gui/toolkit/looks/overlay/LookAndFeelOverlayButton.h"
#include "gui/toolkit/looks/overlay/LookAndFeelOverlaySymbol.h"

/** The base of every overlay, banner and dialog page: it carries the UI scale, the looks
    its children draw with, and the two ways an overlay talks to the editor.

    An overlay never deletes itself and never calls the editor. A change message asks the
    editor to close it; an action message carries a named command. Where both are sent,
    the action goes first: both are posted, so the editor handles the action while the
    overlay still exists. Message thread only.

    The overlay is buffered to an image: it is painted again only after a repaint.
*/
class AbstractOverlay : public juce::Component,
                        public juce::Button::Listener,
                        public juce::ChangeBroadcaster,
                        public juce::ActionBroadcaster
{
public:
    AbstractOverlay();
    ~AbstractOverlay() override = default;

    /** Lays out and repaints for a new UI scale (1.0, 1.25 or 1.5); an equal scale does
        nothing here. Subclasses call this first.
    */
    virtual void setScale (float newScale);

    /** A text with a light emboss: a half-white copy 1 px lower, then the text in colour
        (or 0x55000000 without useColour), shortened with an ellipsis when too long. The
        font height is in pixels, already multiplied by the scale.
    */
    virtual void drawText (juce::Graphics&, const juce::String& text, int x, int y, int width, int height, bool bold, juce::Justification, bool useColour, juce::Colour colour, float fontHeight);

    /** A message text wrapped at maxLineWidth (line feeds break too) over a light shadow
        1 px lower; the first line's baseline is at baselineY.
    */
    virtual void drawShadowedText (juce::Graphics&, const juce::String& text, int x, int baselineY, int maxLineWidth, juce::Colour colour);

    float getScale() const noexcept { return scale; }

    void mouseDown (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override {}
    void resized() override {}
    void buttonClicked (juce::Button*) override {}

protected:
    LookAndFeelOverlay overlayLook; // the pages install it on their push buttons and text fields
    LookAndFeelOverlayButton buttonLook;
    LookAndFeelBigLabel titleLook;
    LookAndFeelOverlaySymbol symbolLook;
    float scale = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AbstractOverlay)
};
