/*
 * Works out a side's new span from the host position and shifts its markers to match, using
 * seconds throughout.
 */
#include "gui/editor/live/SideRangeEdit.h"

#include <juce_core/juce_core.h>

namespace SideRangeEdit
{
Range fromHostPosition (double hostSeconds, double sideStart, double sideEnd, bool movesStart) noexcept
{
    const auto begin = sideStart;
    const auto end = begin > sideEnd ? begin + assumedLengthSeconds : sideEnd;
    const auto length = end - begin;
    Range range;

    if (movesStart)
    {
        range.begin = hostSeconds;
        // Side 100..400: host 250 gives 250..400, host 500 moves it whole to 500..800.
        range.end = hostSeconds < end ? end : hostSeconds + length;
    }
    else
    {
        range.end = hostSeconds;
        range.begin = begin < hostSeconds ? begin : juce::jmax (0.0, hostSeconds - length);
    }

    // The end yields to the length limits, even when it was the edge being set.
    range.end = range.begin + juce::jlimit (shortestSeconds, longestSeconds, range.length());
    return range;
}

MarkerSet followStart (const MarkerSet& markers, double shiftSeconds, double lengthSeconds)
{
    MarkerSet moved;

    for (const auto marker : markers)
        if (const auto t = marker - shiftSeconds; t >= 0.0 && t <= lengthSeconds)
            moved.insert (t);

    return moved;
}
} // namespace SideRangeEdit
