/*
 * Maps levels to heights and fills shapes there in whatever colour the Graphics already has. Bars
 * and markers pass through rows(), which cuts them to the content area and returns an empty
 * rectangle when nothing is left; the pointers are instead drawn whole or not at all.
 */
#include "gui/toolkit/meters/views/MeterDrawing.h"

namespace MeterDrawing
{
namespace
{
    /** The column's rows between two heights, cut to the content area's rows. */
    juce::Rectangle<float> rows (const ScalableView& view, float x, float width, float top, float bottom)
    {
        const auto content = view.getContentArea();
        top = juce::jmax (top, content.getY());
        bottom = juce::jmin (bottom, content.getBottom());
        // When the cut leaves bottom above top the height becomes 0, which the callers' isEmpty()
        // tests catch.
        return { x, top, juce::jmax (0.0f, width), juce::jmax (0.0f, bottom - top) };
    }
} // namespace

float levelToY (const ScalableView& view, float level) noexcept
{
    const auto content = view.getContentArea();

    if (view.getSpan() == 0.0f)
        return content.getY();

    // Heights grow downward: in a range of -40 to 0 on 200 pixels from y = 10, level -10 lies at
    // 10 + 10 x 5 = 60.
    return content.getY() + (view.getMaximum() - level) * (content.getHeight() / view.getSpan());
}

int rounded (float nominal, float scale) noexcept
{
    // The cast drops the fraction, so 7 x 1.5 = 10.5 becomes 11; this holds for values from 0 up.
    return (int) (nominal * scale + 0.5f);
}

void fillBetween (juce::Graphics& g, const ScalableView& view, float x, float width, float levelA, float levelB)
{
    const auto yA = levelToY (view, levelA), yB = levelToY (view, levelB);
    const auto area = rows (view, x, width, juce::jmin (yA, yB), juce::jmax (yA, yB));

    if (! area.isEmpty())
        g.fillRect (area);
}

void fillToBottom (juce::Graphics& g, const ScalableView& view, float x, float width, float level)
{
    const auto area = rows (view, x, width, levelToY (view, level), view.getContentArea().getBottom());

    if (! area.isEmpty())
        g.fillRect (area);
}

void fillMarker (juce::Graphics& g, const ScalableView& view, float x, float width, float level, float thickness)
{
    const auto top = levelToY (view, level);
    // A level at the minimum has its top on the bottom edge, so no marker is left.
    const auto area = rows (view, x, width, top, top + thickness);

    if (! area.isEmpty())
        g.fillRect (area);
}

void fillPointers (juce::Graphics& g, const ScalableView& view, float x, float width, float level, float size)
{
    const auto y = levelToY (view, level);
    const auto content = view.getContentArea();

    if (y < content.getY() || y > content.getBottom() || size <= 0.0f)
        return;

    juce::Path pointers;
    pointers.addTriangle (x, y - size * 0.5f, x, y + size * 0.5f, x + size, y);
    pointers.addTriangle (x + width, y - size * 0.5f, x + width, y + size * 0.5f, x + width - size, y);
    g.fillPath (pointers);
}
} // namespace MeterDrawing
