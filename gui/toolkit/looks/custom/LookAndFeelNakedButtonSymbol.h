#pragma once

#include "gui/toolkit/looks/custom/LookAndFeelNakedButton.h"

/** The naked look for buttons whose text is an icon-font glyph: the clickable positions of
    the inspection page's statistics rows.
*/
class LookAndFeelNakedButtonSymbol : public LookAndFeelNakedButton
{
public:
    LookAndFeelNakedButtonSymbol() = default;

    /** The glyph at the button's height / 1.2, in the on colour while hovered or pressed. */
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelNakedButtonSymbol)
};
