#pragma once

#include "gui/toolkit/looks/LookAndFeelCustom.h"

/** Buttons, switches and labels whose text is icon-font glyphs (one code point a glyph):
    the symbol buttons of the product editor, the marker panel and the inspection page.
*/
class LookAndFeelCustomSymbol : public LookAndFeelCustom
{
public:
    LookAndFeelCustomSymbol() = default;

    /** The glyphs centred, over a faint shadow while the button rests. */
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    /** A pill-shaped switch in the on or off colour with the glyph on it. */
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    /** The icon typeface at JUCE's default height. */
    juce::Font getLabelFont (juce::Label&) override;

    /** The glyphs as tall as the label less 4 x scale, without a background. */
    void drawLabel (juce::Graphics&, juce::Label&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelCustomSymbol)
};
