#pragma once

#include "gui/toolkit/looks/toolbar/LookAndFeelToolbar.h"

/** Toolbar toggles whose text is an icon-font glyph, sized by the glyph. */
class LookAndFeelToolbarSymbol : public LookAndFeelToolbar
{
public:
    LookAndFeelToolbarSymbol() = default;

    /** The body shows only the press; the glyph sits over a darker shadow than text does. */
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelToolbarSymbol)
};
