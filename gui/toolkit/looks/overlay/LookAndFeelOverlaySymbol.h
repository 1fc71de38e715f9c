#pragma once

#include "gui/toolkit/looks/overlay/LookAndFeelOverlay.h"

/** Buttons whose text is an icon-font glyph: the icon buttons of overlays, of the settings
    pages and of the notification banner. The arrows and the up caret are set smaller.
*/
class LookAndFeelOverlaySymbol : public LookAndFeelOverlay
{
public:
    LookAndFeelOverlaySymbol() = default;

    /** The glyph in the state colour, half as opaque again when disabled; no tick box. */
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    /** The glyph over a white copy 1 px lower; both move down 1 px while pressed. */
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelOverlaySymbol)
};
