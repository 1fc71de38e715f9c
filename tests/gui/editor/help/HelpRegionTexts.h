#pragma once

#include "gui/shell/help/HelpRegion.h"

/** Each region's key and side, "key:side", space-separated in the regions' order. */
inline juce::String keysAndSides (const juce::Array<HelpRegion>& regions)
{
    juce::StringArray texts;

    for (const auto& region : regions)
        texts.add (region.key + ":" + juce::String (region.side));

    return texts.joinIntoString (" ");
}
