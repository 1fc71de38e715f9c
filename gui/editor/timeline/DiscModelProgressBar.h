#pragma once

#include "gui/toolkit/components/ScalableComp.h"

#include <vector>

/** The disc map: 120 cells along the active side, light blue where its coarse model is known,
    pink where it is outdated, nothing where no data exists; faded while disabled. Cell i spans
    x = i W / 120 to (i + 1) W / 120. Clicks pass through it.
*/
class DiscModelProgressBar : public ScalableComp
{
public:
    static constexpr int cellCount = 120;

    DiscModelProgressBar();

    /** The states are read, not copied: the owner keeps them alive, changes them in place and
        calls this again (or repaints) after a change.
    */
    void setSegmentStates (const std::vector<int>& states);

    void paint (juce::Graphics&) override;
    void resized() override {}
    void enablementChanged() override { repaint(); }

private:
    const std::vector<int>* segmentStates = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiscModelProgressBar)
};
