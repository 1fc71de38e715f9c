#pragma once

#include <juce_graphics/juce_graphics.h>

/** A vector outline kept as a constant in JUCE's path stream format. */
namespace StoredPath
{
/** The path read from the data (non-zero winding as stored). */
juce::Path load (const void* data, size_t numBytes);

/** Fills the stored outline fitted into the area, proportions kept and centred, in the
    context's current colour; an empty area draws nothing.
*/
void fillFitted (juce::Graphics&, const void* data, size_t numBytes, juce::Rectangle<float> area);
} // namespace StoredPath
