#include "gui/toolkit/looks/StoredPath.h"

namespace StoredPath
{
juce::Path load (const void* data, size_t numBytes)
{
    juce::Path path;
    path.loadPathFromData (data, numBytes);
    return path;
}

void fillFitted (juce::Graphics& g, const void* data, size_t numBytes, juce::Rectangle<float> area)
{
    // JUCE fits nothing into an empty area and would leave the outline at its design size.
    if (area.isEmpty())
        return;

    const auto path = load (data, numBytes);
    g.fillPath (path, path.getTransformToScaleToFit (area, true, juce::Justification::centred));
}
} // namespace StoredPath
