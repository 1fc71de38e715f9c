#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"

// The disc layout in the host's project: the refresh runs these when the selected side's
// markers or the sides' spans change, the markers also when their side moves, and the
// regions also once the editor opens and after a state restore.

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

    // The project may hold regions of another layout: those saved with it, or those of the
    // state before a restore. The first spans read after opening, and after a restore, are
    // exported even when they match the ones shown.
    const auto restores = latheProcessor.getStateRestoreCount();

    if (exportedStateRestores == restores && ranges == shownSideRanges)
        return;

    shownSideRanges = std::move (ranges);
    exportedStateRestores = restores;
    syncHostRegions();
}
