#pragma once

#include "gui/toolkit/meters/LevelMeterComponent.h"

/** The peak of level 0 as a number, like the level readout, but empty in silence and in the
    over colour while the level exceeds the overload threshold chosen (the VU or the peak
    one), except in the first 200 ms after the meter was made.
*/
class PeakReadout : public LevelMeterComponent
{
public:
    PeakReadout();

    static constexpr juce::uint32 settleMs = 200;

    juce::String getShownText() const;

    /** The colour the number is drawn in now. */
    juce::Colour getNumberColour() const;

    /** Where the number lies: what a change repaints. */
    juce::Rectangle<int> getNumberArea() const noexcept;

    void levelsChanged() override;
    void paint (juce::Graphics&) override;

    juce::Colour textColour { 0xffffffff }, captionColour { 0xff848484 };
    juce::String caption;
    bool relative = false;
    float reference = 0.0f; // dB, taken off in relative mode
    bool usesVuThreshold = false; // else the peak threshold

protected:
    /** The millisecond counter; a test sets its own clock. */
    virtual juce::uint32 getMilliseconds() const;

private:
    juce::String lastText;
    juce::Colour lastColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PeakReadout)
};
