#pragma once

#include "gui/toolkit/looks/ColourTable.h"
#include "gui/toolkit/looks/LookAndFeelCustom.h"

/** Frameless controls that sit straight on the dark panels: text buttons without a body,
    labels with a soft drop shadow, combo boxes as a bare arrow beside their text and a
    plain value box for sliders. Its colour set goes over the custom look's.
*/
class LookAndFeelNakedButton : public LookAndFeelCustom
{
public:
    static constexpr size_t numNakedColours = 97;

    LookAndFeelNakedButton();

    /** The colours set over the custom set, in the order they are applied. */
    static const ColourTable<numNakedColours>& getNakedButtonColours() noexcept;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}

    /** The text at a fixed 14 px, justified right, in the on colour. */
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    /** Bold text over a black shadow at half alpha; disabled, both at half again. */
    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** Only the arrow, at 30 % when disabled. */
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    juce::Label* createSliderTextBox (juce::Slider&) override;

protected:
    /** Draws a naked button's text, justified right in the button less a small inset. */
    static void drawNakedButtonText (juce::Graphics&, juce::TextButton&, const juce::Font&, juce::Colour);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelNakedButton)
};
