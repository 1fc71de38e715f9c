#include "dsp/lathe/CuttingLathe.h"

#include "dsp/core/Decibels.h"
#include "dsp/core/MathConstants.h"
#include "dsp/core/StereoBlock.h"
#include "dsp/disc/SideBlockStatistics.h"
#include "dsp/filters/BiquadLanes.h"
#include "dsp/filters/ComponentTolerance.h"
#include "dsp/filters/FilterDesign.h"
#include "dsp/filters/RiaaDesign.h"
#include "dsp/pickup/PickupTable.h"

#include <algorithm>
#include <cmath>

namespace
{
// The peak excursion of a 7 cm/s peak velocity at 1 kHz: a 1 kHz sine at -6 dBFS is cut at
// 7 cm/s.
constexpr double referenceExcursionMetres = 1.1140846016432676e-5;
constexpr double referenceHz = 1000.0;
const double minusSixDb = decibelsToGain (-6.0);

constexpr double inputHighPassHz = 10.0;
constexpr double inputHighPassQ = 0.7071067811865476;
constexpr double monitorFadeSeconds = 0.05;
constexpr double statisticsSettleSeconds = 0.3;
constexpr int pickupSeedOffset = 5; // the pickup's seeded parts draw from the engine's seed + 5
constexpr int seekJumpSamples = 4096;

// Walls and width are clipped where the cutter would leave the lacquer.
constexpr double wallLimitMetres = 0.0005;
constexpr double widthAttackHz = 318.30988618379064; // 0.5 ms

// The traces of the captured groove, in units of 150 and 75 micrometres.
constexpr double lateralTraceScale = 6666.666666666667;
constexpr double verticalTraceScale = 13333.333333333334;

// Above this the velocity filter's band edge would lie past half the lathe rate.
constexpr double velocityFilterHz = 30000.0;

constexpr int maxFrames = 33;

// Seed offsets of the seeded designs.
constexpr int networksSeedOffset = 8;
constexpr int leftPlaybackSeedOffset = 17;
constexpr int rightPlaybackSeedOffset = 18;

/** How far each pickup's playback network strays from the exact curve; the lathe's own
    outputs have none. */
double playbackTolerance (PickupType type) noexcept
{
    switch (type)
    {
        case PickupType::hifi:
            return 0.01;
        case PickupType::club:
            return 0.025;
        case PickupType::midfi:
            return 0.02;
        case PickupType::latheInput:
        case PickupType::latheFeedback:
        default:
            return 0.0;
    }
}
} // namespace

CuttingLathe::CuttingLathe()
    : metresPerUnit (referenceExcursionMetres / minusSixDb)
    , monitorFade (1600, 1600, false)
    , feedbackFade (1600, 0, true)
    , placementGain (minusSixDb)
{
    sides.push_back (std::make_shared<DiscSide>());
    inputMeters.setInputGain (1.0 / minusSixDb);
    pickup.setDisplacementScale (metresPerUnit);
    reserve (latheRate);
    prepare (latheRate, quality, seed);
}

CuttingLathe::~CuttingLathe() = default;

//==============================================================================
void CuttingLathe::reserve (double maxLatheRate)
{
    // The groove record, by far the largest buffer, follows the reachable rate both ways: the
    // room a highest-quality render took is given back at the next real-time prepare.
    grooveBuffer.reserve (maxLatheRate);

    if (maxLatheRate <= reservedRate)
        return;

    reservedRate = maxLatheRate;

    for (auto& side : sides)
        side->reserve (maxLatheRate);

    placement.reserve (maxLatheRate);
    carver.reserve (maxLatheRate);
    pickup.reserve (maxLatheRate);
    monitorDelay.reserve (pickup.latencyFor (maxLatheRate));
    inputMeters.reserve (maxLatheRate);

    const auto carverFrames = StylusCarver::lengthForRate (maxLatheRate);
    const auto longestLookAhead = (uint32_t) std::ceil (longestLookAheadSeconds * maxLatheRate);
    lookAheadDelay.setLength (0);
    workAlignment.reserve (carverFrames);
    excursionAlignment.reserve (carverFrames);
    halfWidthAlignment.reserve (carverFrames);
    radiusAlignment.reserve (carverFrames);
    lookAheadDelay.reserve (longestLookAhead);
    lookBackBlocks.resize ((size_t) std::max ((int) lookBackBlocks.size(), placement.getMaxLookBackBlocks()));
}

void CuttingLathe::prepare (double newLatheRate, Quality newQuality, int newSeed)
{
    latheRate = newLatheRate;
    quality = newQuality;
    seed = newSeed;

    for (auto& side : sides)
        side->setSampleRate (latheRate);

    grooveBuffer.setSampleRate (latheRate);

    inputHighPass.setCoefficients (highPass2 (inputHighPassHz / latheRate, inputHighPassQ));

    // The groove is the programme through the recording emphasis and an integrator from
    // velocity to displacement, leaking below 3 Hz.
    designRiaaSection (cutEmphasisCoefficients, RiaaKind::recordingInAmplitude, latheRate, 0.0);
    cutEmphasis.setCoefficients (cutEmphasisCoefficients);

    sizeForSpeed();

    const auto carverFrames = carver.getLength();
    workAlignment.setLength (carverFrames);
    excursionAlignment.setLength (carverFrames);
    halfWidthAlignment.setLength (carverFrames);
    radiusAlignment.setLength (carverFrames);

    pickup.prepare (latheRate);

    // The pickup's type designs follow the rate at once rather than at the next type change.
    if (isPickup (pickupType))
        pickup.setType (pickupType, seed + pickupSeedOffset, latheRate);

    monitorDelay.setLength (pickup.latency());
    monitorFade.setLength ((uint32_t) std::floor (latheRate * monitorFadeSeconds + 0.5));
    monitorFade.jumpToTarget();
    feedbackFade.setLength (monitorFade.getLength());
    feedbackFade.jumpToTarget();

    inputMeters.prepare (latheRate);
    velocityMeter.prepare (latheRate);
    BiquadCoefficients playbackCurve;
    designRiaaSection (playbackCurve, RiaaKind::playbackFromAmplitude, latheRate, 0.0);
    distortion.prepare (latheRate, cutEmphasisCoefficients.inverse(), playbackCurve);
    networks.design (latheRate, seed + networksSeedOffset);
    drive.prepare (latheRate);
    widthAttack = onePoleLowPass (widthAttackHz / latheRate);

    designVelocityFilter();
    designPlaybackNetworks();
    statisticsSettleFrames = (uint32_t) std::ceil (statisticsSettleSeconds * latheRate);
}

void CuttingLathe::sizeForSpeed()
{
    placement.prepare (latheRate, rpm);
    carver.prepare (latheRate);
    carver.setRevolutionLength (rpm, latheRate);
    lookAheadDelay.setLength (placement.getLookAheadLength());
    widthRelease = movingAverageLowPass (placement.getSamplesPerRevolution());
}

void CuttingLathe::designVelocityFilter() noexcept
{
    // A differentiator up to 30 kHz; where that lies past half the rate, a plain difference.
    FirstOrderCoefficients c { 1.0, -1.0, 0.0 };

    if (velocityFilterHz / latheRate < 0.5)
    {
        const double cotangent = 1.0 / std::tan (pi * velocityFilterHz / latheRate);
        const double g = 1.0 / (cotangent + 1.0);
        c.A1 = -(1.0 - cotangent) / (cotangent + 1.0);
        c.b0 = 1.0 - g;
        c.b1 = -g - c.A1;
    }

    const double gain = 1.0 / std::abs (c.response (referenceHz / latheRate));
    c.b0 *= gain;
    c.b1 *= gain;
    velocityFilter.setCoefficients (c);
}

void CuttingLathe::reset()
{
    monitorFade.jumpToTarget();
    feedbackFade.jumpToTarget();
    workAlignment.clear();
    monitorDelay.clear();
    inputHighPass.reset();
    networks.reset();
    restartCut();
}

void CuttingLathe::restartCut()
{
    excursionAlignment.clear();
    const auto cut = activeCut();
    halfWidthAlignment.clear (-cut.restWidth * 0.5);
    radiusAlignment.clear (manualPosition);

    cutEmphasis.reset();
    riaaPlaybackLeft.reset();
    riaaPlaybackRight.reset();
    velocityFilter.reset();
    pickup.reset();

    for (auto& side : sides)
        side->resetCollector();

    carver.requestRefill();

    if (freeRunning)
    {
        grooveBuffer.clear();
        startNewCut();
    }
    else
    {
        placement.clearLookAhead();
        lookAheadDelay.clear();
        seek (lastHostPosition);
    }

    velocityMeter.reset();
    drive.reset();
    distortion.reset();
    inputMeters.reset();

    widthInput = widthEnvelope = -cut.restWidth * 0.5;
    placement.settleFixedPitch (fixedPitch);

    captureLeadCount = 0;
    statisticsCount = 0;
    publishMeters();
}

void CuttingLathe::resetBreaker()
{
    drive.resetBreaker();
    reset();
}

//==============================================================================
void CuttingLathe::startNewCut() noexcept
{
    if (captureLeadCount != 0)
        captureLeadCount = captureLeadFrames + carver.getLength();

    placement.startNewCut (activeCut());
    placedOuterRadius = activeCut().outerRadius;
    lookAheadDelay.clear();

    freeRunningCounter = 0;
    lastRevolution = 0;
    measureStartCounter = -1;
    measureStartRadius = 0.0;
    clearFreeRunningEstimates();
}

void CuttingLathe::clearFreeRunningEstimates() noexcept
{
    consumptionPublished.store (0.0, std::memory_order_relaxed);
    capacityPublished.store (0.0, std::memory_order_relaxed);
    cutProgressPublished.store (0.0, std::memory_order_relaxed);
}

void CuttingLathe::seek (int64_t position) noexcept
{
    lastSeekSide = activeSide;
    placedOuterRadius = activeCut().outerRadius;
    captureLeadCount = carver.getLength();
    statisticsCount = 0;

    auto& side = *sides[(size_t) activeSide];
    side.takeReplacedModel();
    const double samplesPerBlock = latheRate / SideBlockStatistics::blocksPerSecond;
    const auto sidePosition = position - side.getRange().first;
    const auto cuttingPoint = sidePosition - (isVariablePitch() ? (int64_t) placement.getLookAheadLength() : 0);

    // The groove behind the position, as the side's placement model has laid it out.
    const auto span = placement.getLookBackSpan (cuttingPoint, sidePosition, samplesPerBlock);

    if (span.count <= 0)
        return;

    side.copyModelBlocks (span.first, lookBackBlocks.data(), (size_t) span.count);
    placement.seek (lookBackBlocks.data(), span, cuttingPoint, sidePosition, samplesPerBlock);

    currentBlock = (int64_t) std::floor ((double) sidePosition / samplesPerBlock);
    currentBlockInMarker = side.isMarkerBlock (currentBlock);
}

//==============================================================================
void CuttingLathe::setActiveSideRange (int64_t startSample, int64_t endSample, double newRpm, double newRatio, double sideLatheRate)
{
    sides[(size_t) activeSide]->configure (startSample, endSample, newRpm, newRatio, sideLatheRate);

    if (newRpm != rpm || newRatio != ratio)
    {
        rpm = newRpm;
        ratio = newRatio;

        // Only the cut and its playback follow the speed. The lathe's input, which "Lathe: Input"
        // and the feedback network in fixed pitch are heard from, runs on through the change:
        // cleared, its delays and filters would put a gap and a step into the output.
        sizeForSpeed();
        restartCut();
    }

    pickup.setRpm (std::max (rpm, 16.666666666666668));
    carver.setRevolutionLength (rpm, latheRate);
    grooveBuffer.setRpm (rpm);
}

void CuttingLathe::setFreeRunning (bool shouldRunFree)
{
    if (shouldRunFree == freeRunning)
        return;

    freeRunning = shouldRunFree;

    if (freeRunning)
    {
        startNewCut();
    }
    else
    {
        // Only a free-running cut estimates how the band is used.
        clearFreeRunningEstimates();
        seek (lastHostPosition);
    }
}

void CuttingLathe::setFixedPitch (double metresPerRevolution)
{
    const bool flips = (metresPerRevolution == 0.0) != isVariablePitch();
    fixedPitch = metresPerRevolution;

    if (! flips)
        return;

    if (! freeRunning)
    {
        seek (lastHostPosition);
    }
    else
    {
        grooveBuffer.clear();
        carver.requestRefill();
        startNewCut();
    }
}

void CuttingLathe::setManualPosition (double radiusMetres) noexcept
{
    manualPosition = radiusMetres;
    grooveBuffer.setOffset (radiusMetres);
}

SideCutParameters CuttingLathe::activeCut() const noexcept
{
    auto cut = sides[(size_t) activeSide]->getCutParameters();
    cut.fixedPitch = fixedPitch;
    return cut;
}

double CuttingLathe::setPickupType (PickupType type, int newSeed, double newLatheRate)
{
    pickupType = type;
    seed = newSeed;

    if (isPickup (type))
        pickup.setType (type, newSeed + pickupSeedOffset, newLatheRate);

    const bool hearsTheLathe = type == PickupType::latheInput || type == PickupType::latheFeedback;
    usesLatheOutput.store (hearsTheLathe, std::memory_order_relaxed);
    monitorFade.setBypassed (hearsTheLathe);
    feedbackFade.setBypassed (type != PickupType::latheFeedback);
    return designPlaybackNetworks();
}

double CuttingLathe::designPlaybackNetworks() noexcept
{
    // Velocity de-emphasis of a displacement, each channel with its own drawn components.
    const double tolerance = playbackTolerance (pickupType);
    ComponentTolerance leftDraws ((int64_t) seed + leftPlaybackSeedOffset, tolerance);
    ComponentTolerance rightDraws ((int64_t) seed + rightPlaybackSeedOffset, tolerance);
    BiquadCoefficients left, right;

    designRiaaSection (left, RiaaKind::playbackFromAmplitudeWithTolerance, latheRate, leftDraws);
    const double normaliser = designRiaaSection (right, RiaaKind::playbackFromAmplitudeWithTolerance, latheRate, rightDraws);

    riaaPlaybackLeft.setCoefficients (left);
    riaaPlaybackRight.setCoefficients (right);
    return normaliser;
}

void CuttingLathe::setSettleCounts (uint32_t statisticsLead, uint32_t captureLead) noexcept
{
    statisticsLeadFrames = statisticsLead;
    captureLeadFrames = captureLead;
}

void CuttingLathe::setExcursionScale (const ExcursionScale& scale) noexcept
{
    midGain = scale.midGain;
    sideGain = scale.sideGain;
    placement.setGains (midGain, sideGain);
    inputMeters.setInputGain (1.0 / scale.referenceGain);
    metresPerUnit = scale.referencePeakVelocity / (2.0 * pi * referenceHz) / scale.referenceGain;
    pickup.setDisplacementScale (metresPerUnit);
}

//==============================================================================
void CuttingLathe::setSideCount (int count)
{
    const auto target = (size_t) std::max (1, count);

    while (sides.size() > target)
        sides.pop_back();

    while (sides.size() < target)
    {
        sides.push_back (std::make_shared<DiscSide>());
        sides.back()->reserve (reservedRate);
        sides.back()->setSampleRate (latheRate);
    }

    activeSide = std::min (activeSide, (int) sides.size() - 1);
}

void CuttingLathe::removeSide (int index)
{
    if (sides.size() < 2 || index < 0 || index >= (int) sides.size())
        return;

    sides.erase (sides.begin() + index);
    activeSide = std::min (activeSide, (int) sides.size() - 1);
}

void CuttingLathe::setActiveSideIndex (int index) noexcept
{
    if (index >= 0 && index < (int) sides.size())
        activeSide = index;
}

double CuttingLathe::getDistortion() const noexcept
{
    double value = 0.5 * std::sqrt (std::max (0.0, distortion.getRatio()));

    if (! usesLatheOutput.load (std::memory_order_relaxed))
        value += 0.5 * std::sqrt (std::max (0.0, pickup.getDistortionRatio()));

    return value;
}

//==============================================================================
void CuttingLathe::collectSideStatistics (const StereoBlock& block, int64_t position) noexcept
{
    auto& side = *sides[(size_t) activeSide];
    const auto settled = statisticsLeadFrames + statisticsSettleFrames;
    int i = 0;

    // The samplers' delay after a seek holds what came before it: nothing of it counts.
    for (; i < block.count && statisticsCount < statisticsLeadFrames; ++i)
        ++statisticsCount;

    // Then the side filter settles before anything is collected; a frame before the side's
    // start is filtered and left out.
    auto* const filtered = scratch.sideFiltered;
    side.filterFrames (block.frames + i, filtered, block.count - i);

    int j = 0;

    for (; i < block.count && statisticsCount < settled; ++i, ++j)
        ++statisticsCount;

    side.collectFrames (filtered + j, position + i, block.count - i);
}

void CuttingLathe::markBlocks (int64_t position, bool* inMarker, int count) noexcept
{
    auto& side = *sides[(size_t) activeSide];
    const double samplesPerBlock = latheRate / SideBlockStatistics::blocksPerSecond;
    const auto sidePosition = position - side.getRange().first;
    const auto blockAt = [&] (int i)
    { return (int64_t) std::floor ((double) (sidePosition + i) / samplesPerBlock); };

    // Blocks are thousands of frames long: most calls lie inside the current one.
    if (count > 0 && blockAt (0) == currentBlock && blockAt (count - 1) == currentBlock)
    {
        std::fill (inMarker, inMarker + count, currentBlockInMarker);
        return;
    }

    for (int i = 0; i < count; ++i)
    {
        const auto block = blockAt (i);

        if (block != currentBlock)
        {
            currentBlock = block;
            currentBlockInMarker = side.isMarkerBlock (block);
        }

        inMarker[i] = currentBlockInMarker;
    }
}

void CuttingLathe::filterInput (const StereoFrame* input, StereoFrame* work, StereoFrame* excursion, int count) noexcept
{
    // Both sections in registers over the block, two frames at a time, each with the
    // arithmetic of its tick.
    BiquadLanes<DoubleLanes2> highPass, emphasis;
    load (highPass, inputHighPass);
    load (emphasis, cutEmphasis);
    const double scale = metresPerUnit;

    inTwos (
        count, [&](int i, auto pair) __attribute__ ((always_inline)) {
            DoubleLanes2 x[pair.value];

            for (size_t j = 0; j < pair.value; ++j)
                x[j] = toLanes (input[i + (int) j]);

            highPass.ticks (x);

            for (size_t j = 0; j < pair.value; ++j)
                work[i + (int) j] = { x[j][0], x[j][1] };

            emphasis.ticks (x);

            for (size_t j = 0; j < pair.value; ++j)
            {
                const DoubleLanes2 metres = x[j] * scale;
                excursion[i + (int) j] = { metres[0], metres[1] };
            }
        });

    store (highPass, inputHighPass);
    store (emphasis, cutEmphasis);
}

void CuttingLathe::placeWalls (const StereoFrame* excursion, const double* halfWidth, double* inner, double* outer, int count) noexcept
{
    // The envelope's state and coefficients in locals: the stores to the walls could alias
    // the members.
    const double mid = midGain, side = sideGain;
    const auto attack = widthAttack, release = widthRelease;
    double envelope = widthEnvelope, previous = widthInput;

    for (int i = 0; i < count; ++i)
    {
        const auto x = excursion[i];
        const double m = mid * (x.left + x.right) * 0.5;
        const double s = side * (x.left - x.right) * 0.5;
        const double o = s + halfWidth[i];

        const bool widens = o < envelope;
        const double b0 = widens ? attack.b0 : release.b0;
        const double b1 = widens ? attack.b1 : release.b1;
        const double a1 = widens ? attack.A1 : release.A1;
        envelope = b0 * o + b1 * previous + a1 * envelope;
        previous = o;

        // std::clamp, without its branches.
        const double mClamped = std::min (std::max (m, -wallLimitMetres), wallLimitMetres);
        const double oClamped = std::min (std::max (o, -wallLimitMetres), wallLimitMetres);
        inner[i] = mClamped + oClamped;
        outer[i] = mClamped - oClamped;
    }

    widthEnvelope = envelope;
    widthInput = previous;
}

void CuttingLathe::process (StereoBlock& block, int64_t position, bool playing) noexcept
{
    const int n = std::min (block.count, maxFrames);

    if (! freeRunning)
    {
        if (! playing)
        {
            for (int i = 0; i < n; ++i)
            {
                block.frames[i] = {};
                inputMeters.process ({});
            }

            wasPlaying = false;
            publishMeters();
            return;
        }

        if (! wasPlaying)
        {
            lastHostPosition = position;
            reset();
        }
        else if (std::abs (position - lastHostPosition) >= seekJumpSamples || activeSide != lastSeekSide
                 || activeCut().outerRadius != placedOuterRadius || sides[(size_t) activeSide]->takeReplacedModel())
        {
            // Another disc size moves the whole groove: it is placed again, on the new disc. So
            // does a restored side's model landing after the seek, made on the models before.
            seek (position);
        }
    }

    wasPlaying = playing;
    const auto cut = activeCut();

    auto* const work = scratch.work;
    auto* const excursion = scratch.excursion;
    filterInput (block.frames, work, excursion, n);
    inputMeters.process (work, n);

    bool inMarker[maxFrames] {};
    double halfWidth[maxFrames], radius[maxFrames];

    if (! freeRunning)
        markBlocks (position, inMarker, n);

    if (isVariablePitch())
        placement.processVariable (excursion, inMarker, halfWidth, radius, n, cut);
    else
        placement.processFixed (! freeRunning ? inMarker : nullptr, halfWidth, radius, n, cut);

    // Drive and breaker. A trip inside the block stops the cut from the next frame on.
    velocityMeter.process (excursion, scratch.measured, n);
    const int stopFrame = drive.process (scratch.measured, n);

    // Walls, carved by the stylus.
    double inner[maxFrames], outer[maxFrames], carvedRadius[maxFrames];
    placeWalls (excursion, halfWidth, inner, outer, n);

    if (freeRunning)
        std::fill (carvedRadius, carvedRadius + n, manualPosition);
    else
        std::copy (radius, radius + n, carvedRadius);

    carver.process (inner, outer, carvedRadius, stopFrame, n);

    // Everything else follows the carver.
    workAlignment.process (work, n);

    // "Lathe: Input" is heard at the lathe's own latency, so its monitor leaves before the
    // look-ahead; the feedback network hears the programme after it, as the pickups do.
    const bool monitorHeard = ! monitorFade.restsOnMain();
    auto& monitor = scratch.monitor;

    if (monitorHeard)
    {
        monitor.count = n;
        std::copy (work, work + n, monitor.frames);
    }

    if (isVariablePitch())
        lookAheadDelay.process (work, n);

    excursionAlignment.process (excursion, n);
    halfWidthAlignment.process (halfWidth, n);
    radiusAlignment.process (radius, n);

    const double unitsPerMetre = 1.0 / metresPerUnit;
    auto* const carvedExcursion = scratch.carvedExcursion;

    for (int i = 0; i < n; ++i)
        carvedExcursion[i] = { inner[i] - halfWidth[i], outer[i] + halfWidth[i] };

    distortion.process (excursion, carvedExcursion, n, unitsPerMetre);

    captureGroove (inner, outer, radius, excursion, position, n, stopFrame, cut.innerRadius);

    if (freeRunning)
    {
        std::fill (carvedRadius, carvedRadius + n, manualPosition);
    }
    else
    {
        for (int i = 0; i < n; ++i)
            carvedRadius[i] = std::max (carvedRadius[i], cut.innerRadius);
    }

    auto& output = scratch.output;
    output.count = n;
    playBack (output.frames, inner, outer, carvedRadius, halfWidth, n, stopFrame);

    if (monitorHeard)
    {
        // A switch between the two monitors moves the programme by the look-ahead: it fades.
        if (! feedbackFade.restsOnBypass())
        {
            auto& feedback = scratch.feedback;
            feedback.count = n;
            std::copy (work, work + n, feedback.frames);
            networks.process (feedback, drive.stopsTheCut());
            feedbackFade.process (monitor, feedback);
            std::copy (feedback.frames, feedback.frames + n, monitor.frames);
        }

        monitorDelay.process (monitor.frames, n);
        monitorFade.process (monitor, output);
    }
    else
    {
        // Unheard, the monitor's source may switch at once.
        feedbackFade.jumpToTarget();
    }

    std::copy (output.frames, output.frames + n, block.frames);

    if (! freeRunning)
    {
        lastHostPosition = position + n;
    }
    else
    {
        freeRunningCounter += n;
        updateFreeRunningEstimates();
    }

    publishMeters();
}

void CuttingLathe::captureGroove (const double* inner, const double* outer, const double* baseRadius, const StereoFrame* excursion, int64_t position, int count, int stopFrame, double innerRadius) noexcept
{
    // After a seek or the lead-in the walls still hold what the delays held before it.
    const auto leadTotal = captureLeadFrames + carver.getLength() + (isVariablePitch() ? placement.getLookAheadLength() : 0);
    const auto mode = freeRunning ? GrooveBuffer::Mode::freeRunning : GrooveBuffer::Mode::hostSynchronised;
    const auto firstIndex = freeRunning ? freeRunningCounter : position - (isVariablePitch() ? (int64_t) placement.getLookAheadLength() : 0);

    // The frames written form one run: the lead-in ends it at the front, the breaker and the
    // end of the programme band at the back.
    int first = 0;

    if (captureLeadCount < leadTotal)
    {
        first = (int) std::min ((uint32_t) count, leadTotal - captureLeadCount);
        captureLeadCount += (uint32_t) first;
    }

    int end = captureEnabled ? std::max (first, std::min (count, stopFrame)) : first;

    // The groove has run past the programme band: nothing from there on is written.
    if (! freeRunning)
        end = (int) (std::find_if (baseRadius + first, baseRadius + end, [innerRadius] (double r)
                                   { return r < innerRadius; })
                     - baseRadius);

    if (end == first)
        return;

    // Each record made as it goes into the ring.
    const double mid = midGain, side = sideGain;
    grooveBuffer.writeEach (end - first, firstIndex + first, mode, [=] (int j)
                            {
        const int i = first + j;
        const double r = baseRadius[i];
        const auto x = excursion[i];
        const double m = mid * (x.left + x.right) * 0.5;
        const double s = side * (x.left - x.right) * 0.5;
        return GrooveBuffer::Frame { r + inner[i], r + outer[i], r, m * lateralTraceScale, s * verticalTraceScale }; });
}

void CuttingLathe::playBack (StereoFrame* output, const double* inner, const double* outer, const double* radius, const double* halfWidth, int count, int stopFrame) noexcept
{
    const bool monitorOnly = monitorFade.restsOnBypass();
    const bool live = true;
    const double unitsPerMetre = 1.0 / metresPerUnit;

    // The frames heard come first: the breaker stops the rest of the block.
    const int heard = monitorOnly ? 0 : std::min (stopFrame, count);
    PickupModel::Motion motions[maxFrames];
    pickup.process (inner, outer, radius, halfWidth, heard, live, motions);

    for (int i = 0; i < heard; ++i)
        output[i] = { (motions[i].mid + motions[i].side) * unitsPerMetre, (motions[i].mid - motions[i].side) * unitsPerMetre };

    decode (output, heard);

    for (int i = heard; i < count; ++i)
    {
        pickup.feedIdle (inner[i], outer[i]);
        output[i] = {};
    }
}

void CuttingLathe::decode (StereoFrame* programme, int count) noexcept
{
    switch (decodeMode)
    {
        case DecodeMode::placement:
            for (int i = 0; i < count; ++i)
                programme[i] = programme[i] * placementGain;

            return;
        case DecodeMode::velocity:
            velocityFilter.process (programme, programme, count);
            return;
        case DecodeMode::normal:
        default:
        {
            // The two channels' sections side by side, each lane with the arithmetic of its tick.
            BiquadLanes<DoubleLanes2> riaa;
            load (riaa, riaaPlaybackLeft, riaaPlaybackRight);
            tickEach<DoubleLanes2> (
                riaa, count, [programme](int f) __attribute__ ((always_inline)) { return toLanes (programme[f]); }, [programme](int f, DoubleLanes2 y) __attribute__ ((always_inline)) { programme[f] = { y[0], y[1] }; });
            store (riaa, riaaPlaybackLeft, riaaPlaybackRight);
            return;
        }
    }
}

void CuttingLathe::updateFreeRunningEstimates() noexcept
{
    const double samplesPerRevolution = placement.getSamplesPerRevolution();
    const auto revolution = (int64_t) std::floor ((double) freeRunningCounter / samplesPerRevolution);
    const double r = placement.getRadius();

    if (revolution > lastRevolution)
    {
        lastRevolution = revolution;

        if (measureStartCounter < 0)
        {
            measureStartCounter = freeRunningCounter;
            measureStartRadius = r;
        }
        else
        {
            const double dr = std::abs (r - measureStartRadius);
            const double frames = (double) (freeRunningCounter - measureStartCounter);
            const auto cut = sides[(size_t) activeSide]->getCutParameters();
            const double band = cut.outerRadius - cut.innerRadius;
            const auto range = sides[(size_t) activeSide]->getRange();

            consumptionPublished.store ((double) (range.second - range.first) * dr / frames / band, std::memory_order_relaxed);
            capacityPublished.store (dr > 0.0 ? frames / latheRate / dr * band : 0.0, std::memory_order_relaxed);
        }
    }

    rotationPublished.store (std::fmod ((double) freeRunningCounter, samplesPerRevolution) / samplesPerRevolution, std::memory_order_relaxed);
    const double outerRadius = sides[(size_t) activeSide]->getCutParameters().outerRadius;
    cutProgressPublished.store (r != 0.0 ? (outerRadius - manualPosition) / std::abs (r) * (double) freeRunningCounter : 0.0,
                                std::memory_order_relaxed);
}

void CuttingLathe::publishMeters() noexcept
{
    inputMeters.publish();
    velocityMeter.publish();
    distortion.publish();
    drive.publish();
    // Fixed pitch does not look ahead: its look-ahead is full at once.
    lookAheadFill.store (isVariablePitch() ? placement.getLookAheadFill() : 1.0, std::memory_order_relaxed);
    widthEnvelopePublished.store (widthEnvelope, std::memory_order_relaxed);
    pitchPublished.store (placement.getPitch(), std::memory_order_relaxed);
}
