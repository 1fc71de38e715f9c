#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <utility>

/** A look's colour list: (JUCE colour id, ARGB) pairs, set on the look in list order, so a
    later entry for an id wins. Ids a list leaves out keep JUCE's V4 defaults.
*/
using ColourPair = std::pair<int, juce::uint32>;

template <size_t numPairs>
using ColourTable = std::array<ColourPair, numPairs>;

template <size_t numPairs>
void applyColours (juce::LookAndFeel& look, const ColourTable<numPairs>& table)
{
    for (const auto& [id, argb] : table)
        look.setColour (id, juce::Colour (argb));
}
