#pragma once

#include "gui/shell/overlays/AbstractOverlay.h"

/** The coloured notification strip across the top of the editor: a text, a close button,
    an optional click action and an optional time-out.

    It asks to be closed (a change message) on its time-out, on its close button, and on a
    click when it has no action; with an action a click sends the action and the banner
    stays. The editor deletes it.
*/
class InfoBanner : public AbstractOverlay,
                   public juce::Timer
{
public:
    /** A time-out of 0 keeps the banner until it is clicked or replaced. */
    InfoBanner (juce::Colour colour, const juce::String& text, const juce::String& actionString, int timeoutMs);

    /** Stops the time-out and asks to be closed. */
    void timerCallback() override;

    /** The close button closes the banner, unless the desktop is animating components. */
    void buttonClicked (juce::Button*) override;

    /** A click that began left of the close button's 34-pixel zone. */
    void mouseUp (const juce::MouseEvent&) override;

    void setScale (float newScale) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    juce::Colour getColour() const noexcept { return colour; }
    const juce::String& getText() const noexcept { return text; }
    const juce::String& getActionString() const noexcept { return actionString; }

private:
    LookAndFeelOverlaySymbol bannerSymbolLook;
    juce::ToggleButton closeButton;
    juce::Colour colour;
    juce::String actionString;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoBanner)
};
