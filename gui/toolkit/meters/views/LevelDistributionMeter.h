#pragma once

#include "gui/toolkit/meters/MeterBase.h"

#include <array>

/** How long the programme spent at each level: for each decibel of the view's range, a bar
    centred in the width whose length is the share of time at that level (0 .. 1). The shares
    cover -70 .. 20 dB; a share of 0.01 or less draws nothing.
*/
class LevelDistributionMeter : public MeterBase
{
public:
    static constexpr int lowestLevel = -70, highestLevel = 20;

    LevelDistributionMeter();

    /** Stores the share of a whole decibel level (limited to 0 .. 1); other levels store
        nothing. The owner repaints with levelsChanged.
    */
    void setShare (int decibels, float share);
    float getShare (int decibels) const noexcept;

    /** The bar of a whole decibel level, empty when it draws none. */
    juce::Rectangle<float> getBar (int decibels) const noexcept;

    void paint (juce::Graphics&) override;

    juce::Colour barColour { 0xff8bb9e7 };

private:
    std::array<float, highestLevel - lowestLevel + 1> shares {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelDistributionMeter)
};
