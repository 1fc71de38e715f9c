#pragma once

#include "gui/toolkit/components/ScalableView.h"

/** The bars, markers and pointers that the meter views draw on a view's decibel range: its
    maximum lies on the top edge of the content area, its minimum on the bottom edge.
*/
namespace MeterDrawing
{
/** The height of a level; the top of the content area for a view without a span. */
float levelToY (const ScalableView&, float level) noexcept;

/** round (nominal x scale), the whole pixels the views lay out with. */
int rounded (float nominal, float scale) noexcept;

/** Fills the column between two levels, in either order, cut to the content area. */
void fillBetween (juce::Graphics&, const ScalableView&, float x, float width, float levelA, float levelB);

/** Fills the column from a level down to the bottom of the content area. */
void fillToBottom (juce::Graphics&, const ScalableView&, float x, float width, float level);

/** A marker thickness pixels high with its top at the level, cut to the content area. */
void fillMarker (juce::Graphics&, const ScalableView&, float x, float width, float level, float thickness);

/** Two filled triangles at a level, each pointing inward from one edge of the column. */
void fillPointers (juce::Graphics&, const ScalableView&, float x, float width, float level, float size);
} // namespace MeterDrawing
