#pragma once

#include "dsp/core/Quality.h"
#include "dsp/disc/DiscSide.h"
#include "dsp/lathe/ExcursionScale.h"
#include "dsp/lathe/PickupType.h"

#include <cstdint>
#include <memory>
#include <vector>

struct StereoBlock;

/** The cutting lathe: turns the oversampled programme into the cut of the active disc side and
    into the sound of that cut.

    Runs at the lathe rate (host rate x the engine's oversampling factor); positions are
    lathe-rate samples on the host timeline. The lathe owns the disc sides.

    The stage passes the programme through unchanged and adds no delay; it keeps the side
    list, the modes and the positions the engine relies on.
*/
class CuttingLathe
{
public:
    CuttingLathe();

    void prepare (double newLatheRate, Quality newQuality, int seed);
    void reset();

    /** Audio thread: at most 32 frames, in place; position of the first frame, lathe rate. */
    void process (StereoBlock& block, int64_t position, bool playing) noexcept;

    /** Audio thread, host-synchronised and playing only: feeds the active side's statistics. */
    void collectSideStatistics (const StereoBlock& block, int64_t position) noexcept;

    void seek (int64_t position);
    void startNewCut();

    void setActiveSideRange (int64_t startSample, int64_t endSample, double rpm, double ratio, double sideLatheRate);
    /** Free-running cuts run on from a lead-in; the others follow the host position. */
    void setFreeRunning (bool shouldRunFree);
    void setFixedPitch (double metresPerRevolution);
    void setPickupType (PickupType type, int seed, double newLatheRate);
    void setSettleCounts (uint32_t statisticsLeadFrames, uint32_t captureLeadFrames) noexcept;
    void setExcursionScale (const ExcursionScale& scale) noexcept;

    void setSideCount (int count);
    void removeSide (int index);
    int getNumSides() const noexcept { return (int) sides.size(); }
    DiscSide& getSide (int index) noexcept { return *sides[(size_t) index]; }
    const DiscSide& getSide (int index) const noexcept { return *sides[(size_t) index]; }
    int getActiveSideIndex() const noexcept { return activeSide; }
    void setActiveSideIndex (int index) noexcept;

    bool isFreeRunning() const noexcept { return freeRunning; }
    PickupType getPickupType() const noexcept { return pickupType; }
    double getFixedPitch() const noexcept { return fixedPitch; }
    int64_t getLastHostPosition() const noexcept { return lastHostPosition; }

    /** Lathe-rate frames from the lathe's input to its output (pickup and carver delays). */
    uint32_t getLatencyFrames() const noexcept { return 0; }

    /** Lathe-rate frames the pitch control looks ahead in variable pitch. */
    uint32_t getLookAheadFrames() const noexcept { return 0; }

private:
    std::vector<std::unique_ptr<DiscSide>> sides;
    int activeSide = 0;
    bool freeRunning = false;
    PickupType pickupType = PickupType::club;
    double fixedPitch = 0.0;
    double latheRate = 44100.0;
    Quality quality = Quality::precise;
    ExcursionScale excursionScale;
    int64_t lastHostPosition = 0;
    uint32_t statisticsLead = 0;
    uint32_t captureLead = 0;
};
