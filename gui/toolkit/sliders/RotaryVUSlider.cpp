/*
 * Turns a range of proportions into a ring sector and draws it with the knob and its pointer. A
 * new range or size goes through updateVU, which finds the square and builds the paths, while
 * updateRing requests repaints for the sectors that moved. Painting just fills the stored paths.
 */
#include "gui/toolkit/sliders/RotaryVUSlider.h"

#include "gui/toolkit/sliders/KnobPointer.h"
#include "gui/toolkit/sliders/RotaryScale.h"

namespace
{
float ringInnerProportion (float ringWidth) noexcept
{
    // A factor of 1 gives 0.88: the ring takes up the outer 12% of the radius.
    return 1.0f - ringWidth * 0.12f;
}
} // namespace

RotaryVUSlider::RotaryVUSlider()
{
    setBufferedToImage (false);
}

RotaryVUSlider::~RotaryVUSlider()
{
    vuPath.clear();
    secondRangePath.clear();
}

void RotaryVUSlider::setVURange (float a, float b)
{
    const auto low = RotaryScale::limitProportion (a);
    const auto high = RotaryScale::limitProportion (b);

    if (low == vuLow && high == vuHigh)
        return;

    vuLow = juce::jmin (low, high);
    vuHigh = juce::jmax (low, high);
    updateVU();
}

void RotaryVUSlider::setVUColour (juce::Colour colour)
{
    if (colour != vuColour)
    {
        vuColour = colour;
        repaint();
    }
}

void RotaryVUSlider::setRingWidth (float factor)
{
    ringWidth = factor;
    repaint();
}

void RotaryVUSlider::updateRing (juce::Rectangle<float> square, float startDegrees, float sweepDegrees)
{
    const auto inner = ringInnerProportion (ringWidth);
    const auto angle = [&] (float proportion)
    { return RotaryScale::radiansFor (proportion, startDegrees, sweepDegrees); };

    vuPath.clear();
    vuPath.addPieSegment (square, angle (vuLow), angle (vuHigh), inner);

    // Only the sector between the old and the new end needs painting again.
    for (auto [end, lastDrawn] : { std::pair<float, float*> { vuLow, &lastLowDrawn }, std::pair<float, float*> { vuHigh, &lastHighDrawn } })
    {
        // A high end going from 0.5 to 0.75 on the 264-degree scale moves from 0 to 66 degrees,
        // and the bounds of that sector, rounded outwards to whole pixels, are repainted.
        if (angle (end) != angle (*lastDrawn))
        {
            juce::Path moved;
            moved.addPieSegment (square, angle (*lastDrawn), angle (end), inner);
            repaint (moved.getBounds().getSmallestIntegerContainer());
            *lastDrawn = end;
        }
    }
}

void RotaryVUSlider::updateVU()
{
    const auto w = (float) getWidth();
    const auto h = (float) (getHeight() - getTextBoxHeightBelowKnob());
    const auto size = juce::jmin (w, h);
    // A wide slider centres the square: 100 by 80 gives (100.5 - 80) / 2 = 10.25. The size is held
    // at 0 or more because the height left above the text box may be negative.
    const auto x0 = w > h ? (w + 0.5f - h) * 0.5f : 0.0f;
    const auto square = juce::Rectangle<float> (x0, 0.0f, juce::jmax (0.0f, size), juce::jmax (0.0f, size)).reduced (ringInset * scale);

    updateRing (square, RotaryScale::startDegrees, RotaryScale::sweepDegrees);

    if (showSecondRange)
    {
        secondRangePath.clear();
        secondRangePath.addPieSegment (square,
                                       RotaryScale::radiansFor (RotaryScale::limitProportion (secondLow)),
                                       RotaryScale::radiansFor (RotaryScale::limitProportion (secondHigh)),
                                       ringInnerProportion (ringWidth));
        // The previous ends of the second range are not remembered, so the whole square is
        // repainted.
        repaint (square.getSmallestIntegerContainer());
    }
}

void RotaryVUSlider::paintRings (juce::Graphics& g, bool withDot, int pointerHeight)
{
    // The qualified call matters: paint is overridden, empty here and calling paintRings in
    // RotaryVUSlider2, where a virtual call would recurse.
    if (! knobOverRing)
        juce::Slider::paint (g);

    if (withDot)
        paintDot (g);

    if (vuLow != vuHigh)
    {
        g.setColour (vuColour);
        g.fillPath (vuPath);
    }

    if (showSecondRange && secondLow != secondHigh)
    {
        g.setColour (secondRangeColour);
        g.fillPath (secondRangePath);
    }

    g.setOpacity (1.0f);

    if (showPointer)
        drawKnobPointer (g, 0, 0, getWidth(), pointerHeight, pointerPosition, scale);

    if (knobOverRing)
        juce::Slider::paint (g);
}

void RotaryVUSlider::paintOverChildren (juce::Graphics& g)
{
    paintRings (g, true, getHeight() - getTextBoxHeightBelowKnob());
}

void RotaryVUSlider::resized()
{
    BetterSlider::resized();
    updateVU();
    // updateRing compares angles, not squares, so a new size with an unchanged range needs this
    // full repaint.
    repaint();
}
