#pragma once

#include "dsp/core/Crossfade.h"
#include "dsp/core/DelayLine.h"
#include "dsp/core/Quality.h"
#include "dsp/core/StereoBlock.h"
#include "dsp/disc/DiscSide.h"
#include "dsp/disc/GrooveBuffer.h"
#include "dsp/filters/Biquad.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/lathe/CutterDrive.h"
#include "dsp/lathe/CuttingNetworks.h"
#include "dsp/lathe/DistortionEstimate.h"
#include "dsp/lathe/ExcursionScale.h"
#include "dsp/lathe/GroovePlacement.h"
#include "dsp/lathe/InputMeters.h"
#include "dsp/lathe/PickupType.h"
#include "dsp/lathe/StylusCarver.h"
#include "dsp/lathe/VelocityMeter.h"
#include "dsp/pickup/PickupModel.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

/** The cutting lathe: turns the pre-processed, oversampled programme into the cut of the active
    disc side and into the sound of that cut.

    Per sub-block it follows the host's position on the active side, turns the programme into
    groove excursion, places the groove (depth, pitch, radius, both walls), carves it with the
    stylus, drives and guards the cutter head, and puts out either the monitored lathe signal or
    the cut groove played back through the pickup and decoded.

    Everything runs at the lathe rate (host rate x the engine's oversampling factor); positions
    are lathe-rate samples on the host timeline; lengths are metres. process and
    collectSideStatistics run on the audio thread; every other call runs where the engine's
    owner holds its lock, or between sub-blocks. The meter readers may be called from any thread.
*/
class CuttingLathe
{
public:
    enum class DecodeMode
    {
        normal,
        placement,
        velocity
    };

    CuttingLathe();
    ~CuttingLathe();

    /** Half a revolution at the slowest speed: the longest look-ahead, in seconds. */
    static constexpr double longestLookAheadSeconds = 30.0 / 16.666666666666668;

    /** Allocates every ring for the slowest speed at this lathe rate, so that a later prepare up
        to it (a change of speed, quality or pitch mode on the audio thread) allocates nothing. */
    void reserve (double maxLatheRate);

    void prepare (double newLatheRate, Quality newQuality, int newSeed);
    void reset();

    /** Audio thread: at most 32 frames, in place; position of the first frame, lathe rate. */
    void process (StereoBlock& block, int64_t position, bool playing) noexcept;

    /** Audio thread, host-synchronised and playing only: feeds the active side's statistics. */
    void collectSideStatistics (const StereoBlock& block, int64_t position) noexcept;

    /** Rebuilds the look-back state for a host position from the active side's placement. */
    void seek (int64_t position) noexcept;

    /** Restarts a free-running cut at the lead-in. */
    void startNewCut() noexcept;

    void setActiveSideRange (int64_t startSample, int64_t endSample, double newRpm, double newRatio, double sideLatheRate);
    /** Free-running cuts run on from a lead-in; the others follow the host position. */
    void setFreeRunning (bool shouldRunFree);
    /** Metres per revolution; 0 selects variable pitch. */
    void setFixedPitch (double metresPerRevolution);
    /** Designs the playback networks for a pickup type; returns the right network's normaliser. */
    double setPickupType (PickupType type, int newSeed, double newLatheRate);
    void setSettleCounts (uint32_t statisticsLead, uint32_t captureLead) noexcept;
    void setExcursionScale (const ExcursionScale& scale) noexcept;
    /** The radius the free-running cut is shown and played at. */
    void setManualPosition (double radiusMetres) noexcept;
    void setDecodeMode (DecodeMode mode) noexcept { decodeMode = mode; }
    void setCaptureEnabled (bool enabled) noexcept { captureEnabled = enabled; }
    void setBreakerMode (CutterDrive::BreakerMode mode) noexcept { drive.setBreakerMode (mode); }
    /** The reset command: the breaker is armed again, the head cold, the lathe reset. */
    void resetBreaker();

    void setSideCount (int count);
    void removeSide (int index);
    int getNumSides() const noexcept { return (int) sides.size(); }
    DiscSide& getSide (int index) noexcept { return *sides[(size_t) index]; }

    /** The sides, shared: a model build holds its side through a change of the side list
        without the lock that guards the list. Allocates. */
    std::vector<std::shared_ptr<DiscSide>> shareSides() const { return sides; }

    /** The record of the cut groove; read it off the audio thread only. */
    GrooveBuffer& getGrooveBuffer() noexcept { return grooveBuffer; }
    const GrooveBuffer& getGrooveBuffer() const noexcept { return grooveBuffer; }
    const DiscSide& getSide (int index) const noexcept { return *sides[(size_t) index]; }
    int getActiveSideIndex() const noexcept { return activeSide; }
    void setActiveSideIndex (int index) noexcept;

    bool isFreeRunning() const noexcept { return freeRunning; }
    PickupType getPickupType() const noexcept { return pickupType; }
    double getFixedPitch() const noexcept { return fixedPitch; }
    int64_t getLastHostPosition() const noexcept { return lastHostPosition; }
    double getLatheRate() const noexcept { return latheRate; }
    /** Metres of groove excursion per unit of programme. */
    double getMetresPerUnit() const noexcept { return metresPerUnit; }
    DecodeMode getDecodeMode() const noexcept { return decodeMode; }
    double getManualPosition() const noexcept { return manualPosition; }
    CutterDrive::BreakerMode getBreakerMode() const noexcept { return drive.getBreakerMode(); }

    /** Lathe-rate frames from the lathe's input to its output: the pickup and the carver. */
    uint32_t getLatencyFrames() const noexcept { return pickup.latency() + carver.getLength(); }

    /** Lathe-rate frames by which variable pitch delays the cut to look ahead. */
    uint32_t getLookAheadFrames() const noexcept { return placement.getLookAheadLength(); }

    //==============================================================================
    // Meter values, written per block on the audio thread, read without a lock.
    double getLookAheadFill() const noexcept { return lookAheadFill.load (std::memory_order_relaxed); }
    StereoFrame getWidth() const noexcept { return inputMeters.getWidth(); }
    InputMeters::Correlation getCorrelation() const noexcept { return inputMeters.getCorrelation(); }
    StereoFrame getPeakLevels() const noexcept { return inputMeters.getPeakLevels(); }
    StereoFrame getVuLevels() const noexcept { return inputMeters.getVuLevels(); }
    /** m/s; the editor shows it times sqrt (2). */
    StereoFrame getHeldRmsVelocity() const noexcept { return velocityMeter.getHeldRmsVelocity(); }
    /** m/s since the last call; the call starts a new peak. */
    StereoFrame takePeakVelocity() noexcept { return velocityMeter.takePeakVelocity(); }
    StereoFrame getDriveCurrents() const noexcept { return drive.getCurrents(); }
    /** Metres, negative: half the widest groove cut lately. */
    double getWidthEnvelope() const noexcept { return widthEnvelopePublished.load (std::memory_order_relaxed); }
    double getCurrentPitch() const noexcept { return pitchPublished.load (std::memory_order_relaxed); }
    /** 0.5 sqrt of the lathe's distortion ratio plus 0.5 sqrt of the pickup's for a pickup type. */
    double getDistortion() const noexcept;
    double getTemperature() const noexcept { return drive.getTemperature(); }
    bool isBreakerTripped() const noexcept { return drive.isTripped(); }
    /** Fraction of a revolution of the free-running cut, 0 .. 1. */
    double getRotation() const noexcept { return rotationPublished.load (std::memory_order_relaxed); }
    /** Free-running only, else 0: the fraction of the band the side will use. */
    double getConsumption() const noexcept { return consumptionPublished.load (std::memory_order_relaxed); }
    /** Free-running only, else 0: seconds the band holds at the current pitch. */
    double getCapacityTime() const noexcept { return capacityPublished.load (std::memory_order_relaxed); }
    /** Free-running only, else 0: lathe-rate samples until the cut reaches the manual position. */
    double getCutProgress() const noexcept { return cutProgressPublished.load (std::memory_order_relaxed); }

    const PickupModel& getPickup() const noexcept { return pickup; }
    PickupModel& getPickup() noexcept { return pickup; }

private:
    bool isVariablePitch() const noexcept { return fixedPitch == 0.0; }
    /** The active side's cut, in the lathe's own pitch mode. */
    SideCutParameters activeCut() const noexcept;
    void designVelocityFilter() noexcept;
    double designPlaybackNetworks() noexcept;
    void sizeForSpeed();

    /** The part of reset that a new speed needs: the cut, the groove and its playback start
        again; the monitored input, its delays and the feedback network run on. */
    void restartCut();
    void markBlocks (int64_t position, bool* inMarker, int count) noexcept;
    void captureGroove (const double* inner, const double* outer, const double* baseRadius, const StereoFrame* excursion, int64_t position, int count, int stopFrame, double innerRadius) noexcept;
    void playBack (StereoFrame* output, const double* inner, const double* outer, const double* radius, const double* halfWidth, int count, int stopFrame) noexcept;
    /** In place: the decoder of the decode mode. */
    void decode (StereoFrame* programme, int count) noexcept;
    /** The input high-pass into work, the cut emphasis in metres into excursion. */
    void filterInput (const StereoFrame* input, StereoFrame* work, StereoFrame* excursion, int count) noexcept;
    /** The walls before carving; follows the width envelope. */
    void placeWalls (const StereoFrame* excursion, const double* halfWidth, double* inner, double* outer, int count) noexcept;
    void updateFreeRunningEstimates() noexcept;
    void clearFreeRunningEstimates() noexcept;
    void publishMeters() noexcept;

    std::vector<std::shared_ptr<DiscSide>> sides;
    GrooveBuffer grooveBuffer;
    int activeSide = 0;
    int lastSeekSide = -1;
    double placedOuterRadius = 0.0; // the side's outer radius when the groove was last placed

    double rpm = 33.333333333333336;
    double ratio = 0.5;
    bool freeRunning = false;
    PickupType pickupType = PickupType::club;
    double manualPosition = 0.1463;
    double fixedPitch = 0.0;
    double latheRate = 44100.0;
    double reservedRate = 0.0;
    Quality quality = Quality::precise;
    int seed = 0;

    double midGain = 1.0, sideGain = 1.0;
    double metresPerUnit;

    StereoBiquad inputHighPass;
    StereoBiquad cutEmphasis;
    BiquadCoefficients cutEmphasisCoefficients;

    GroovePlacement placement;
    std::vector<CoarseBlock> lookBackBlocks;
    StylusCarver carver;
    bool captureEnabled = true;

    PickupModel pickup;
    CuttingNetworks networks;

    StereoDelayLine workAlignment, excursionAlignment, lookAheadDelay, monitorDelay;
    MonoDelayLine halfWidthAlignment, radiusAlignment;
    Crossfade monitorFade;
    // The monitor's source: the programme before the look-ahead ("Lathe: Input", the
    // alternative) or the feedback network on the programme after it (the main signal).
    Crossfade feedbackFade;

    MonoBiquad riaaPlaybackLeft, riaaPlaybackRight;
    DecodeMode decodeMode = DecodeMode::normal;
    double placementGain;
    StereoFirstOrderSection velocityFilter;
    std::atomic<bool> usesLatheOutput { false }; // also read by the editor's distortion query

    // Free-running cut: where it is and what it predicts.
    int64_t freeRunningCounter = 0;
    int64_t lastRevolution = 0;
    int64_t measureStartCounter = -1;
    double measureStartRadius = 0.0;

    uint32_t captureLeadCount = 0, captureLeadFrames = 0;
    uint32_t statisticsLeadFrames = 0, statisticsSettleFrames = 0, statisticsCount = 0;

    int64_t lastHostPosition = 0;
    bool wasPlaying = false;

    int64_t currentBlock = -1;
    bool currentBlockInMarker = false;

    InputMeters inputMeters;
    VelocityMeter velocityMeter;
    DistortionEstimate distortion;
    CutterDrive drive;

    // The width envelope follows the widest groove: fast towards wider, one revolution back.
    FirstOrderCoefficients widthAttack, widthRelease;
    double widthInput = 0.0, widthEnvelope = 0.0;

    // The block's working arrays of frames: as members they are not cleared on every call.
    struct Scratch
    {
        StereoFrame work[StereoBlock::maxFrames], excursion[StereoBlock::maxFrames], carvedExcursion[StereoBlock::maxFrames];
        StereoFrame sideFiltered[StereoBlock::maxFrames];
        VelocityMeter::Frame measured[StereoBlock::maxFrames];
        StereoBlock output, monitor, feedback;
    };
    Scratch scratch;

    std::atomic<double> lookAheadFill { 0.0 }, widthEnvelopePublished { 0.0 }, pitchPublished { 0.0 };
    std::atomic<double> rotationPublished { 0.0 }, consumptionPublished { 0.0 }, capacityPublished { 0.0 }, cutProgressPublished { 0.0 };
};
