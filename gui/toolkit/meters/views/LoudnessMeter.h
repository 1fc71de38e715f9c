#pragma once

#include "gui/toolkit/meters/LevelMeterComponent.h"

/** A loudness meter in two columns: the short-term loudness (level 0) as a dim bar with a
    marker and the integrated loudness (level 1) as a thin marker between two pointers; the
    loudness range from level 2 over the magnitude of level 3 as a dim bar with markers at
    both ends. "LU" and "LRA" name the columns below them where the height leaves room.
*/
class LoudnessMeter : public LevelMeterComponent
{
public:
    LoudnessMeter();

    /** x and width of the loudness column and of the range column. */
    juce::Range<float> getLoudnessColumn() const noexcept;
    juce::Range<float> getRangeColumn() const noexcept;

    /** Where a caption goes below its column; empty when it does not fit the height. */
    juce::Rectangle<int> getCaptionArea (juce::Range<float> column) const noexcept;

    void levelsChanged() override;
    void paint (juce::Graphics&) override;

    juce::Colour loudnessColour { 0xff8bb9e7 }, rangeColour { 0xfffecb8f };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessMeter)
};
