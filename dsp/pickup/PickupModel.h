#pragma once

#include "dsp/core/DelayLine.h"
#include "dsp/core/WideVectors.h"
#include "dsp/filters/BiquadCascade.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/lathe/PickupType.h"
#include "dsp/pickup/CartridgeResponse.h"
#include "dsp/pickup/ClickGenerator.h"
#include "dsp/pickup/CoilSaturator.h"
#include "dsp/pickup/CrackleGenerator.h"
#include "dsp/pickup/GrooveTracer.h"
#include "dsp/pickup/NoiseLoop.h"
#include "dsp/pickup/ScanningLoss.h"
#include "dsp/pickup/SerialSeed.h"
#include "dsp/pickup/WearGenerator.h"
#include "dsp/pickup/WowDelay.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

/** Plays the cut groove back through a record-player pickup: "Hifi" (type 2), "Club" (3) or
    "Midfi" (4).

    Per lathe-rate sample it wears the walls, adds dust and surface noise, delays them through
    the wow of an eccentric disc, loses treble to the scanning stylus, traces both walls with
    the stylus tip, saturates the coils, adds recorded surface noise and shapes the result with
    the cartridge's response and coil angles. Positions are metres; the result is the lateral
    (mid) and vertical (side) motion.

    The audio thread runs process and feedIdle. prepare, reset, setType, setRpm and the setters
    run under the engine lock or between sub-blocks, never during process; a type change that
    finds the pickup playing is rebuilt on the audio thread after the output has been held for
    0.15 s. Nothing allocates on the audio thread once reserve has sized the pickup for the
    largest rate it may be prepared for there.
*/
class PickupModel
{
public:
    /** The stylus motion the pickup reports, in metres. */
    struct Motion
    {
        double mid, side;
    };

    PickupModel();

    /** How many consecutive random states a pickup's defects take, from its seed base. */
    static constexpr uint32_t randomStates = 9;

    /** Room for every rate-dependent buffer up to this lathe rate. Allocates. */
    void reserve (double maxLatheRate);

    void prepare (double latheRate);
    void reset() noexcept;

    /** The pickup to play (2-4) with its seeded parts drawn from seedBase, for a lathe rate.
        Rebuilt at once when the rate changed or nothing has played yet, else on the audio
        thread at the end of a hold. */
    void setType (PickupType type, int newSeedBase, double latheRate) noexcept;

    /** The first random state of the defects for a seed base. */
    static uint32_t firstDefectState (int seedBase) noexcept;
    void setRpm (double newRpm) noexcept;

    /** One lathe-rate sample: the inner (left) and outer (right) wall, the radius and the
        (negative) half-width in metres; live while the host plays or the lathe runs free. */
    Motion process (double leftWall, double rightWall, double radius, double halfWidth, bool live) noexcept;

    /** As count single samples, one motion each, to the bit: the play chain, the meters and
        the cartridge run a stage at a time over the block, since none feeds back into an
        earlier one. */
    void process (const double* leftWalls, const double* rightWalls, const double* radii, const double* halfWidths, int count, bool live, Motion* motions) noexcept;

    /** Keeps the delays and tracers fed while the pickup is not heard. */
    void feedIdle (double leftWall, double rightWall) noexcept;

    /** Lathe-rate frames from the walls to the output: the tracing latency and the wow's base
        delay. */
    uint32_t latency() const noexcept;

    /** The latency that a prepare for this lathe rate gives. */
    uint32_t latencyFor (double latheRate) const noexcept;

    /** Metres per unit of programme, kept equal to the lathe's excursion scale. */
    void setDisplacementScale (double metresPerUnit) noexcept { displacementScale = metresPerUnit; }

    /** Outputs only what the stylus adds to the groove. */
    void setDeltaOutput (bool on) noexcept { deltaOutput = on; }

    /** The left wall wears by -amount, the right wall by +amount. */
    void setWear (bool active, double amount) noexcept;
    void setDust (bool active, double gain) noexcept;
    void setCrackleAmount (double amount) noexcept;
    void setClicksAmount (double amount) noexcept;

    /** White noise, the recorded loops, the wow and the 0.1 nm quantisation together. */
    void setNoise (bool active, double gain) noexcept;

    void setTrackingAngle (bool automatic, double manualDegrees) noexcept { tracer.setTrackingAngle (automatic, manualDegrees); }
    void setTracerQuality (Quality quality) noexcept { tracer.setQuality (quality); }

    /** What the defect setters and the delta switch last stored. */
    struct Defects
    {
        bool deltaOutput, wearActive;
        double wearAmount; // the right wall's; the left wall's is its negative
        bool dustActive;
        double dustGain, crackleAmount, clicksAmount;
        bool noiseActive;
        double noiseGain;
    };

    Defects getDefects() const noexcept;

    /** The meters, read by the editor without a lock: error power over signal power of the
        stylus (A-weighted), and noise power over signal power. */
    double getDistortionRatio() const noexcept { return distortionRatio.load (std::memory_order_relaxed); }
    double getNoiseRatio() const noexcept { return noiseRatio.load (std::memory_order_relaxed); }

    /** The type in force, which lags a requested one until the audio thread rebuilds. */
    PickupType getType() const noexcept { return currentType; }
    bool isRebuildPending() const noexcept { return geometryPending; }
    int getHoldLength() const noexcept { return holdLength; }

    /** The block forms on SSE2 alone even where the processor has wider vectors, for tests
        that hold both to the frame-by-frame form. */
    void useNarrowVectors() noexcept
    {
        wide = false;
        cartridge.useNarrowVectors();
    }

    const GrooveTracer& getTracer() const noexcept { return tracer; }
    const CartridgeResponse& getCartridge() const noexcept { return cartridge; }
    const StereoCascade& getSaturatorPreEq() const noexcept { return saturatorPreEq; }

private:
    /** Every defect generator back to its first draw, from the states the seed base gives: one
        seed, one disc's defects, whatever the process played or built before (a host's scan
        builds instances of its own). */
    void restartDefects() noexcept;

    void updateStylusGeometry() noexcept;
    void updateFilters() noexcept;
    /** The surface of count frames a stage after another, the form the block loop of
        LaneLoops is held to: the dust (crackle plus clicks, if any) through its shaper and
        times its gain, plus the white noise (if any) times the noise gain through its shaper,
        through the surface equaliser. */
    void shapeSurface (const StereoFrame* crackle, const StereoFrame* clicks, StereoFrame* noise, StereoFrame* surface, int count) noexcept;

    /** The white-noise pairs of count frames, six draws each. */
    void whiteNoise (StereoFrame* out, int count) noexcept;
    /** One sample up to the meters and the cartridge (mid, side), with what the meters read. */
    struct Played
    {
        StereoFrame out, dry, wet, wear, loops, surface;
        bool heard; // false at the instant of a switch, which passes the groove as it is
    };

    static constexpr int maxBlockFrames = 33;

    /** Frame i of a block; its defects were drawn by drawDefects. */
    Played play (double leftWall, double rightWall, double radius, double halfWidth, bool live, int i) noexcept;

    /** Draws the wear, the surface and the loops of a block's frames from frame `from` up to a
        switch instant within the block (whose frame draws nothing and after which the type
        may differ) or the end. Returns the frame it stopped at. */
    int drawDefects (const double* leftWalls, const double* rightWalls, const double* radii, const double* halfWidths, int from, int count, bool live) noexcept;
    void processBlock (const double* leftWalls, const double* rightWalls, const double* radii, const double* halfWidths, int count, bool live, Motion* motions) noexcept;

    /** play for the frames from..end of a block, which hold no switch instant, a stage at a
        time over them, from the walls and defects that drawDefects drew; what they play lands
        in heard. */
    void playStages (const double* radii, int from, int end, bool live) noexcept;

    /** The meters and the cartridge for count heard frames from `from`, which land in motions. */
    void finishHeard (int from, int count, bool live, Motion* motions) noexcept;

    /** The meters a stage after another over the heard frames, the form the block loop of
        LaneLoops is held to. */
    void updateDistortionMeter (int from, int count) noexcept;
    void updateNoiseMeter (int from, int count) noexcept;

    /** The block loops that run the meters and the surface with every section frame by frame
        next to the others, in SSE2 and in AVX builds. */
    struct LaneLoops;

    GrooveTracer tracer;
    StereoCascade saturatorPreEq { 2 }, saturatorPostEq { 2 };
    CoilSaturator saturatorLeft, saturatorRight;
    ScanningLoss scanningLoss;
    CartridgeResponse cartridge;
    double displacementScale = 1.1140846016432676e-05;
    StereoDelayLine dryDelay;
    StereoBiquad errorPowerFilter, signalPowerFilter, noisePowerFilter;
    MonoFirstOrderSection distortionSmoother, noiseSmoother;
    std::atomic<double> distortionRatio { 0.0 }, noiseRatio { 0.0 };
    StereoFrame lastSignalPower;
    int meterRampLength = 1600, meterRampPos = 0;
    bool meterRampDown = false;
    StereoBiquad dryDecoder, wetDecoder;
    StereoCascade aWeightDry, aWeightWet, aWeightNoise;
    bool primeMeters = true;
    SerialSeed whiteNoiseSeed;
    NoiseLoop noiseLoopLeft, noiseLoopRight;
    StereoBiquad whiteNoiseShaper, dustShaper;
    StereoCascade surfaceEq;
    PickupType currentType = PickupType::club;
    double rate = 44100.0;
    double rpm = 100.0 / 3.0;
    int seedBase = 0, designedSeedBase = 0;

    // What the filters of updateFilters were last designed for: a call for the same designs
    // nothing again (a change of side or cut that keeps the speed).
    struct FilterInputs
    {
        PickupType type;
        double rate, rpm;
        int seedBase;

        bool operator== (const FilterInputs& other) const noexcept
        {
            return type == other.type && rate == other.rate && rpm == other.rpm && seedBase == other.seedBase;
        }
    };

    FilterInputs filtersDesignedFor { PickupType::club, 0.0, 0.0, 0 };
    StereoBiquad noiseLoopShaper, noiseMeterDecoder;
    CrackleGenerator crackleLeft, crackleRight;
    ClickGenerator clicksLeft, clicksRight;
    double dustGain = 1.0;
    bool dustActive = false, noiseActive = true;
    double noiseGain = 1.0;
    WearGenerator wearLeft, wearRight;
    bool wearActive = false;
    int holdLength = 1600, holdPos = 0;
    bool switchPending = true, geometryPending = false;
    PickupType requestedType = PickupType::latheFeedback;
    bool started = false;
    WowDelay wow;
    bool deltaOutput = false;
    bool wide = processorHasWideVectors();

    // Per block: what drawDefects drew (and the walls the stylus meets, from which it drew the
    // wear), and room for its stages.
    StereoFrame drawnGroove[maxBlockFrames], drawnWear[maxBlockFrames], drawnSurface[maxBlockFrames], drawnLoops[maxBlockFrames];
    StereoFrame defectScratch[3][maxBlockFrames];

    // Per block: what the heard frames played, by frame, and room for the stages, the meters
    // and the cartridge. Members, so that a call clears nothing it does not use.
    struct Heard
    {
        StereoFrame out[maxBlockFrames], dry[maxBlockFrames], wet[maxBlockFrames], wear[maxBlockFrames], loops[maxBlockFrames], surface[maxBlockFrames];
    } heard;

    StereoFrame stageWalls[maxBlockFrames], stageTraced[maxBlockFrames];
    StereoFrame reference[maxBlockFrames], weighted[maxBlockFrames], errorPower[maxBlockFrames], signalPower[maxBlockFrames], noisePower[maxBlockFrames];
};
