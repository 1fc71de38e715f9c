#pragma once

#include "gui/toolkit/looks/LookAndFeelCustom.h"

/** Buttons with a vector icon in a square on the left and their text beside it. The
    base draws no icon: a leaf supplies one through drawIcon.
*/
class LookAndFeelIconButton : public LookAndFeelCustom
{
public:
    LookAndFeelIconButton() = default;

    /** The icon and the text, over a faint shadow copy of both while the button rests. */
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    /** Draws the icon into the area in the context's current colour. */
    virtual void drawIcon (juce::Graphics&, juce::Rectangle<int> area);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelIconButton)
};
