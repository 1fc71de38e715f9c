#pragma once

#include "gui/toolkit/sliders/BetterSlider.h"

/** A knob with a VU ring on the 264-degree scale: a filled ring sector from the low to the
    high end of a range of proportions, and an optional second range. A change of the
    range repaints only the part of the ring that moved. Not buffered to an image.
*/
class RotaryVUSlider : public BetterSlider
{
public:
    RotaryVUSlider();
    ~RotaryVUSlider() override;

    /** Shows low..high (each limited to 0..1, in either order, non-finite as 0); nothing
        happens when both ends are unchanged.
    */
    void setVURange (float a, float b);

    /** Stores the ring colour and repaints when it changed. */
    void setVUColour (juce::Colour colour);

    /** Stores the ring thickness factor (inner radius 1 - 0.12 x factor) and repaints. */
    void setRingWidth (float factor);

    float getVULow() const noexcept { return vuLow; }
    float getVUHigh() const noexcept { return vuHigh; }

    /** Rebuilds the ring shapes from the ranges and repaints what moved. */
    virtual void updateVU();

    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    float ringInset = 0.0f; // unscaled pixels taken off the ring's square on every side
    bool showSecondRange = false;
    bool knobOverRing = false; // paints the knob after the ring instead of before
    juce::Colour secondRangeColour { 0x00000000 };
    float secondLow = 0.0f, secondHigh = 0.0f; // proportions

protected:
    /** The ring sector over the square on a scale, with partial repaints of what moved. */
    void updateRing (juce::Rectangle<float> square, float startDegrees, float sweepDegrees);

    /** Knob, ring, second range and pointer, in the order knobOverRing asks for. */
    void paintRings (juce::Graphics&, bool withDot, int pointerHeight);

    float ringWidth = 1.0f;
    juce::Colour vuColour { 0xffff0000 };
    float vuLow = 1.0f, vuHigh = 1.0f; // proportions, vuLow <= vuHigh
    float lastLowDrawn = 0.0f, lastHighDrawn = 0.0f;
    juce::Path vuPath, secondRangePath;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotaryVUSlider)
};
