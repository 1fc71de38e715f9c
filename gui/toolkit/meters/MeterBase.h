#pragma once

#include "gui/toolkit/components/ScalableView.h"

/** The base of the level meters: an array of levels in decibels, one held peak per level
    with its hold counter, and the peak-hold rule.

    The owner writes the levels on each refresh tick, then calls levelsChanged and
    updatePeakHolds. A level the array does not hold counts as 0 dB. Message thread only.
*/
class MeterBase : public ScalableView
{
public:
    MeterBase();

    /** Stores a level and returns the previous one (0 where there was none). Writing past
        the end grows the array with zeros first. Nothing is repainted: the owner calls
        levelsChanged after writing all levels. A negative index stores nothing.
    */
    float setLevel (int index, float value);

    /** The level at the index, 0 where the array holds none. */
    float getLevel (int index) const noexcept;

    /** The held peak at the index, 0 where there is none. */
    float getHeldPeak (int index) const noexcept;

    /** Repaints what the new levels changed: here, the whole meter. */
    virtual void levelsChanged();

    /** One refresh tick of the peak hold: a level above its held peak raises it and
        restarts its hold; holdTicks ticks after it was last raised, a held peak above
        0 dB falls toward the level by at most 0.075 dB a tick. A level that is not a number
        leaves its held peak alone.
    */
    void updatePeakHolds();

    /** Every held peak takes its level and restarts its hold. */
    void resetPeakHolds();

    void resized() override;

    /** What the last partial repaint of a view that repaints only what changed covered. */
    juce::Rectangle<int> getLastDirtyArea() const noexcept { return lastDirtyArea; }

    int holdTicks = 100; // refresh ticks a held peak stays before it falls

protected:
    juce::Rectangle<int> lastDirtyArea;
    juce::Array<float> levels;
    juce::Array<float> heldPeaks;
    juce::Array<int> holdCounters;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterBase)
};
