#pragma once

#include "framework/DataInterface.h"
#include "processor/GuiDataId.h"

#include <array>

/** The values the refresh asks the processor for at the end of a tick, in order: only what
    the shown page and the play-head mode read on the next tick.
*/
class RequestPlan
{
public:
    struct State
    {
        bool lathePageShowing = true;
        bool hostSync = true;
        bool latheActive = true;
        bool hostRegions = false; // the host takes the sides as regions
        bool hostPositionValid = false; // the inspection page follows the play head while it arrives
    };

    explicit RequestPlan (const State&);

    const GuiDataId* begin() const noexcept { return ids.data(); }
    const GuiDataId* end() const noexcept { return ids.data() + size; }
    int getSize() const noexcept { return size; }

private:
    void add (GuiDataId id) noexcept { ids[(size_t) size++] = id; }

    std::array<GuiDataId, DataInterface::numSlots> ids {};
    int size = 0;
};
