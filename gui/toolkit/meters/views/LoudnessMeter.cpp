/*
 * Draws the loudness bar with its markers and pointers, then the range bar, then a caption below
 * each column. Columns are passed on as x and length, and MeterDrawing turns the levels into
 * heights. The column functions and getCaptionArea() depend on scale, the content area and the
 * height alone, so they can be asked without painting. A change of level repaints the whole view.
 */
#include "gui/toolkit/meters/views/LoudnessMeter.h"

#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/meters/views/MeterDrawing.h"

#include <cmath>

using MeterDrawing::rounded;

LoudnessMeter::LoudnessMeter()
{
    setRange (-40.0f, 0.0f);
}

juce::Range<float> LoudnessMeter::getLoudnessColumn() const noexcept
{
    return { 0.0f, (float) rounded (16.0f, scale) };
}

juce::Range<float> LoudnessMeter::getRangeColumn() const noexcept
{
    // At scale 1 the first column covers 0 to 16, a gap of 7 follows, and this one covers 23 to
    // 35; the Range holds the right edge, not the width.
    const auto x = (float) rounded (7.0f, scale) + 16.0f * scale;
    return { x, x + (float) rounded (12.0f, scale) };
}

juce::Rectangle<int> LoudnessMeter::getCaptionArea (juce::Range<float> column) const noexcept
{
    const auto height = rounded (16.0f, scale), width = rounded (40.0f, scale);
    const auto top = (int) std::ceil (contentArea.getBottom()) + rounded (2.0f, scale);

    if (top + height > getHeight())
        return {};

    // At scale 1 a caption is 40 wide, more than its column, and shares its centre: the range
    // column gives 23 + 12 / 2 - 20 = 9.
    return { (int) column.getStart() + (int) column.getLength() / 2 - width / 2, top, width, height };
}

void LoudnessMeter::levelsChanged()
{
    repaint();
}

void LoudnessMeter::paint (juce::Graphics& g)
{
    const auto loudness = getLoudnessColumn(), range = getRangeColumn();

    g.setColour (loudnessColour.withMultipliedBrightness (0.2f));
    MeterDrawing::fillToBottom (g, *this, loudness.getStart(), loudness.getLength(), getLevel (0));
    g.setColour (loudnessColour);
    MeterDrawing::fillMarker (g, *this, loudness.getStart(), loudness.getLength(), getLevel (0), 3.0f * scale);
    MeterDrawing::fillMarker (g, *this, loudness.getStart(), loudness.getLength(), getLevel (1), 2.3f * scale);
    MeterDrawing::fillPointers (g, *this, loudness.getStart(), loudness.getLength(), getLevel (1), 5.0f * scale);

    // The sign of level 3 is dropped, so high never lies below low: -20 with -6 gives markers at
    // -20 and -14.
    const auto low = getLevel (2), high = low + std::abs (getLevel (3));
    g.setColour (rangeColour.withMultipliedBrightness (0.2f));
    MeterDrawing::fillBetween (g, *this, range.getStart(), range.getLength(), low, high);
    g.setColour (rangeColour);

    for (const auto end : { low, high })
        MeterDrawing::fillMarker (g, *this, range.getStart(), range.getLength(), end, 2.5f * scale);

    g.setFont (FontRegistry::getBoldFont (13.0f * scale));

    for (const auto& [column, caption, colour] : { std::tuple { loudness, "LU", loudnessColour }, std::tuple { range, "LRA", rangeColour } })
    {
        const auto area = getCaptionArea (column);

        if (area.isEmpty())
            continue;

        g.setColour (colour);
        g.drawText (caption, area, juce::Justification::centred, false);
    }
}
