#include "QvnCorvantaVmAudioProcessor.h"

#include "dsp/core/StereoBlock.h"
#include "processor/ParameterTable.h"
#include "processor/ProductIdentity.h"

#include <cmath>

namespace
{
constexpr int subBlockFrames = 32;
constexpr double hostBypassFadeSeconds = 0.15;
constexpr int seedLimit = 9999999; // seeds are 0..9999998
constexpr int refreshIntervalMs = 200;
constexpr int refreshStopTimeoutMs = 30000;
constexpr double automatedPositionRangeSeconds = 1800.0; // "AutomatedPlayheadPosition" spans 30 minutes
constexpr juce::uint32 automatedMoveWindowMs = 100;

// The cut's reference level: -6 dBFS at 1 kHz is cut with a peak velocity of 7 cm/s.
constexpr double referenceGainDb = -6.0;
constexpr double referencePeakVelocity = 0.07;

juce::uint32 roundedFrames (double seconds, double rate) { return (juce::uint32) std::floor (rate * seconds + 0.5); }
} // namespace

//==============================================================================
QvnCorvantaVmAudioProcessor::RefreshThread::RefreshThread (LatheEngine& engineToRefresh)
    : juce::Thread ("model")
    , engine (&engineToRefresh)
{
}

QvnCorvantaVmAudioProcessor::RefreshThread::~RefreshThread() { stopThread (refreshStopTimeoutMs); }

void QvnCorvantaVmAudioProcessor::RefreshThread::run()
{
    while (! threadShouldExit())
    {
        if (wait (refreshIntervalMs) || threadShouldExit())
            break;

        const juce::ScopedNoDenormals noDenormals;
        const juce::ScopedLock lock (engineLock);
        auto& lathe = engine->getLathe();

        for (int i = 0; i < lathe.getNumSides(); ++i)
            lathe.getSide (i).refreshModel();
    }
}

//==============================================================================
QvnCorvantaVmAudioProcessor::QvnCorvantaVmAudioProcessor()
    : QuendrelLabsAudioProcessor ({ ProductIdentity::name, ProductIdentity::version, ProductIdentity::settingsFileName },
                                  createParameters(),
                                  {},
                                  makeBusesProperties())
{
    newRandomSeed();
    loadDefaultSnapSpecs (getParamController());

    sidesOff = false;
    getStateElement().setAttribute ("side_count", 1);

    refreshThread.startThread();
}

QvnCorvantaVmAudioProcessor::~QvnCorvantaVmAudioProcessor()
{
    refreshThread.stopThread (refreshStopTimeoutMs);
}

juce::AudioProcessor::BusesProperties QvnCorvantaVmAudioProcessor::makeBusesProperties()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

bool QvnCorvantaVmAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    if (in != out)
        return false;

    return in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo();
}

//==============================================================================
void QvnCorvantaVmAudioProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    QuendrelLabsAudioProcessor::prepareToPlay (newSampleRate, maximumBlockSize);
    auto& params = getParamController();

    {
        const juce::ScopedLock lock (getEngineLock());

        params.testAndClearChangeBits (qualityIndex, Parameter::changeDispatch);
        auto quality = static_cast<Quality> (params.getValueAsInt (qualityIndex));

        if (isNonRealtime() && isAlwaysHighestQuality())
            quality = Quality::highest;

        reserveForQualityChanges();
        setQuality (quality);
        engine.prepare (newSampleRate, seed);
        engine.reset();
        hostlessPosition = 0;
    }

    // The dispatch takes the callback lock, which the audio thread holds when it enters the
    // engine lock for a quality change: it must not run inside the engine lock.
    dispatchAllParameterChanges();

    int latency = 0;

    {
        const juce::ScopedLock lock (getEngineLock());

        latency = (int) engine.getLatencySamples();
        dryDelay.setLength ((juce::uint32) latency);
        dryDelay.clear();

        // The fade rests on the host's current bypass state. Left on the constructed "dry"
        // target, a new instance would start with 0.15 s of untrimmed dry input fading into the
        // lathe, and a render would differ from the same render after a second prepare.
        hostBypassFade.setLength (roundedFrames (hostBypassFadeSeconds, newSampleRate));
        hostBypassFade.setBypassed (params.getValueAsBool (masterBypassIndex));
        hostBypassFade.jumpToTarget();

        if (! engine.getLathe().isFreeRunning())
            for (int i = 0; i < engine.getLathe().getNumSides(); ++i)
                engine.getLathe().getSide (i).refreshModel();

        lastAutoSelectedSide = -1;
    }

    // A quality change requested before this prepare is settled by it.
    reportLatency (latency);
}

void QvnCorvantaVmAudioProcessor::reserveForQualityChanges()
{
    // The audio thread prepares the engine again when "Quality" changes while it runs: each
    // quality it may switch to is prepared here once, so that every buffer already has its
    // size at this rate. The engine goes back to its quality; prepare sets it up afterwards.
    const auto current = engine.getQuality();

    // "Eco" and "Precise"; the highest is chosen in prepare only.
    for (const auto quality : { Quality::eco, Quality::precise })
    {
        engine.setQuality (quality);
        engine.prepare (getCurrentSampleRate(), seed);
    }

    engine.setQuality (current);
}

void QvnCorvantaVmAudioProcessor::setQuality (Quality quality)
{
    // Prepare moves the engine through every quality while it reserves memory, so the engine's
    // own value may be passing by. The quality in force is read without the lock first: a forced
    // re-apply of the same quality never waits for the engine lock on the audio thread.
    if (quality == qualityInForce.load())
        return;

    int latency = 0;

    {
        const juce::ScopedLock lock (getEngineLock());

        if (quality == qualityInForce.load())
            return;

        qualityInForce = quality;
        engine.setQuality (quality);
        engine.getLathe().getPickup().setTracerQuality (quality);
        engine.prepare (getCurrentSampleRate(), seed);
        engine.reset();

        // The lathe rate moved with the oversampling.
        getParamController().getManager().setSampleRateDependentChanged();
        latency = (int) engine.getLatencySamples();
    }

    requestLatency (latency);
}

void QvnCorvantaVmAudioProcessor::newRandomSeed()
{
    seed = random.nextInt (seedLimit);
    engine.prepare (getCurrentSampleRate(), seed);

    // The pickup's tolerance networks are drawn from the seed.
    getParamController().markChanged (pickupTypeIndex);
}

//==============================================================================
void QvnCorvantaVmAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    auto& state = getStateElement();
    state.setAttribute ("side_selected", selectedSide);
    state.setAttribute ("seed", seed);
    state.setAttribute ("projectName", projectName);

    QuendrelLabsAudioProcessor::getStateInformation (destination);
}

void QvnCorvantaVmAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    QuendrelLabsAudioProcessor::setStateInformation (data, sizeInBytes);

    {
        // Hosts restore a state while the audio runs, and the audio thread runs the engine
        // under the callback lock alone: the engine is prepared again only with both held, in
        // the audio thread's order.
        const juce::ScopedLock callback (getCallbackLock());
        const juce::ScopedLock lock (getEngineLock());
        const auto& state = getStateElement();

        projectName = state.getStringAttribute ("projectName");

        // A seed out of range would only ever come from a damaged chunk.
        seed = juce::jlimit (0, seedLimit - 1, state.getIntAttribute ("seed", 0));
        engine.prepare (getCurrentSampleRate(), seed);
        getParamController().markChanged (pickupTypeIndex);
    }

    // As in prepare: the changes reach the engine only after the engine lock is left.
    dispatchAllParameterChanges();
}

//==============================================================================
bool QvnCorvantaVmAudioProcessor::getPlayPosition (juce::AudioPlayHead::PositionInfo& info) const
{
    info = {};
    info.setBpm (120.0);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    info.setTimeInSamples (0);
    info.setTimeInSeconds (0.0);
    info.setIsPlaying (false);

    const auto rate = getCurrentSampleRate();

    if (! automatedPlayheadOn)
    {
        auto* hostPlayHead = getPlayHead();

        if (hostPlayHead == nullptr)
            return false;

        const auto position = hostPlayHead->getPosition();

        if (! position.hasValue())
            return false;

        info = *position;

        if (! info.getTimeInSamples().hasValue() && info.getTimeInSeconds().hasValue())
            info.setTimeInSamples ((juce::int64) std::floor (*info.getTimeInSeconds() * rate + 0.5));

        if (! info.getTimeInSeconds().hasValue())
            info.setTimeInSeconds ((double) info.getTimeInSamples().orFallback (0) / rate);

        return true;
    }

    const auto now = juce::Time::getMillisecondCounter();
    const auto playing = now - automatedMoveMillis < automatedMoveWindowMs && ! automatedUnchanged;
    auto samples = automatedPosition;

    if (playing && std::abs (automatedPredicted - automatedPosition) < (juce::int64) roundedFrames (0.1, rate))
        samples = automatedPredicted;

    info.setIsPlaying (playing);
    info.setTimeInSamples (samples);
    info.setTimeInSeconds ((double) samples / rate);
    return true;
}

PlayheadSnapshot QvnCorvantaVmAudioProcessor::getPlayheadSnapshot()
{
    const auto now = juce::Time::getMillisecondCounter();
    const auto sinceLastBlock = now - lastBlockMillis.load();
    PlayheadSnapshot snapshot;

    if (sinceLastBlock > 200)
    {
        juce::AudioPlayHead::PositionInfo info;

        if (getPlayPosition (info))
        {
            // No block runs: the message thread reads the play head in the audio thread's place.
            playheadTime = *info.getTimeInSeconds();
            playheadPlaying = info.getIsPlaying();
            playheadValid = true;
        }
    }

    if (playheadValid)
    {
        snapshot.time = playheadTime;
        snapshot.playing = playheadPlaying;
        snapshot.valid = 1;
    }
    else
    {
        snapshot.time = (double) hostlessPosition.load() / getCurrentSampleRate();
        snapshot.playing = isAudioRunning();
        snapshot.valid = 0;
    }

    if (playheadPlaying && sinceLastBlock > 1000)
    {
        snapshot.valid = 0;
        snapshot.playing = false;
    }

    return snapshot;
}

//==============================================================================
void QvnCorvantaVmAudioProcessor::processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&, bool hostBypassed) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    auto& params = getParamController();

    // JUCE's wrappers call the bypassed path only for a plug-in without a bypass parameter:
    // here the host's bypass arrives as the value of "MasterBypass".
    const auto isBypassedNow = hostBypassed || params.getValueAsBool (masterBypassIndex);
    bypassed.store (isBypassedNow, std::memory_order_relaxed);
    hostBypassFade.setBypassed (isBypassedNow);

    if (automatedPlayheadOn)
        automatedUnchanged = automatedPosition == automatedLastBlockPosition;

    lastBlockMillis = juce::Time::getMillisecondCounter();

    juce::AudioPlayHead::PositionInfo info;
    juce::int64 position = hostlessPosition.load();

    if (getPlayPosition (info))
    {
        playheadPlaying = info.getIsPlaying();
        playheadTime = *info.getTimeInSeconds();
        playheadValid = true;
        position = *info.getTimeInSamples();
    }
    else
    {
        playheadValid = false;
    }

    auto input = getBusBuffer (buffer, true, 0);
    auto output = getBusBuffer (buffer, false, 0);
    const auto numFrames = buffer.getNumSamples();

    if (! isNonRealtime())
        neverRealtime = false;

    const auto offline = isNonRealtime();
    const auto playing = (! playheadValid || playheadPlaying) && ! isBypassedNow;
    const auto numInputs = input.getNumChannels();
    const auto numOutputs = output.getNumChannels();

    for (int start = 0; start < numFrames; start += subBlockFrames)
    {
        const auto n = juce::jmin (subBlockFrames, numFrames - start);

        StereoBlock block;
        block.count = n;

        if (numInputs > 0)
        {
            const auto* left = input.getReadPointer (0, start);
            block.fillFromChannels (left, numInputs > 1 ? input.getReadPointer (1, start) : left);
        }

        StereoBlock dry = block;

        if (! hostBypassFade.restsOnBypass())
        {
            block.applyGain (inputTrimGain);
            engine.process (block, (uint64_t) position, playing, offline);
        }

        dryDelay.process (dry.frames, n);
        hostBypassFade.process (dry, block);

        for (int i = 0; i < n && numOutputs > 0; ++i)
        {
            output.setSample (0, start + i, block.frames[i].left);

            if (numOutputs > 1)
                output.setSample (1, start + i, block.frames[i].right);
        }

        announceNextParameter (n);

        if (playing)
            position += n;
    }

    hostlessPosition += numFrames;

    if (automatedPlayheadOn)
    {
        automatedLastBlockPosition = automatedPosition;
        automatedPredicted = automatedPosition + numFrames;
    }
}

//==============================================================================
void QvnCorvantaVmAudioProcessor::parameterChanged (int index)
{
    auto& params = getParamController();
    const auto clear = [&params] (std::initializer_list<int> indices)
    {
        for (auto i : indices)
            params.testAndClearChangeBits (i, Parameter::changeDispatch);
    };

    switch (index)
    {
        case processorActiveIndex:
            engine.setPreprocessorsActive (params.getValueAsBool (processorActiveIndex));
            break;

        case ellipticalHPActiveIndex:
        case ellipticalHPFreqIndex:
        case ellipticalHPSlopeIndex:
            clear ({ ellipticalHPActiveIndex, ellipticalHPSlopeIndex, ellipticalHPFreqIndex });
            engine.setEllipticalHighPass (params.getValueAsBool (ellipticalHPActiveIndex),
                                          params.getDspValue (ellipticalHPFreqIndex),
                                          static_cast<EllipticalHighPass::Slope> (params.getValueAsInt (ellipticalHPSlopeIndex)));
            onPreprocessorChanged();
            break;

        case excursionHPActiveIndex:
        case hpFreqIndex:
        case hpSlopeIndex:
            clear ({ excursionHPActiveIndex, hpSlopeIndex, hpFreqIndex });
            engine.setExcursionHighPass (params.getValueAsBool (excursionHPActiveIndex),
                                         params.getDspValue (hpFreqIndex),
                                         static_cast<ExcursionHighPass::Slope> (params.getValueAsInt (hpSlopeIndex)));
            onPreprocessorChanged();
            break;

        case velocityLPActiveIndex:
        case velocityLPFreqIndex:
        case velocityLPSlopeIndex:
            clear ({ velocityLPActiveIndex, velocityLPSlopeIndex, velocityLPFreqIndex });
            engine.setVelocityLowPass (params.getValueAsBool (velocityLPActiveIndex),
                                       params.getDspValue (velocityLPFreqIndex),
                                       static_cast<VelocityLowPass::Slope> (params.getValueAsInt (velocityLPSlopeIndex)));
            onPreprocessorChanged();
            break;

        case inputTrimIndex:
            inputTrimGain = params.getDspValue (inputTrimIndex);
            break;

        case latheActiveIndex:
            engine.setLatheActive (params.getValueAsBool (latheActiveIndex));
            break;

        case latheGainIndex:
        case latheWidthIndex:
            applyCutParameters();
            break;

        case pickupTypeIndex:
            engine.setPickupType (static_cast<PickupType> (params.getValueAsInt (pickupTypeIndex)), seed, getCurrentSampleRate());
            break;

        case qualityIndex:
            setQuality (static_cast<Quality> (params.getValueAsInt (qualityIndex)));
            break;

        case bypassIndex:
            clear ({ bypassIndex });
            engine.setBypass (params.getValueAsBool (bypassIndex));
            break;

        case automatedPlayheadIndex:
            automatedPlayheadOn = params.getValueAsBool (automatedPlayheadIndex);
            break;

        case automatedPlayheadPositionIndex:
        {
            const auto normalised = (double) params.getNormalisedValue (automatedPlayheadPositionIndex);
            const auto newPosition = (juce::int64) std::floor (normalised * automatedPositionRangeSeconds * getCurrentSampleRate() + 0.5);

            if (newPosition != automatedPosition)
            {
                automatedPosition = newPosition;
                automatedMoveMillis = juce::Time::getMillisecondCounter();
            }

            break;
        }

        default:
            // "MasterBypass" reaches processing as the bypass flag; no other parameter needs
            // a handler here.
            break;
    }
}

void QvnCorvantaVmAudioProcessor::applyCutParameters()
{
    auto& params = getParamController();
    const auto gain = params.getDspValue (latheGainIndex);
    const auto widthPercent = params.getDspValue (latheWidthIndex);

    if (gain != lastLatheGain || widthPercent != lastLatheWidth)
    {
        lastLatheGain = gain;
        lastLatheWidth = widthPercent;
        curveDirty = true;
    }

    params.testAndClearChangeBits (latheWidthIndex, Parameter::changeDispatch);
    params.testAndClearChangeBits (latheGainIndex, Parameter::changeDispatch);

    ExcursionScale excursion;
    excursion.referenceGain = juce::Decibels::decibelsToGain (referenceGainDb);
    excursion.referencePeakVelocity = referencePeakVelocity;
    engine.setGainAndWidth (gain, widthPercent / 100.0, excursion);
}

void QvnCorvantaVmAudioProcessor::onPreprocessorChanged() { curveDirty = true; }
