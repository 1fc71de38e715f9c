#pragma once

#include "gui/toolkit/components/ScalableButton.h"

/** A lamp drawn from the embedded LED strips: the unlit cell, and over it the cell lit in
    one of five colours at an opacity of the brightness. Only the three UI scales have a
    strip; at any other scale nothing is drawn.
*/
class LEDComponent : public ScalableButton
{
public:
    LEDComponent() = default;

    /** Chooses the lit cell (0..4); repaints when it changed. */
    void setColourIndex (int index);

    /** Opacity of the lit cell, 0..1; at 0.01 or less only the unlit lamp shows. */
    void setBrightness (float newBrightness);

    int getColourIndex() const noexcept { return colourIndex; }
    float getBrightness() const noexcept { return brightness; }

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    static constexpr int numColours = 5;

private:
    float brightness = 0.0f;
    int colourIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LEDComponent)
};
