#pragma once

#include "gui/toolkit/components/ScalableView.h"

/** The scale beside a loudness meter: a faint line every decibel and labels from one of seven
    sets, chosen by the mode (0 to 6, any other as 0) and by whether the meter shows loudness
    relative to a target (LU) or absolute (LUFS).
*/
class LoudnessScale : public ScalableView
{
public:
    LoudnessScale();

    /** The labels of a set, top to bottom; values outside the range are never drawn. */
    static juce::Array<int> getLabels (int mode, bool relative);

    void paint (juce::Graphics&) override;

    juce::Colour lineColour { 0xffffffff };
    int mode = 0;
    bool relative = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessScale)
};
