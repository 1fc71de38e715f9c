#pragma once

#include "gui/toolkit/looks/overlay/LookAndFeelOverlay.h"

/** Check boxes drawn as a small overlay button body with a tick glyph; the inherited
    toggle drawing puts the body beside the text.
*/
class LookAndFeelOverlayCheckbox : public LookAndFeelOverlay
{
public:
    static constexpr size_t numCheckboxColours = 79;

    LookAndFeelOverlayCheckbox();

    /** The colours set after the overlay's own, in the order applied. */
    static const ColourTable<numCheckboxColours>& getCheckboxColours() noexcept;

    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool enabled, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelOverlayCheckbox)
};
