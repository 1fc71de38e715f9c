#pragma once

#include "gui/editor/live/LevelReadouts.h"
#include "gui/editor/live/RefreshClock.h"
#include "processor/CoarseModelView.h"
#include "processor/TimeText.h"

#include <memory>
#include <vector>

/** What the lathe editor's refresh remembers from one tick to the next, and what the user's
    clicks change for the next tick to show. Message thread only.
*/
struct RefreshState
{
    bool setupMode = false; // the side start/end setup widgets show
    bool syncRefreshPending = true; // run the sync-mode refresh on the next tick
    int shownSideIndex = -1, shownSideCount = 0;

    LevelReadouts::HeldPair heldVuLevels, heldPpmLevels; // dB
    double heldOvershootDb = LevelReadouts::silentLevelDb;

    double sideStart = -1.0, sideEnd = -1.0; // seconds on the host's timeline
    double lastRelativePosition = 0.0; // host position less sideStart, at the last tick that had one

    /** The last model received; taken out of its handle so the processor's pool only ever
        holds empty handles, and a model is always let go of here. */
    std::shared_ptr<const CoarsePlacementModel> currentModel;
    MarkerSet shownMarkers;
    std::vector<double> shownSideRanges;
    bool breakerWarningShown = false;
    std::vector<int> modelSegments;

    RefreshClock clock;

    double span() const noexcept { return sideEnd - sideStart; }
};
