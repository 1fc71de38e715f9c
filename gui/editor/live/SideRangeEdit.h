#pragma once

#include "processor/TimeText.h"

/** "< Set" and "Set >": a new start or end of the side at the host position, the length kept
    where it can be, and the markers moved with the start.
*/
namespace SideRangeEdit
{
constexpr double shortestSeconds = 1.0;
constexpr double longestSeconds = 2100.0;
constexpr double assumedLengthSeconds = 1200.0; // for a side whose end lies before its start

struct Range
{
    double begin = 0.0, end = 0.0;

    double length() const noexcept { return end - begin; }
};

/** The new span when the start (or else the end) moves to the host time. The start moves the
    side whole once it reaches the end; the end does the same the other way, not before 0.
    The length stays within 1..2100 s. */
Range fromHostPosition (double hostSeconds, double sideStart, double sideEnd, bool movesStart) noexcept;

/** Markers (from the side start) after the start moved by shiftSeconds: each moves back by
    the shift, and those that leave 0..length go. */
MarkerSet followStart (const MarkerSet& markers, double shiftSeconds, double lengthSeconds);
} // namespace SideRangeEdit
