#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Four 8 x 8 squares in a row that pulse one after the other while an image downloads.
    A period is 30 ticks of its timer, a tick every 33 ms, so about a second; neighbours are
    a tenth of a period apart. It runs from construction until stop.
*/
class LoaderSpinner : public juce::Component, public juce::Timer
{
public:
    LoaderSpinner();

    /** Hides the spinner and stops its timer. */
    void stop();

    void paint (juce::Graphics&) override;
    void resized() override {}
    void timerCallback() override;

    /** Opacity of square 0..3 at the current step. */
    float getSquareOpacity (int square) const noexcept;

    int getStep() const noexcept { return step; }

    juce::Colour colour;

    static constexpr int numSquares = 4;
    static constexpr int stepsPerPeriod = 30;
    static constexpr int tickMs = 33;

private:
    int step = 0; // 0..29

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoaderSpinner)
};
