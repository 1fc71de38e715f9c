#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"

// The disc layout in the host's project: the refresh runs these when the selected side's
// markers or the sides' spans change, and the markers also when their side moves.

void QvnCorvantaVmAudioProcessorEditor::syncHostMarkers()
{
    HostMarkerExport::syncMarkers (latheProcessor, shownMarkers, sideStart, shownSideIndex, shownSideCount);
}

void QvnCorvantaVmAudioProcessorEditor::syncHostRegions()
{
    HostMarkerExport::syncRegions (latheProcessor, shownSideRanges);
}

void QvnCorvantaVmAudioProcessorEditor::refreshHostMarkers (bool markersChanged)
{
    // The same times on a side that moved, or on another side, stand elsewhere in the project.
    const HostMarkerExport::Placement placement { sideStart, shownSideIndex, shownSideCount };
    const auto moved = placement != shownMarkerPlacement;
    shownMarkerPlacement = placement;

    if (markersChanged || (moved && ! shownMarkers.empty()))
        syncHostMarkers();
}

void QvnCorvantaVmAudioProcessorEditor::refreshHostRegions()
{
    const auto id = (int) GuiDataId::sideRanges;

    if (! latheProcessor.canEditHostRegions() || ! latheProcessor.isSlotValid (id))
        return;

    const auto* values = latheProcessor.getSlotValue (id).getArray();

    if (values == nullptr)
        return;

    std::vector<double> ranges;
    ranges.reserve ((size_t) values->size());

    for (const auto& value : *values)
        ranges.push_back ((double) value);

    if (ranges == shownSideRanges)
        return;

    shownSideRanges = std::move (ranges);
    syncHostRegions();
}
