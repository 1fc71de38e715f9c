#pragma once

#include "gui/toolkit/looks/ColourTable.h"
#include "gui/toolkit/looks/ScalableLookAndFeel.h"

/** The bare bold text of overlay push buttons, toggles and labels, with a white highlight
    1 px below; the bodies behind them are drawn by the overlay itself.
*/
class LookAndFeelOverlayButton : public juce::ScalableLookAndFeel
{
public:
    static constexpr size_t numOverlayButtonColours = 98;

    LookAndFeelOverlayButton();

    static const ColourTable<numOverlayButtonColours>& getOverlayButtonColours() noexcept;

    /** The bold face at 14 x scale. */
    virtual juce::Font getFont();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}

    /** Near-black over white whatever the button's state and colours. */
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    /** Grey text that turns black while the mouse is over it or it is on; no tick box. */
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    /** Bold text in the label's colour, halved when disabled; no outline. */
    void drawLabel (juce::Graphics&, juce::Label&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelOverlayButton)
};
