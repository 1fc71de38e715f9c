/*
 * Turns the page and mode flags into a list of ids, kept in the order of the add calls, in a fixed
 * array that needs no allocation.
 */
#include "gui/editor/live/RequestPlan.h"

RequestPlan::RequestPlan (const State& state)
{
    using Id = GuiDataId;

    if (! state.lathePageShowing)
    {
        // The inspection page only follows the play head, and only while it arrives.
        if (state.hostSync && state.hostPositionValid)
            add (Id::hostPosition);

        return;
    }

    add (Id::hostBypassed);

    // Host sync and manual play are exclusive: a plan holds either the two host values or the four
    // disc ones, and no id is added twice.
    if (state.hostSync)
    {
        add (Id::hostPosition);
        add (Id::coarseModel);
    }
    else
    {
        for (auto id : { Id::discPosition, Id::discRotation, Id::cutProgress, Id::manualPlayheadTime })
            add (id);
    }

    for (auto id : { Id::phaseCorrelation, Id::stereoWidthLevels, Id::cutPeakLevels, Id::cutVuLevels, Id::outputPeakLevels, Id::grooveWidth, Id::groovePitch, Id::grooveVelocityRange, Id::headCurrents, Id::distortion, Id::noiseRatio, Id::headTemperature, Id::geometryCurves, Id::breakerTripped })
        add (id);

    if (state.latheActive)
        add (Id::previewBufferFill);

    add (Id::captureSeconds);

    if (state.hostRegions)
        add (Id::sideRanges);
}
