#pragma once

#include "gui/toolkit/components/ScalableView.h"

/** A decibel scale with a line per decibel from the maximum down: labelled lines every 3 dB
    when the span is a multiple of 3, else every decibel for an odd span and every 2 dB for an
    even one, half as many when the lines lie closer than 14 px x scale; plain ticks between,
    and faint sub-ticks where the decibels lie far apart.
*/
class DecibelScale : public ScalableView
{
public:
    DecibelScale();

    /** Decibels between labelled lines at the current size. */
    int getLabelStep() const noexcept;

    /** Sub-ticks between two lines at the current size: 0, 2 or 4. */
    int getSubTicksPerDecibel() const noexcept;

    void paint (juce::Graphics&) override;

    juce::Colour lineColour { 0xffffffff };

private:
    float pixelsPerDecibel() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DecibelScale)
};
