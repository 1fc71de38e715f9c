#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A ring of tick marks on the 264-degree scale around a knob, with end markers, an
    optional marker at a value (the parameter's default) and an optional dark band.

    It ignores the mouse and is buffered to an image. The fields are written by the owner,
    which then repaints; the tick size follows the ring's diameter over scale.
*/
class RotaryRuler : public juce::Component
{
public:
    RotaryRuler();

    /** Stores the marker position (drawn when > 0) and repaints when it changed. */
    void setValuePosition (float position);

    /** Stores the normalised range the marker position is measured in; repaints when it changed. */
    void setRange (float low, float high);

    /** Angular width of a tick in radians for the current ring: wider on small rings. */
    float getTickSizeRadians() const noexcept;

    /** The circle's square, from the last layout. */
    juce::Rectangle<float> getArea() const noexcept { return area; }

    void paint (juce::Graphics&) override;
    void resized() override;

    enum FadeMode
    {
        fadeIn = 0, // ticks fade in from left to right
        fadeOut = 1,
        uniform = 2
    };

    float startAngle = -132.0f; // degrees clockwise from twelve o'clock, at proportion 0
    float sweep = 264.0f; // degrees from proportion 0 to 1
    float inset = 0.0f; // unscaled pixels taken off every side; negative grows the circle
    float valuePosition = -1.0f;
    float rangeLow = 0.0f, rangeHigh = 1.0f;
    bool showBand = false;
    int tickCount = 48; // intervals: one tick more than this
    float scale = 1.0f;
    juce::Colour tickColour { 0xddffffff };
    juce::Colour shadowColour { 0x55000000 }; // offset by (scale, scale)
    int fadeMode = fadeIn;
    float maxDiameter = 0.0f; // 0: no limit

private:
    juce::Rectangle<float> area;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotaryRuler)
};
