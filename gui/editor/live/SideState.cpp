/*
 * Takes a snapshot of the active side for one tick and turns its begin and end texts into seconds.
 */
#include "gui/editor/live/SideState.h"

#include "processor/TimeText.h"

SideState SideState::read (QvnCorvantaVmAudioProcessor& processor)
{
    const auto& keys = SideEntry::keys();
    auto& params = processor.getParamController();
    SideState state;

    state.selected = processor.getSelectedSide();
    state.count = processor.getSideCount();
    state.beginText = params.getProperty (keys.begin);
    state.endText = params.getProperty (keys.end);
    state.markersText = params.getProperty (keys.markers);
    // Parsed from the copies just taken, so the seconds and the texts agree.
    state.start = TimeText::parse (state.beginText);
    state.end = TimeText::parse (state.endText);
    return state;
}
