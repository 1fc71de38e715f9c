/*
 * Builds both rings across the slider's full width, whatever its height, when the base class's
 * range setter or layout calls updateVU virtually.
 */
#include "gui/toolkit/sliders/RotaryVUSlider2.h"

#include "gui/toolkit/sliders/RotaryScale.h"

void RotaryVUSlider2::updateVU()
{
    const auto w = (float) getWidth();
    const juce::Rectangle<float> square (0.0f, 0.0f, w, w);

    updateRing (square, RotaryScale::wideStartDegrees, RotaryScale::wideSweepDegrees);

    if (showSecondRange)
    {
        // The second range runs just inside the knob's track ring.
        const auto c = (float) (int) (scale * 4.0f + 0.5f);
        // At a scale of 1.25 these are 5 and 10, so the smaller circle stays centred.
        const auto e = (float) (int) (scale * 8.0f + 0.5f);

        secondRangePath.clear();

        // Also keeps the division below away from zero. The quotient makes the thickness 0.13 of
        // the full-width radius: for w = 100 and e = 8, 0.141 of 46 is 6.5 px.
        if (w - e > 0.0f)
            secondRangePath.addPieSegment ({ c, c, w - e, w - e },
                                           RotaryScale::radiansFor (RotaryScale::limitProportion (secondLow), RotaryScale::wideStartDegrees, RotaryScale::wideSweepDegrees),
                                           RotaryScale::radiansFor (RotaryScale::limitProportion (secondHigh), RotaryScale::wideStartDegrees, RotaryScale::wideSweepDegrees),
                                           1.0f - w / (w - e) * 0.13f);

        repaint (square.getSmallestIntegerContainer());
    }
}

void RotaryVUSlider2::paint (juce::Graphics& g)
{
    paintRings (g, false, getHeight());
}

void RotaryVUSlider2::resized()
{
    RotaryVUSlider::resized();
    layOutRuler (getLocalBounds());
    updateVU();
}
