#pragma once

#include <juce_graphics/juce_graphics.h>

/** One area of an editor that has hover help: where it is, which text it shows and on which
    side of the area the bubble goes.
*/
struct HelpRegion
{
    enum Side
    {
        automatic = -1,
        below = 0,
        left = 1,
        above = 2,
        right = 3,
        belowCentre = 4 // below the area's centre, over its lower half
    };

    juce::Rectangle<int> area; // in the editor's coordinates, which are the help overlay's
    juce::String key;
    int side = automatic;
};

inline HelpRegion makeHelpRegion (juce::Rectangle<int> area, const juce::String& key, int side)
{
    return { area, key, side };
}
