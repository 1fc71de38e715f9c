/*
 * Draws the ring of ticks around a knob, with heavier markers at both ends of the scale and at the
 * value position, and optionally a translucent band inside. resized fits a square into the bounds
 * and stores it in area, from which paint derives every shape, so it has to run again after a
 * change of scale. The setters only store values and repaint, and the drawing is otherwise reused
 * from a cached image.
 */
#include "gui/toolkit/sliders/RotaryRuler.h"

#include "gui/toolkit/looks/LookDrawing.h"
#include "gui/toolkit/sliders/RotaryScale.h"

namespace
{
constexpr float tickInnerProportion = 0.904f;
constexpr float markerInnerProportion = 0.88f;
constexpr float bandInnerProportion = 0.79f;
constexpr float bandOverhangDegrees = 5.0f;

// Takes the position in degrees but the half width in radians; only the centre is converted.
void addSegment (juce::Path& path, juce::Rectangle<float> square, float centreDegrees, float halfWidthRadians, float innerProportion)
{
    const auto centre = centreDegrees * RotaryScale::radiansPerDegree;
    path.addPieSegment (square, centre - halfWidthRadians, centre + halfWidthRadians, innerProportion);
}

/** The plain colour, or a horizontal gradient across the square between it and its faint form. */
juce::FillType fadeFill (juce::Colour colour, int fadeMode, juce::Rectangle<float> square)
{
    const auto faint = LookDrawing::alphaTimes (colour, 0.1f);

    if (fadeMode == RotaryRuler::fadeIn)
        return juce::ColourGradient (faint, square.getX(), square.getY(), colour, square.getRight(), square.getY(), false);

    if (fadeMode == RotaryRuler::fadeOut)
        return juce::ColourGradient (colour, square.getX(), square.getY(), faint, square.getRight(), square.getY(), false);

    return colour;
}
} // namespace

RotaryRuler::RotaryRuler()
{
    // Clicks pass through to the component below, so the ruler does not block the knob's mouse
    // handling.
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

void RotaryRuler::setValuePosition (float position)
{
    // An unchanged position skips the repaint, which would throw away the cached image.
    if (position != valuePosition)
    {
        valuePosition = position;
        repaint();
    }
}

void RotaryRuler::setRange (float low, float high)
{
    if (low != rangeLow || high != rangeHigh)
    {
        rangeLow = low;
        rangeHigh = high;
        repaint();
    }
}

float RotaryRuler::getTickSizeRadians() const noexcept
{
    // Dividing by the scale makes the choice depend on the unscaled size: 100 px at scale 2 counts
    // as 50 and gets the widest angle. Smaller rulers need wider angles to keep their ticks
    // visible. The scale must not be 0.
    const auto nominal = area.getWidth() / scale;
    return nominal < 60.0f ? 0.0644f : (nominal < 80.0f ? 0.0552f : 0.046f);
}

void RotaryRuler::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    auto x0 = 0.0f, size = w;

    if (w > h)
    {
        // Centres the square in a wide box: 100 by 60 gives x0 = 20.25 and size 60. In a tall box
        // it keeps the full width and stays at the top.
        x0 = (w + 0.5f - h) * 0.5f;
        size = h;
    }

    if (maxDiameter > 0.0f && size > maxDiameter)
    {
        // The shift is rounded to whole pixels: size 60 with a maximum of 50 moves x0 by 5. A
        // maxDiameter of 0 sets no limit.
        x0 += (float) (int) ((size - maxDiameter) * 0.5f + 0.5f);
        size = maxDiameter;
    }

    area = juce::Rectangle<float> (x0, 0.0f, size, size).reduced (inset * scale);
}

void RotaryRuler::paint (juce::Graphics& g)
{
    const auto tickSize = getTickSizeRadians();

    juce::Path ticks;

    // Both ends get a tick, so a tickCount of 10 draws 11. The second condition stops a count of 0
    // from entering the loop at i = 0 and dividing by it.
    for (int i = 0; i <= tickCount && tickCount > 0; ++i)
        addSegment (ticks, area, startAngle + (float) i * sweep / (float) tickCount, 0.4f * tickSize, tickInnerProportion);

    const auto shadowOffset = juce::AffineTransform::translation (scale, scale);

    g.setFillType (fadeFill (shadowColour, fadeMode, area));
    g.fillPath (ticks, shadowOffset);
    g.setFillType (fadeFill (tickColour, fadeMode, area));
    g.fillPath (ticks);

    // Markers stand out from the ticks in three ways: a square half a scaled pixel larger on each
    // side, a smaller inner proportion that makes them longer, and a half width of 0.6 instead of
    // 0.4 of the tick size.
    const auto markerSquare = area.expanded (scale * 0.5f);
    juce::Path markers;
    addSegment (markers, markerSquare, startAngle, 0.6f * tickSize, markerInnerProportion);
    addSegment (markers, markerSquare, startAngle + sweep, 0.6f * tickSize, markerInnerProportion);

    // An empty range has no place for the marker.
    if (valuePosition > 0.0f && rangeHigh != rangeLow)
    {
        const auto proportion = RotaryScale::proportionOf (valuePosition, rangeLow, rangeHigh);
        addSegment (markers, markerSquare, startAngle + proportion * sweep, 0.6f * tickSize, markerInnerProportion);
    }

    // setColour replaces the gradient fill, so the markers keep their full colour even when the
    // ticks fade.
    g.setColour (shadowColour);
    g.fillPath (markers, shadowOffset);
    g.setColour (tickColour);
    g.fillPath (markers);

    if (showBand)
    {
        juce::Path band;
        // The band runs 5 degrees past both ends of the scale, and its inner proportion refers to
        // its own reduced square, not to area.
        band.addPieSegment (area.reduced (7.0f * scale),
                            (startAngle - bandOverhangDegrees) * RotaryScale::radiansPerDegree,
                            (startAngle + sweep + bandOverhangDegrees) * RotaryScale::radiansPerDegree,
                            bandInnerProportion);
        g.setColour (juce::Colour (0x44000000));
        g.fillPath (band);
    }
}
