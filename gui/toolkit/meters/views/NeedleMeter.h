#pragma once

#include "gui/toolkit/meters/MeterBase.h"

#include <vector>

/** A needle meter on a quarter circle: level 0 (and level 1 in dual mode) as needles that turn
    from 45 to 135 degrees (counter-clockwise from three o'clock) over the view's span, the held
    peaks as faint arcs, and a scale of labels and dots for the spans it knows. The pivot is at
    the bottom centre; the mirror flags put it at the top or turn the scale the other way.
*/
class NeedleMeter : public MeterBase
{
public:
    NeedleMeter();

    /** A mark of the scale: a labelled value or a dot. */
    struct Mark
    {
        float value;
        bool labelled;
    };

    /** The marks for a span, by its whole part; none for a span it does not know. */
    static std::vector<Mark> getScaleMarks (float span);

    /** The angle in degrees (counter-clockwise from three o'clock, before mirroring) of a
        level: 45 at the minimum, 135 at the maximum and beyond.
    */
    float angleOf (float level) const noexcept;

    /** Where a value lies at a proportion of the needle's length, mirrors applied. */
    juce::Point<float> pointAt (float level, float proportionOfRadius) const noexcept;

    juce::Point<float> getPivot() const noexcept;
    float getRadius() const noexcept;

    void paint (juce::Graphics&) override;

    juce::Colour needleColour { 0xffffffff }, secondNeedleColour { 0xfffecb8f }, scaleColour { 0xffffffff };
    bool dual = false;
    bool mirrorHorizontally = false; // the minimum on the left
    bool mirrorVertically = false; // the pivot at the top
    bool relative = false;
    float reference = 0.0f; // dB, taken off in relative mode

    static constexpr float labelRadius = 0.86f; // of the needle's length: 0.43 of the arc box

private:
    float shown (float level) const noexcept { return relative ? level - reference : level; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NeedleMeter)
};
