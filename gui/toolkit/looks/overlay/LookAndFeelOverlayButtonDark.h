#pragma once

#include "gui/toolkit/looks/ScalableLookAndFeel.h"

/** A variant of the overlay button text for dark backgrounds: bold text in the button's
    on or off colour, without the white highlight.
*/
class LookAndFeelOverlayButtonDark : public juce::ScalableLookAndFeel
{
public:
    LookAndFeelOverlayButtonDark() = default;

    /** The bold face at 14 x scale. */
    virtual juce::Font getFont();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelOverlayButtonDark)
};
