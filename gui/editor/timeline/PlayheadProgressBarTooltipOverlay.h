#pragma once

#include "gui/toolkit/components/ScalableComp.h"

class PlayheadProgressBar;

/** The white box over the time line with the start, end and duration of the section under
    the mouse, pointing down at it. It lies 10 x scale left of the bar and reaches above it;
    the bar shows and hides it. Clicks pass through it.
*/
class PlayheadProgressBarTooltipOverlay : public ScalableComp
{
public:
    PlayheadProgressBarTooltipOverlay();

    void setProgressBar (PlayheadProgressBar* bar);

    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    juce::Component::SafePointer<PlayheadProgressBar> bar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayheadProgressBarTooltipOverlay)
};
