/*
 * Draws the pointer as a thin pie segment at the outer edge of a square, turned to the angle of
 * the given proportion. The segment's angle is fixed on large knobs and grows on small ones, where
 * a measured probe segment shows that the tick would become too thin.
 */
#include "gui/toolkit/sliders/KnobPointer.h"

#include "gui/toolkit/sliders/RotaryScale.h"

namespace
{
constexpr float pointerHalfWidthRadians = 0.048f;
constexpr float probeHalfWidthRadians = 0.0144f;
constexpr float pointerInnerProportion = 0.866f;
constexpr float minimumWidthPixels = 1.2f;
} // namespace

void drawKnobPointer (juce::Graphics& g, int, int, int width, int height, float proportion, float scale)
{
    const auto size = juce::jmin (width, height);

    if (size <= 0)
        return;

    // A wide box centres the square on a whole pixel: 100 by 60 gives (100.5 - 60) * 0.5 = 20.25,
    // cut to 20. A tall box keeps x at 0, and the square stays at the top.
    const auto x0 = width > height ? (int) (((float) width + 0.5f - (float) height) * 0.5f) : 0;
    const juce::Rectangle<float> square ((float) x0, 0.0f, (float) size, (float) size);
    const auto angle = RotaryScale::radiansFor (RotaryScale::limitProportion (proportion));

    // On a small knob the tick widens until a narrower probe segment would be 1.2 px wide.
    auto halfWidth = pointerHalfWidthRadians;
    // The probe sits at angle 0, the top of the circle, where the width of its bounds is the width
    // of the tick. At another angle the bounds would mix in the tick's length.
    juce::Path probe;
    probe.addPieSegment (square, -probeHalfWidthRadians, probeHalfWidthRadians, pointerInnerProportion);
    const auto probeWidth = probe.getBounds().getWidth();

    if (probeWidth > 0.0f && probeWidth < minimumWidthPixels)
        halfWidth = minimumWidthPixels / probeWidth * pointerHalfWidthRadians;

    juce::Path pointer;
    pointer.addPieSegment (square, angle - halfWidth, angle + halfWidth, pointerInnerProportion);

    // The shadow is painted first, so that the tick covers all but its offset edge.
    g.setColour (juce::Colour (0x25000000));
    g.fillPath (pointer, juce::AffineTransform::translation (scale, scale));
    g.setColour (juce::Colour (0xffffffff));
    g.fillPath (pointer);
}
