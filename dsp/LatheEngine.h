#pragma once

#include "dsp/core/Crossfade.h"
#include "dsp/core/DelayLine.h"
#include "dsp/core/MonoBlock.h"
#include "dsp/core/Quality.h"
#include "dsp/core/StereoBlock.h"
#include "dsp/disc/LevelRecorder.h"
#include "dsp/lathe/CuttingLathe.h"
#include "dsp/oversampling/DownSampler.h"
#include "dsp/oversampling/UpSampler.h"
#include "dsp/preprocessors/EllipticalHighPass.h"
#include "dsp/preprocessors/ExcursionHighPass.h"
#include "dsp/preprocessors/VelocityLowPass.h"

#include <array>
#include <atomic>
#include <complex>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class FrequencyGrid;

/** The audio engine: pre-processors at the host rate, then the cutting lathe at the
    oversampled lathe rate, back to the host rate, with a dry path that is delayed to match.

    The processor feeds it blocks of at most 32 frames on the audio thread. prepare, reset and
    the side-list operations run under the processor's engine lock; setters are plain stores
    made by whichever thread dispatches the parameter change, never while process runs.
    Every stage with latency has a matching delay on its switched-off path, so no switch moves
    the programme in time. The one exception is the pickup type: in variable pitch, pickup
    playback comes a further half revolution late, the cut's look-ahead, which the host is not
    told of; "Lathe: Input" comes at the reported latency. A switch between the two moves the
    programme by that much, under the lathe's crossfade.
*/
class LatheEngine
{
public:
    /** Which sampler pair a quality and host rate use; factor 1 runs without oversampling. */
    struct OversamplingChoice
    {
        uint32_t factor;
        int pairIndex; // into the six pairs; factor 1 keeps the pair last used
    };

    /** The choice for a quality at a host rate; a value outside the enumeration keeps current. */
    static OversamplingChoice chooseOversampling (Quality quality, double sampleRate, OversamplingChoice current) noexcept;

    /** Factor and designed taps of each sampler pair, in the order they are built. */
    static constexpr int numSamplerPairs = 6;
    static constexpr std::array<uint32_t, numSamplerPairs> samplerFactors { 2, 4, 2, 8, 4, 2 };
    static constexpr std::array<int, numSamplerPairs> samplerTaps { 173, 345, 51, 689, 101, 23 };

    LatheEngine();
    ~LatheEngine();

    void prepare (double newRate, int seed);
    void reset();

    /** Host samples from input to output (the pre-processors and the oversampled lathe). */
    uint32_t getLatencySamples() const noexcept;

    /** Host samples by which the output lags the reported latency: the lathe's look-ahead, in
        variable pitch with any pickup type but "Lathe: Input", else 0. The lathe-off and
        bypass paths are delayed to match; the host is not told. */
    uint32_t getLookAheadSamples() const noexcept { return lookAheadLatency() / oversamplingFactor; }

    /** Audio thread, in place, at most 32 frames; hostPosition is the block's first frame. */
    void process (StereoBlock& block, uint64_t hostPosition, bool playing, bool offline) noexcept;

    void setQuality (Quality newQuality) noexcept { quality = newQuality; }
    Quality getQuality() const noexcept { return quality; }
    uint32_t getOversamplingFactor() const noexcept { return oversamplingFactor; }
    int getUpSamplerTaps() const noexcept;
    int getDownSamplerTaps() const noexcept;
    uint32_t getPreprocessorLatency() const noexcept { return preprocessorLatency; }
    double getSampleRate() const noexcept { return sampleRate; }

    void updateLatencyDelays();
    void setLatheActive (bool active);
    bool isLatheBypassed() const noexcept { return latheFade.isBypassed(); }
    void setPickupType (PickupType type, int seed, double hostSampleRate);
    void setBypass (bool bypass) noexcept { bypassFade.setBypassed (bypass); }

    /** gain and width as factors ("LatheWidth" / 100, at least 1e-4); the scale goes to the lathe. */
    void setGainAndWidth (double gain, double width, const ExcursionScale& excursion);
    double getLatheGain() const noexcept { return latheGain; }
    double getWidthFactor() const noexcept { return widthFactor; }

    void setPreprocessorsActive (bool active) noexcept { preprocessorFade.setBypassed (! active); }
    /** Cutoffs in Hz at the host rate. */
    void setExcursionHighPass (bool active, double cutoffHz, ExcursionHighPass::Slope slope);
    void setEllipticalHighPass (bool active, double cutoffHz, EllipticalHighPass::Slope slope);
    void setVelocityLowPass (bool active, double cutoffHz, VelocityLowPass::Slope slope);

    /** The pre-processors' analogue responses at the grid: what the mid and the side see. */
    void getPreprocessorResponse (const FrequencyGrid& grid,
                                  std::vector<std::complex<double>>& midResponse,
                                  std::vector<std::complex<double>>& sideResponse) const;

    /** Host samples (an end at or before the start is an empty side); rpm of the side; ratio
        as the lathe takes it. The side's level recorder takes the new start and record count,
        keeping the records below it; it allocates only when the count grows. */
    void setActiveSideRange (int64_t startSample, int64_t endSample, double rpm, double ratio, double hostSampleRate);
    /** As setActiveSideRange for the side at index (-1 = the active side), and sizes its recorder. */
    void setSideRange (int64_t startSample, int64_t endSample, double rpm, double ratio, double hostSampleRate, int index);

    /** The level records a side's recorder holds for a span in host samples: a recorder sized
        ahead to this count takes the span without allocating. */
    static size_t levelRecordCountFor (int64_t startSample, int64_t endSample, double hostSampleRate) noexcept;
    void setFreeRunning (bool shouldRunFree);
    void setNumSides (int count);
    void removeSide (int index);
    int getNumSides() const noexcept { return lathe.getNumSides(); }

    /** (start, end) of every side in seconds. */
    std::vector<std::pair<double, double>> getSideTimeRanges() const;
    void clearActiveSideRecords();

    /** The cut parameters of the side at index (-1 = the active side, which also takes the
        fixed pitch into the lathe and recomputes the latency delays). */
    void setSideCutParameters (const SideCutParameters& parameters, int index);

    /** After a pre-processor change: the active side's blocks show as unconfirmed until they
        are played again. */
    void clearConfirmedMarks();

    void refreshSideModels (int index);

    /** Peak of the output over the last 0.15 s, (left, right); read by the editor without a lock. */
    std::pair<double, double> getPeakHold() const noexcept { return { heldPeak[0].load(), heldPeak[1].load() }; }

    CuttingLathe& getLathe() noexcept { return lathe; }
    const CuttingLathe& getLathe() const noexcept { return lathe; }
    LevelRecorder& getLevelRecorder (int index) noexcept { return levelRecorders[(size_t) index]; }

private:
    // Until prepare and reset, every switch rests on its alternative: the wet path is silent
    // and the output is the dry input.
    static constexpr uint32_t constructedFadeLength = 1600;

    void processPreprocessors (StereoBlock& block) noexcept;
    void processLatheStage (StereoBlock& block, int64_t position, bool playing, bool offline) noexcept;
    void applyGainCompensation (StereoBlock& block) noexcept;
    void applyPeakHold (const StereoBlock& block) noexcept;
    void designExcursionHighPass();
    void designEllipticalHighPass();
    void designVelocityLowPass();
    void sizeLevelRecorder (int side, int64_t startSample, int64_t endSample, double hostSampleRate);
    uint32_t latheLatency() const noexcept;
    uint32_t lookAheadLatency() const noexcept;
    bool usesLookAhead() const noexcept;
    uint32_t samplerLatency() const noexcept;
    double reachableLatheRate() const noexcept;
    void reserveDelays (double maxLatheRate);

    double latheGain = 1.0;
    double widthFactor = 1.0;
    double gainCompensation = 1.0;
    MonoDelayLine gainCompensationDelay;
    // Frames the delay has taken of its newest value: from its length on, every slot holds it.
    double newestCompensation = 1.0;
    uint32_t framesAtNewestCompensation = 0;
    Crossfade startFade { constructedFadeLength, 0, true };
    Crossfade preprocessorFade { constructedFadeLength, 0, true };
    StereoDelayLine preprocessorDryDelay;
    ExcursionHighPass excursionHighPass;
    Crossfade excursionFade { constructedFadeLength, 0, true };
    EllipticalHighPass ellipticalHighPass;
    MonoDelayLine midDelay;
    MonoDelayLine sideDryDelay;
    Crossfade ellipticalFade { constructedFadeLength, 0, true };
    VelocityLowPass velocityLowPass;
    StereoDelayLine velocityDryDelay;
    Crossfade velocityFade { constructedFadeLength, 0, true };
    Crossfade bypassFade { constructedFadeLength, 0, true };
    StereoDelayLine dryDelay;
    StereoDelayLine lookAheadDryDelay;
    CuttingLathe lathe;
    Crossfade latheFade { constructedFadeLength, 0, true };
    StereoDelayLine latheDryDelay;
    double sampleRate = 44100.0;
    Quality quality = Quality::precise;
    uint32_t preprocessorLatency = 0;
    uint32_t oversamplingFactor = 4;
    std::array<std::unique_ptr<UpSampler>, numSamplerPairs> upSamplers;
    std::array<std::unique_ptr<DownSampler>, numSamplerPairs> downSamplers;
    int samplerPair = 1;
    UpSampler* upSampler = nullptr;
    DownSampler* downSampler = nullptr;
    StereoDelayLine alignmentDelay;
    double peakHold[2] {}; // audio thread only
    std::atomic<double> heldPeak[2] {}; // peakHold as of the last block, for the editor
    uint32_t peakHoldCount = 0;
    uint32_t peakHoldLength = 6615;
    std::vector<LevelRecorder> levelRecorders;

    // The audio thread's working blocks: members, so that no call clears them first.
    struct Scratch
    {
        StereoFrame oversampled[8 * StereoBlock::maxFrames];
        StereoBlock lathePart;
        MonoBlock mid, side, drySide;
    } scratch;

    // The designs last asked for (cutoff 0 = none yet), so that a new rate redesigns at once,
    // and the cutoff, slope and filter rate of the design in force (rate 0 = none), so that a
    // switch or a prepare at the same rate does not design the same filter again.
    template <typename Slope>
    struct FilterSettings
    {
        double cutoffHz;
        Slope slope;
        double designedCutoffHz = 0.0;
        Slope designedSlope = slope;
        double designedRate = 0.0;

        bool needsDesign (double filterRate) const noexcept
        {
            return cutoffHz > 0.0 && filterRate > 0.0
                   && (filterRate != designedRate || cutoffHz != designedCutoffHz || slope != designedSlope);
        }

        void markDesigned (double filterRate) noexcept
        {
            designedCutoffHz = cutoffHz;
            designedSlope = slope;
            designedRate = filterRate;
        }
    };

    FilterSettings<ExcursionHighPass::Slope> excursionSettings { 0.0, ExcursionHighPass::Slope::dB12 };
    FilterSettings<EllipticalHighPass::Slope> ellipticalSettings { 0.0, EllipticalHighPass::Slope::dB6 };
    FilterSettings<VelocityLowPass::Slope> velocitySettings { 0.0, VelocityLowPass::Slope::dB6 };
};
