#pragma once

#include "gui/toolkit/meters/MeterBackground.h"

/** A meter's background whose top strip is its caption: a left click there tells the
    listeners of a mode change without stepping (the owner shows its choice there); a left
    click below steps to the next mode and wraps. Right and Alt clicks act as on any caption.
*/
class CaptionClickBackground : public MeterBackground
{
public:
    CaptionClickBackground();

    /** The height of the caption strip. */
    int getCaptionHeight() const noexcept;

    void mouseDown (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CaptionClickBackground)
};
