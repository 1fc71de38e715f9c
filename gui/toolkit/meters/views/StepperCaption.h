#pragma once

#include "gui/toolkit/looks/LookAndFeelCustom.h"
#include "gui/toolkit/meters/MeterBackground.h"

/** A caption on a bevelled box that steps its modes up from its upper half and down from its
    lower half. While the pointer is over it, a "-" (upper half, not at the first mode) or a
    "+" (lower half, not at the last) tells what a click would do.
*/
class StepperCaption : public MeterBackground
{
public:
    StepperCaption();

    /** The sign a click at the pointer would show: "-", "+" or none. */
    juce::String getHoverSign() const;

    /** The two small squares where the signs are drawn, which a move of the pointer repaints. */
    juce::Rectangle<int> getUpperSignArea() const noexcept;
    juce::Rectangle<int> getLowerSignArea() const noexcept;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::Colour captionColour { 0xffffffff };

private:
    void repaintSigns();

    LookAndFeelCustom look;
    int pointerY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepperCaption)
};
