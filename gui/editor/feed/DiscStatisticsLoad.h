#pragma once

#include "gui/editor/feed/DiscStatistics.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>

/** Where the editor's disc statistics load stands: which load shows, whether a build runs and
    what was asked for meanwhile, where the page's play head goes when a build lands, and the
    loaded state the statistics last looked at. Message thread only.

    Loads are counted; a build carries the count of its load, and a build of an older load than
    the one shown is void.
*/
class DiscStatisticsLoad
{
public:
    /** Counts a new load and returns its number. */
    int startRequest() noexcept { return ++requests; }

    /** Asked for while a build runs: built next, as this load's. */
    void want (const DiscStatistics::Inputs& inputs, int request)
    {
        wanted = inputs;
        wantedRequest = request;
    }

    /** The inputs asked for while a build ran, taken; none when nothing was. */
    std::optional<DiscStatistics::Inputs> takeWanted() { return std::exchange (wanted, std::nullopt); }

    juce::uint32 installedStates = 0; // the processor's installed states the disc statistics last looked at
    bool awaitModel = false; // the shown disc statistics follow a loaded state's models until the last comes
    int requests = 0; // counts loads
    int shownRequest = 0; // the load whose statistics show
    std::optional<DiscStatistics::Inputs> wanted; // asked for while a build runs
    int wantedRequest = 0;
    bool building = false;
    int builds = 0; // started, for tests to count

    // Where the page's play head goes when a build shows: it follows the host meanwhile, and
    // a move by the user since the editor last placed it wins.
    double playhead = 0.0, playheadPlaced = 0.0;
};
