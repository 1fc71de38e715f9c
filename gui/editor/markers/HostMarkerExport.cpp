/*
 * Brings the host's markers and regions in line with the plug-in's by comparing a snapshot of the
 * host's list with the wanted items. Each wanted item is added, updated or left alone and its
 * match struck off the snapshot; what remains and carries this code's naming is then deleted. Both
 * sync methods do nothing when the host refuses that kind of edit.
 */
#include "gui/editor/markers/HostMarkerExport.h"

#include <algorithm>

namespace
{
// The trailing space is part of the test: "M 1 (A)" matches, while "Mix" does not.
const juce::String markerPrefix { "M " };
const juce::String regionPrefix { "Corvanta Region" };

juce::String sideLetter (int sideIndex)
{
    // Counts on from 'A', so index 2 gives "C"; keeping the index in range is up to the callers.
    return juce::String::charToString ((juce::juce_wchar) ('A' + sideIndex));
}
} // namespace

juce::String HostMarkerExport::markerSuffix (int sideIndex, int sideCount)
{
    // Tested before the index, so without sides the index is ignored, even when it is -1.
    if (sideCount <= 0)
        return " (CV)";

    if (sideIndex < 0 || sideIndex >= maxSides)
        return {};

    return " (" + sideLetter (sideIndex) + ")";
}

juce::String HostMarkerExport::regionName (int sideIndex)
{
    return regionPrefix + " (" + sideLetter (sideIndex) + ")";
}

void HostMarkerExport::syncMarkers (QuendrelLabsAudioProcessor& processor, const MarkerSet& markers, double sideStartSeconds, int sideIndex, int sideCount)
{
    if (! processor.canEditHostMarkers())
        return;

    const auto suffix = markerSuffix (sideIndex, sideCount);

    // Without a letter the side's markers could not be told from another side's.
    if (suffix.isEmpty())
        return;

    auto left = processor.getHostMarkers();
    int number = 1;

    for (const auto time : markers)
    {
        const auto position = sideStartSeconds + time;
        // The number is used up even when a user's marker holds the place, so the names keep in
        // step with the markers' time order.
        const auto name = markerPrefix + juce::String (number++) + suffix;
        const auto found = std::find_if (left.begin(), left.end(), [position] (const HostMarker& m)
                                         { return m.position == position; });

        if (found == left.end())
        {
            processor.addHostMarker (position, name, markerColour);
            continue;
        }

        // A marker of the user's own at that place keeps its name, and no second one is added.
        if (found->name.startsWith (markerPrefix))
            processor.setHostMarker (found->index, found->position, name, markerColour);

        // Struck off whether renamed or not, so the clean-up below cannot delete it.
        left.erase (found);
    }

    // Both ends of the name must match: syncing side A leaves "M 2 (B)" in place.
    for (const auto& marker : left)
        if (marker.name.startsWith (markerPrefix) && marker.name.endsWith (suffix))
            processor.deleteHostMarker (marker.index);
}

void HostMarkerExport::syncRegions (QuendrelLabsAudioProcessor& processor, const std::vector<double>& sideRanges)
{
    if (! processor.canEditHostRegions())
        return;

    auto left = processor.getHostRegions();
    // Halving drops an unpaired last value: five entries give two sides.
    const auto sides = std::min ((int) (sideRanges.size() / 2), maxSides);

    for (int i = 0; i < sides; ++i)
    {
        // A side from 0.3 to 180 s gets a region from 0 to 182 s.
        const auto start = std::max (0.0, sideRanges[(size_t) (2 * i)] - regionLeadSeconds);
        const auto end = sideRanges[(size_t) (2 * i + 1)] + regionTailSeconds;
        const auto name = regionName (i);
        const auto found = std::find_if (left.begin(), left.end(), [&name] (const HostRegion& r)
                                         { return r.name == name; });

        if (found == left.end())
        {
            processor.addHostRegion (start, end, name, regionColour);
            continue;
        }

        if (found->start != start || found->end != end)
        {
            processor.deleteHostRegion (found->index);
            processor.addHostRegion (start, end, name, regionColour);
        }

        left.erase (found);
    }

    // The prefix alone decides here, so with empty sideRanges every region whose name starts with
    // it is deleted.
    for (const auto& region : left)
        if (region.name.startsWith (regionPrefix))
            processor.deleteHostRegion (region.index);
}
