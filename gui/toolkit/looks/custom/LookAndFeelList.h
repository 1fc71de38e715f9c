#pragma once

#include "gui/toolkit/looks/LookAndFeelCustom.h"

/** Lists, toggles and value boxes of the panels and the meters: check boxes that grow
    with the scale, bare combo boxes that show only their arrow, and shadowed labels.
*/
class LookAndFeelList : public LookAndFeelCustom
{
public:
    LookAndFeelList() = default;

    /** A 20 x scale square box with a tick (or a dot in a radio group) and the text. */
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    /** The text fills the box, left-aligned, in the combo-box font. */
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    /** Only the arrow: no body, no outline. */
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    juce::Label* createSliderTextBox (juce::Slider&) override;

    /** Bold text over a soft shadow, never squashed. */
    void drawLabel (juce::Graphics&, juce::Label&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelList)
};
