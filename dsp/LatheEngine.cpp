/*
 * Carries a host block through the pre-filters, the upsampler, the lathe and the downsampler, and
 * crossfades with delayed dry copies so that switches keep the sound in step. Delays outside the
 * lathe stage count host samples, those inside it count oversampled frames, and much of the code
 * converts between the two. prepare() picks the rates and sizes the delays, reset() clears the
 * signal paths, and process() then runs per block. Several setters can alter the lathe's latency
 * or look-ahead and so finish by setting the matching delays again. Level recorders are kept index
 * for index with the lathe's sides.
 */
#include "dsp/LatheEngine.h"

#include "dsp/core/MonoBlock.h"
#include "dsp/core/StereoBlock.h"
#include "dsp/filters/FrequencyGrid.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace
{
constexpr int maxEngineFrames = 32;

// Fades of the switches and the bypass, and the peak-hold window, in seconds.
constexpr double switchFadeSeconds = 0.05;
constexpr double startFadeSeconds = 0.0005;
constexpr double peakHoldSeconds = 0.15;
constexpr double levelRecordSeconds = 3.0;
constexpr double maxLevelRecords = 1 << 24;

uint32_t roundedFrames (double seconds, double rate) noexcept
{
    return (uint32_t) std::floor (rate * seconds + 0.5);
}

void setFadeLength (Crossfade& fade, uint32_t length) noexcept
{
    fade.setLength (length);
    fade.jumpToTarget();
}
} // namespace

// Picks factor and sampler pair so that the lathe runs near one rate per quality: precise gives 4
// x 48000 = 192000, 2 x 96000 = 192000 and 1 x 192000. Its limits are exclusive, so 88200 Hz
// already takes 2x, while eco still oversamples at exactly 48000. Without oversampling the current
// pair index is kept, which leaves the sampler pointers valid.
LatheEngine::OversamplingChoice LatheEngine::chooseOversampling (Quality quality, double sampleRate, OversamplingChoice current) noexcept
{
    const OversamplingChoice none { 1, current.pairIndex };

    switch (quality)
    {
        case Quality::eco:
            return sampleRate <= 48000.0 ? OversamplingChoice { 2, 0 } : none;
        case Quality::precise:
            if (sampleRate < 88200.0)
                return { 4, 1 };
            return sampleRate < 176400.0 ? OversamplingChoice { 2, 2 } : none;
        case Quality::highest:
            if (sampleRate < 88200.0)
                return { 8, 3 };
            if (sampleRate < 176400.0)
                return { 4, 4 };
            return sampleRate < 352800.0 ? OversamplingChoice { 2, 5 } : none;
        default:
            return current;
    }
}

LatheEngine::LatheEngine()
{
    for (size_t i = 0; i < (size_t) numSamplerPairs; ++i)
    {
        upSamplers[i] = std::make_unique<UpSampler> ((int) samplerFactors[i], samplerTaps[i], SincWindow::blackmanHarris7);
        downSamplers[i] = std::make_unique<DownSampler> ((int) samplerFactors[i], samplerTaps[i], SincWindow::blackmanHarris7);
    }

    upSampler = upSamplers[(size_t) samplerPair].get();
    downSampler = downSamplers[(size_t) samplerPair].get();

    levelRecorders.resize (1);
}

LatheEngine::~LatheEngine() = default;

int LatheEngine::getUpSamplerTaps() const noexcept { return upSampler->getTaps(); }

int LatheEngine::getDownSamplerTaps() const noexcept { return downSampler->getTaps(); }

uint32_t LatheEngine::latheLatency() const noexcept
{
    return lathe.getLatencyFrames();
}

bool LatheEngine::usesLookAhead() const noexcept
{
    // Played back, the groove leaves the lathe half a revolution after the programme went in,
    // as the cut looked that far ahead; "Lathe: Input" monitors the programme before that.
    return lathe.getFixedPitch() == 0.0 && lathe.getPickupType() != PickupType::latheInput;
}

uint32_t LatheEngine::lookAheadLatency() const noexcept
{
    return usesLookAhead() ? lathe.getLookAheadFrames() : 0;
}

uint32_t LatheEngine::samplerLatency() const noexcept
{
    return (uint32_t) (upSampler->getTaps() / 2 + downSampler->getTaps() / 2);
}

// Prepared with eco at 48 kHz the lathe runs at 96000 Hz, but precise would need 192000, so that
// is returned. Prepared with the highest quality, the running 384000 is already the larger.
double LatheEngine::reachableLatheRate() const noexcept
{
    // The audio thread may switch between "Eco" and "Precise"; the highest quality is chosen
    // only when the processor prepares.
    double rate = oversamplingFactor * sampleRate;

    for (const auto q : { Quality::eco, Quality::precise })
        rate = std::max (rate, chooseOversampling (q, sampleRate, { oversamplingFactor, samplerPair }).factor * sampleRate);

    return rate;
}

// Must run after the lathe is prepared and preprocessorLatency is known, as both go into the
// sizes. The current latency is scaled up to the highest reachable rate: from 96000 to 192000 Hz
// it doubles.
void LatheEngine::reserveDelays (double maxLatheRate)
{
    // The lathe's delays grow in proportion to its rate; the slack covers rounding.
    constexpr uint32_t slack = 64;
    const double scale = maxLatheRate / (oversamplingFactor * sampleRate);
    const auto longestLathe = (uint32_t) std::ceil (latheLatency() * scale)
                              + (uint32_t) std::ceil (CuttingLathe::longestLookAheadSeconds * maxLatheRate) + slack;

    latheDryDelay.reserve (longestLathe);
    gainCompensationDelay.reserve (longestLathe);
    lookAheadDryDelay.reserve ((uint32_t) std::ceil (longestLathe / (maxLatheRate / sampleRate)) + slack);
    alignmentDelay.reserve (8);
    dryDelay.reserve (preprocessorLatency + (uint32_t) (samplerTaps[3] + 8) + (uint32_t) std::ceil (latheLatency() * scale) + slack);
}

// The order matters. The lathe must be prepared before its latency is read for the alignment, the
// filters must know the rate before they are designed, and the alignment and the pre-filter
// latency must be set before getLatencySamples() can give the length of the dry delay.
void LatheEngine::prepare (double newRate, int seed)
{
    sampleRate = newRate;
    setFadeLength (startFade, roundedFrames (startFadeSeconds, sampleRate));

    const auto choice = chooseOversampling (quality, sampleRate, { oversamplingFactor, samplerPair });
    oversamplingFactor = choice.factor;
    samplerPair = choice.pairIndex;
    upSampler = upSamplers[(size_t) samplerPair].get();
    downSampler = downSamplers[(size_t) samplerPair].get();

    const double latheRate = oversamplingFactor * sampleRate;
    lathe.reserve (reachableLatheRate());
    lathe.prepare (latheRate, quality, seed);

    uint32_t alignment = 0;

    if (oversamplingFactor > 1)
    {
        // Rounds the latency at the lathe rate up to whole host samples, without which the dry
        // path could not match the wet one exactly. With 4x and 1030 frames the remainder is 2, so
        // 2 more frames make 1032, or 258 host samples.
        const auto remainder = (latheLatency() + samplerLatency()) % oversamplingFactor;
        alignment = remainder == 0 ? 0 : oversamplingFactor - remainder;
    }

    alignmentDelay.setLength (alignment);
    // This fade runs inside the lathe stage, so its 50 ms are counted at the lathe rate: 9600
    // frames at 192 kHz against 2400 at 48 kHz.
    setFadeLength (latheFade, roundedFrames (switchFadeSeconds, latheRate));

    const auto h = roundedFrames (switchFadeSeconds, sampleRate);
    setFadeLength (preprocessorFade, h);

    ellipticalHighPass.prepare (sampleRate);
    velocityLowPass.prepare (sampleRate);
    // Only the side signal goes through the elliptical filter. The mid waits as long, or the two
    // would no longer fit together when turned back into left and right.
    midDelay.setLength ((uint32_t) ellipticalHighPass.getLatencyFrames());
    sideDryDelay.setLength ((uint32_t) ellipticalHighPass.getLatencyFrames());
    velocityDryDelay.setLength ((uint32_t) velocityLowPass.getLatencyFrames());

    for (auto* fade : { &excursionFade, &ellipticalFade, &velocityFade })
        setFadeLength (*fade, h);

    excursionHighPass.setSampleRate (sampleRate);

    // The cutoffs are in Hz, and FIR runners sized for a new rate start without a kernel.
    designExcursionHighPass();
    designEllipticalHighPass();
    designVelocityLowPass();

    // The excursion filter adds nothing here: processPreprocessors() fades it against an undelayed
    // copy, so it counts as having no latency.
    preprocessorLatency = (uint32_t) (velocityLowPass.getLatencyFrames() + ellipticalHighPass.getLatencyFrames());

    reserveDelays (reachableLatheRate());
    dryDelay.setLength (getLatencySamples());
    setFadeLength (bypassFade, h);
    preprocessorDryDelay.setLength (preprocessorLatency);

    // The lathe frames that pass before programme entering the engine reaches the lathe: 100 host
    // samples at 4x give 400, plus half the upsampler's taps. process() subtracts the same offset
    // from the position.
    const auto leadFrames = oversamplingFactor > 1
                                ? preprocessorLatency * oversamplingFactor + (uint32_t) upSampler->getTaps() / 2
                                : preprocessorLatency;
    lathe.setSettleCounts (leadFrames, leadFrames);

    peakHoldLength = (uint32_t) std::ceil (sampleRate * peakHoldSeconds);

    for (auto& recorder : levelRecorders)
        recorder.setRecordLength ((uint32_t) (sampleRate * levelRecordSeconds));

    updateLatencyDelays();
}

void LatheEngine::reset()
{
    // This delay carries multipliers, not audio: zeros would mute the output until they had run
    // through.
    gainCompensationDelay.clear (gainCompensation);

    // Set to start from silence, so the first programme after a reset rises over 0.5 ms instead of
    // jumping in.
    startFade.setPosition (0);
    startFade.setBypassed (false);

    for (auto* fade : { &preprocessorFade, &excursionFade, &ellipticalFade, &velocityFade, &bypassFade, &latheFade })
        fade->jumpToTarget();

    for (auto* delay : { &preprocessorDryDelay, &velocityDryDelay, &dryDelay, &lookAheadDryDelay, &latheDryDelay, &alignmentDelay })
        delay->clear ({});

    midDelay.clear (0.0);
    sideDryDelay.clear (0.0);

    excursionHighPass.reset();
    ellipticalHighPass.reset();
    velocityLowPass.reset();
    lathe.reset();
    upSampler->reset();
    downSampler->reset();

    peakHold[0] = peakHold[1] = 0.0;
    heldPeak[0] = heldPeak[1] = 0.0;
    peakHoldCount = 0;

    for (auto& recorder : levelRecorders)
        recorder.resetRunningState();
}

// prepare() picks the alignment so that this division comes out whole. The look-ahead is not
// included: getLookAheadSamples() gives it apart, and process() adds the two where it files the
// level records.
uint32_t LatheEngine::getLatencySamples() const noexcept
{
    if (oversamplingFactor == 1)
        return latheLatency() + preprocessorLatency;

    return (samplerLatency() + alignmentDelay.getLength() + latheLatency()) / oversamplingFactor + preprocessorLatency;
}

void LatheEngine::updateLatencyDelays()
{
    // The dry signal and the gain compensation must wait as long as the groove takes to come back
    // out of the lathe. Call this after a change of pickup type, fixed pitch or speed, since those
    // can change the latency or the look-ahead.
    const auto wetDelay = latheLatency() + lookAheadLatency();
    latheDryDelay.setLength (wetDelay);
    gainCompensationDelay.setLength (wetDelay, gainCompensation);
    lookAheadDryDelay.setLength (getLookAheadSamples());
}

void LatheEngine::setLatheActive (bool active)
{
    latheFade.setBypassed (! active);
    updateLatencyDelays();
}

void LatheEngine::setPickupType (PickupType type, int seed, double hostSampleRate)
{
    lathe.setPickupType (type, seed, oversamplingFactor * hostSampleRate);
    updateLatencyDelays();
}

void LatheEngine::setGainAndWidth (double gain, double width, const ExcursionScale& excursion)
{
    // The gain is undone after the lathe, so 2 going in means 0.5 coming out; it must not be zero.
    // The width is not undone, and its floor of 0.0001 keeps a trace of the side signal.
    latheGain = gain;
    widthFactor = std::max (0.0001, width);
    gainCompensation = 1.0 / gain;
    lathe.setExcursionScale (excursion);
}

void LatheEngine::setExcursionHighPass (bool active, double cutoffHz, ExcursionHighPass::Slope slope)
{
    excursionFade.setBypassed (! active);
    excursionSettings.cutoffHz = cutoffHz;
    excursionSettings.slope = slope;
    designExcursionHighPass();
}

void LatheEngine::setEllipticalHighPass (bool active, double cutoffHz, EllipticalHighPass::Slope slope)
{
    ellipticalFade.setBypassed (! active);
    ellipticalSettings.cutoffHz = cutoffHz;
    ellipticalSettings.slope = slope;
    designEllipticalHighPass();
}

void LatheEngine::setVelocityLowPass (bool active, double cutoffHz, VelocityLowPass::Slope slope)
{
    velocityFade.setBypassed (! active);
    velocitySettings.cutoffHz = cutoffHz;
    velocitySettings.slope = slope;
    designVelocityLowPass();
}

void LatheEngine::designExcursionHighPass()
{
    const auto rate = excursionHighPass.getSampleRate();

    if (excursionSettings.needsDesign (rate))
    {
        excursionHighPass.design (excursionSettings.cutoffHz / sampleRate, excursionSettings.slope);
        excursionSettings.markDesigned (rate);
    }
}

void LatheEngine::designEllipticalHighPass()
{
    const auto rate = ellipticalHighPass.getSampleRate();

    if (ellipticalSettings.needsDesign (rate))
    {
        ellipticalHighPass.design (ellipticalSettings.cutoffHz / sampleRate, ellipticalSettings.slope);
        ellipticalHighPass.buildPhaseCompensation();
        ellipticalSettings.markDesigned (rate);
    }
}

void LatheEngine::designVelocityLowPass()
{
    const auto rate = velocityLowPass.getSampleRate();

    if (velocitySettings.needsDesign (rate))
    {
        velocityLowPass.setCutoff (velocitySettings.cutoffHz / sampleRate, velocitySettings.slope);
        velocityLowPass.design();
        velocityLowPass.buildFir();
        velocitySettings.markDesigned (rate);
    }
}

void LatheEngine::getPreprocessorResponse (const FrequencyGrid& grid,
                                           std::vector<std::complex<double>>& midResponse,
                                           std::vector<std::complex<double>>& sideResponse) const
{
    const auto& w = grid.getAngularFrequencies();
    midResponse.assign (w.size(), 1.0);
    sideResponse.assign (w.size(), 1.0);

    if (preprocessorFade.isBypassed())
        return;

    for (size_t i = 0; i < w.size(); ++i)
    {
        if (! excursionFade.isBypassed())
            midResponse[i] *= excursionHighPass.getAnalogueResponse (w[i]);

        if (! velocityFade.isBypassed())
            midResponse[i] *= velocityLowPass.getAnalogueResponse (w[i]);

        // The side starts from what the mid has gathered, since the excursion and velocity filters
        // act on left and right alike; only the elliptical filter sets the two apart.
        sideResponse[i] = midResponse[i];

        if (! ellipticalFade.isBypassed())
            sideResponse[i] *= ellipticalHighPass.getAnalogueResponse (w[i]);
    }
}

void LatheEngine::setActiveSideRange (int64_t startSample, int64_t endSample, double rpm, double ratio, double hostSampleRate)
{
    // Host samples become lathe frames by the oversampling factor: 96000 at 4x is 384000. The
    // level recorder keeps host samples, as it is fed after the downsampler.
    lathe.setActiveSideRange (startSample * oversamplingFactor,
                              endSample * oversamplingFactor,
                              rpm,
                              ratio,
                              oversamplingFactor * hostSampleRate);

    // A new speed changes the look-ahead.
    updateLatencyDelays();
    sizeLevelRecorder (lathe.getActiveSideIndex(), startSample, endSample, hostSampleRate);
}

void LatheEngine::setSideRange (int64_t startSample, int64_t endSample, double rpm, double ratio, double hostSampleRate, int index)
{
    const int side = index < 0 ? lathe.getActiveSideIndex() : index;

    if (side >= lathe.getNumSides())
        return;

    lathe.getSide (side).configure (startSample * oversamplingFactor,
                                    endSample * oversamplingFactor,
                                    rpm,
                                    ratio,
                                    oversamplingFactor * hostSampleRate);

    sizeLevelRecorder (side, startSample, endSample, hostSampleRate);
}

void LatheEngine::sizeLevelRecorder (int side, int64_t startSample, int64_t endSample, double hostSampleRate)
{
    levelRecorders[(size_t) side].setSpan (startSample, levelRecordCountFor (startSample, endSample, hostSampleRate));
}

size_t LatheEngine::levelRecordCountFor (int64_t startSample, int64_t endSample, double hostSampleRate) noexcept
{
    // Whole records of 3 s: a span of 61 s gives 20 and the last second has none. An empty or
    // reversed span or a rate of zero gives none, and the cap bounds the memory a very long span
    // could claim.
    const double records = endSample > startSample && hostSampleRate > 0.0
                               ? std::min (std::floor ((double) (endSample - startSample) / hostSampleRate / levelRecordSeconds), maxLevelRecords)
                               : 0.0;
    return (size_t) records;
}

void LatheEngine::setFreeRunning (bool shouldRunFree)
{
    lathe.setFreeRunning (shouldRunFree);
}

void LatheEngine::setNumSides (int count)
{
    lathe.setSideCount (count);

    // The count is read back from the lathe, so the recorders follow what it holds and not what
    // was asked for. New ones need their record length here, as prepare() reaches just those that
    // exist at the time.
    const auto newCount = (size_t) lathe.getNumSides();
    const auto oldCount = levelRecorders.size();
    levelRecorders.resize (newCount);

    for (auto i = oldCount; i < newCount; ++i)
        levelRecorders[i].setRecordLength ((uint32_t) (sampleRate * levelRecordSeconds));
}

void LatheEngine::removeSide (int index)
{
    if (lathe.getNumSides() < 2 || index < 0 || index >= lathe.getNumSides())
        return;

    lathe.removeSide (index);
    levelRecorders.erase (levelRecorders.begin() + index);
}

std::vector<std::pair<double, double>> LatheEngine::getSideTimeRanges() const
{
    std::vector<std::pair<double, double>> ranges;
    const double latheRate = oversamplingFactor * sampleRate;

    for (int i = 0; i < lathe.getNumSides(); ++i)
    {
        const auto range = lathe.getSide (i).getRange();
        ranges.emplace_back ((double) range.first / latheRate, (double) range.second / latheRate);
    }

    return ranges;
}

void LatheEngine::clearActiveSideRecords()
{
    const int active = lathe.getActiveSideIndex();
    lathe.getSide (active).clearStatistics();
    levelRecorders[(size_t) active].reset();
}

void LatheEngine::setSideCutParameters (const SideCutParameters& parameters, int index)
{
    // Only a call with a negative index also sets the pitch of the running lathe. That pitch
    // decides whether it looks ahead, hence the delays are set again.
    const bool active = index < 0;
    const int side = active ? lathe.getActiveSideIndex() : index;

    if (side >= lathe.getNumSides())
        return;

    lathe.getSide (side).setCutParameters (parameters);

    if (active)
    {
        lathe.setFixedPitch (parameters.fixedPitch);
        updateLatencyDelays();
    }
}

void LatheEngine::clearConfirmedMarks()
{
    lathe.getSide (lathe.getActiveSideIndex()).clearConfirmedMarks();
}

void LatheEngine::refreshSideModels (int index)
{
    for (int i = 0; i < lathe.getNumSides(); ++i)
        if (index < 0 || i == index)
            lathe.getSide (i).refreshModel();
}

//==============================================================================
void LatheEngine::process (StereoBlock& block, uint64_t hostPosition, bool playing, bool offline) noexcept
{
    if (block.count <= 0)
        return;

    // An offline render may outrun the refresh thread's refills: it has no deadline to keep,
    // and what it analyses must not depend on how the threads met.
    if (offline)
        lathe.getSide (lathe.getActiveSideIndex()).replenishSpares();

    if (block.count > maxEngineFrames)
    {
        // The samplers take at most 32 frames per push; a longer block runs in two parts.
        StereoBlock tail;
        tail.count = block.count - maxEngineFrames;
        std::copy (block.frames + maxEngineFrames, block.frames + block.count, tail.frames);
        block.count = maxEngineFrames;
        process (block, hostPosition, playing, offline);
        // While playing, the second part starts 32 frames later; with the transport stopped both
        // carry the same position. A block of 48 runs as 32 and 16, and its count is put back to
        // 48 at the end.
        process (tail, playing ? hostPosition + maxEngineFrames : hostPosition, playing, offline);
        std::copy (tail.frames, tail.frames + tail.count, block.frames + maxEngineFrames);
        block.count += tail.count;
        return;
    }

    const int n = block.count;

    // Taken before the start fade and the filters, so that bypass gives the host's own input, late
    // by the latency.
    StereoBlock dry = block;
    dryDelay.process (dry.frames, n);

    if (usesLookAhead())
        lookAheadDryDelay.process (dry.frames, n);

    if (! startFade.restsOnMain())
    {
        StereoBlock silence;
        silence.count = n;
        startFade.process (silence, block);
    }

    processPreprocessors (block);

    // Signed, since it can fall below zero: at host position 0 with 100 samples of latency the
    // filters give out sample -100.
    const auto latheStart = (int64_t) hostPosition - (int64_t) preprocessorLatency;

    if (oversamplingFactor == 1)
    {
        processLatheStage (block, latheStart, playing, offline);
    }
    else
    {
        const auto factor = (int) oversamplingFactor;
        StereoFrame* const oversampled = scratch.oversampled;
        upSampler->process (block.frames, oversampled, n);

        // With latheStart at 900, a factor of 4 and, say, 512 taps, the first frame lies at 3600 -
        // 256 = 3344.
        auto position = latheStart * factor - upSampler->getTaps() / 2;

        // The oversampled frames go through in parts of n, so that no part is longer than the 32
        // frames the lathe stage has room for: 32 at 4x make four parts.
        for (int i = 0; i < factor; ++i)
        {
            StereoBlock& part = scratch.lathePart;
            part.count = n;
            std::copy (oversampled + i * n, oversampled + (i + 1) * n, part.frames);
            processLatheStage (part, position, playing, offline);
            alignmentDelay.process (part.frames, n);
            std::copy (part.frames, part.frames + n, oversampled + i * n);

            if (playing)
                position += n;
        }

        downSampler->process (oversampled, block.frames, n);
    }

    // Metered and recorded before the bypass fade, so both follow the processed signal even while
    // bypass is heard.
    applyPeakHold (block);

    const auto activeSide = (size_t) lathe.getActiveSideIndex();

    // Filed under the host position the frame came in at, so that a side's records cover
    // its programme whatever the output waits for.
    if (! lathe.isFreeRunning() && playing && activeSide < levelRecorders.size())
        levelRecorders[activeSide].append (block, (int64_t) hostPosition - (int64_t) (getLatencySamples() + getLookAheadSamples()));

    bypassFade.process (dry, block);
}

void LatheEngine::processPreprocessors (StereoBlock& block) noexcept
{
    const int n = block.count;

    StereoBlock unfiltered = block;
    preprocessorDryDelay.process (unfiltered.frames, n);

    // Every filter keeps running while its switch rests on bypass: the FIR runners must hold
    // the recent programme, or switching on would fade in audio from when they last ran.
    StereoBlock beforeExcursion = block;
    excursionHighPass.process (block);
    excursionFade.process (beforeExcursion, block);

    auto& mid = scratch.mid;
    auto& side = scratch.side;
    auto& drySide = scratch.drySide;
    mid.count = side.count = drySide.count = n;

    for (int i = 0; i < n; ++i)
    {
        const auto& frame = block.frames[i];
        mid.samples[i] = (frame.left + frame.right) * 0.5;
        side.samples[i] = (frame.left - frame.right) * 0.5;
    }

    std::copy (side.samples, side.samples + n, drySide.samples);
    midDelay.process (mid.samples, n);
    sideDryDelay.process (drySide.samples, n);
    ellipticalHighPass.process (side);

    ellipticalFade.process (drySide, side);

    for (int i = 0; i < n; ++i)
    {
        block.frames[i].left = mid.samples[i] + side.samples[i];
        block.frames[i].right = mid.samples[i] - side.samples[i];
    }

    StereoBlock beforeVelocity = block;
    velocityDryDelay.process (beforeVelocity.frames, n);
    velocityLowPass.process (block);
    velocityFade.process (beforeVelocity, block);

    preprocessorFade.process (unfiltered, block);
}

void LatheEngine::processLatheStage (StereoBlock& block, int64_t position, bool playing, bool offline) noexcept
{
    const int n = block.count;

    if (! lathe.isFreeRunning() && playing)
        lathe.collectSideStatistics (block, position);

    const double g = latheGain;
    const double gw = g * widthFactor;

    if (g != gw)
    {
        for (int i = 0; i < n; ++i)
        {
            // Width scales the side alone. Left 1 and right 0 with gain and width of 0.5 give 0.25
            // mid and 0.125 side, so 0.375 and 0.125.
            auto& frame = block.frames[i];
            const double m = (frame.left + frame.right) * 0.5 * g;
            const double s = (frame.left - frame.right) * 0.5 * gw;
            frame.left = m + s;
            frame.right = m - s;
        }
    }
    else if (g != 1.0)
    {
        block.applyGain (g);
    }

    // Copied after the gain, because applyGainCompensation() divides it out of both paths alike.
    // The delay runs even when the lathe is in full use, so that a fade to bypass finds recent
    // audio in it.
    StereoBlock unprocessed = block;
    latheDryDelay.process (unprocessed.frames, n);

    if (latheFade.restsOnBypass() || (offline && lathe.getPickupType() == PickupType::latheInput))
    {
        block = unprocessed;
    }
    else
    {
        lathe.process (block, position, playing);
        latheFade.process (unprocessed, block);
    }

    applyGainCompensation (block);
}

void LatheEngine::applyGainCompensation (StereoBlock& block) noexcept
{
    const int n = block.count;

    // The gain acts on the lathe's input at once but is heard only after the delay, so its inverse
    // is sent through a delay of the same length. Going from gain 1 to 2 with a delay of 1000, the
    // next 1000 frames are still multiplied by 1 and later ones by 0.5.
    if (gainCompensation != newestCompensation)
    {
        newestCompensation = gainCompensation;
        framesAtNewestCompensation = 0;
    }

    // A delay full of one value gives that value: it need not run, and a gain of 1 changes
    // nothing.
    if (framesAtNewestCompensation >= gainCompensationDelay.getLength())
    {
        if (gainCompensation != 1.0)
            block.applyGain (gainCompensation);

        return;
    }

    double compensation[maxEngineFrames + 1];
    std::fill (compensation, compensation + n, gainCompensation);
    gainCompensationDelay.process (compensation, n);
    framesAtNewestCompensation += (uint32_t) n;

    for (int i = 0; i < n; ++i)
    {
        block.frames[i].left *= compensation[i];
        block.frames[i].right *= compensation[i];
    }
}

void LatheEngine::applyPeakHold (const StereoBlock& block) noexcept
{
    // Both channels side by side, a run at a time up to the end of the hold. maxpd (a, p) is
    // a > p ? a : p, std::max (p, a) to the bit; clearing the sign bit is std::abs.
    const __m128d signBit = _mm_set1_pd (-0.0);
    __m128d peak = _mm_loadu_pd (peakHold);

    for (int i = 0; i < block.count;)
    {
        if (peakHoldCount < peakHoldLength)
        {
            // The run stops at the end of the block or of the hold, whichever comes first. The
            // aligned load below needs each frame on a 16-byte border, with left and right next to
            // each other.
            const auto run = (int) std::min ((uint32_t) (block.count - i), peakHoldLength - peakHoldCount);

            for (const int end = i + run; i < end; ++i)
                peak = _mm_max_pd (_mm_andnot_pd (signBit, _mm_load_pd (&block.frames[i].left)), peak);

            peakHoldCount += (uint32_t) run;
        }
        else
        {
            // After a full hold, 7200 frames at 48 kHz, the next frame replaces the peak even when
            // it is lower, and the count starts again.
            peak = _mm_andnot_pd (signBit, _mm_load_pd (&block.frames[i++].left));
            peakHoldCount = 0;
        }
    }

    _mm_storeu_pd (peakHold, peak);
    // Relaxed stores make each value whole but do not tie the channels together: a reader may get
    // left and right from different blocks.
    heldPeak[0].store (peakHold[0], std::memory_order_relaxed);
    heldPeak[1].store (peakHold[1], std::memory_order_relaxed);
}
