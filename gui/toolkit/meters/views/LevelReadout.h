#pragma once

#include "gui/toolkit/meters/MeterBase.h"

/** Level 0 as a number with one decimal, large, with a caption below it. A change of the
    number repaints only the number. In relative mode the reference is taken off first.
*/
class LevelReadout : public MeterBase
{
public:
    LevelReadout();

    /** Levels at or below this are silence. */
    static constexpr float silence = -160.0f;

    /** The number of a level shown: one decimal, never "-0.0"; silence shows as text. */
    static juce::String formatLevel (float level, float reference, const juce::String& textForSilence);

    /** The text shown for level 0 now. */
    virtual juce::String getShownText() const;

    /** Where the number lies: what a change of it repaints. */
    juce::Rectangle<int> getNumberArea() const noexcept;

    void levelsChanged() override;
    void paint (juce::Graphics&) override;

    juce::Colour textColour { 0xffffffff }, captionColour { 0xff848484 };
    juce::String caption;
    bool relative = false;
    float reference = 0.0f; // dB, taken off in relative mode

private:
    juce::String lastText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelReadout)
};
