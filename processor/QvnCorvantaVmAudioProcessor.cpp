#include "QvnCorvantaVmAudioProcessor.h"

#include "dsp/core/StereoBlock.h"
#include "framework/parameters/BaseDistanceParameter.h"
#include "framework/parameters/DecibelParameter.h"
#include "framework/state/StateChunk.h"
#include "processor/DiscDimensions.h"
#include "processor/DiscSideState.h"
#include "processor/ParameterTable.h"
#include "processor/ProductIdentity.h"
#include "processor/TimeText.h"

#include <limits>

#include <algorithm>
#include <chrono>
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
constexpr double cutReferenceGainDb = -6.0;
constexpr double referencePeakVelocity = 0.07;

// Of a revolution that depth and pitch look ahead.
constexpr double placementLookAheadRatio = 0.5;

// A copied side is placed this long.
constexpr double copiedSideSeconds = 1200.0;

const juce::Identifier stateSideCountId ("side_count");
const juce::Identifier stateSideSelectedId ("side_selected");
const juce::Identifier seedId ("seed");
const juce::Identifier projectNameId ("projectName");

const juce::MemoryBlock& sideBlockOrEmpty (const std::vector<juce::MemoryBlock>& blocks, int index)
{
    static const juce::MemoryBlock empty;
    return juce::isPositiveAndBelow (index, (int) blocks.size()) ? blocks[(size_t) index] : empty;
}

// Set while this thread processes a block: answers made there must not allocate.
thread_local bool insideProcessing = false;

juce::uint32 roundedFrames (double seconds, double rate) { return (juce::uint32) std::floor (rate * seconds + 0.5); }

bool isFinite (const StereoBlock& block) noexcept
{
    for (int i = 0; i < block.count; ++i)
        if (! std::isfinite (block.frames[i].left) || ! std::isfinite (block.frames[i].right))
            return false;

    return true;
}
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

        refreshModels (true);
    }
}

void QvnCorvantaVmAudioProcessor::RefreshThread::refreshModels() { refreshModels (false); }

void QvnCorvantaVmAudioProcessor::RefreshThread::refreshModels (bool gated)
{
    const juce::ScopedNoDenormals noDenormals;
    std::vector<std::shared_ptr<DiscSide>> sides;
    juce::uint32 installsSeen;

    {
        const juce::ScopedLock lock (engineLock);
        installsSeen = installs.load();
        sides = engine->getLathe().shareSides();
    }

    for (auto& side : sides)
    {
        if (gated)
        {
            std::function<void()> gate;

            {
                const std::lock_guard<std::mutex> lock (gateLock);
                gate = buildGate;
            }

            if (gate)
                gate();
        }

        // The processor is going: a round of sides of hours takes longer than a loaded machine
        // grants the stop before it kills the thread, so it ends at its next side.
        if (threadShouldExit())
            return;

        // A side removed meanwhile is built for nothing and let go here, off the audio thread.
        side->refreshModel();
    }

    refreshedInstalls = installsSeen;
}

void QvnCorvantaVmAudioProcessor::RefreshThread::setBuildGate (std::function<void()> gate)
{
    const std::lock_guard<std::mutex> lock (gateLock);
    buildGate = std::move (gate);
}

//==============================================================================
QvnCorvantaVmAudioProcessor::AnalysisThread::AnalysisThread (QvnCorvantaVmAudioProcessor& owner)
    : juce::Thread ("analysis")
    , processor (owner)
{
}

QvnCorvantaVmAudioProcessor::AnalysisThread::~AnalysisThread() { stopThread (refreshStopTimeoutMs); }

void QvnCorvantaVmAudioProcessor::AnalysisThread::run()
{
    while (! threadShouldExit())
        if (! processor.readHeldAnalysis (this))
            wait (-1);
}

//==============================================================================
QvnCorvantaVmAudioProcessor::SideFollower::SideFollower (QvnCorvantaVmAudioProcessor& p)
    : processor (p)
{
    startTimer (pollIntervalMs);
}

//==============================================================================
QvnCorvantaVmAudioProcessor::QvnCorvantaVmAudioProcessor()
    : QuendrelLabsAudioProcessor ({ ProductIdentity::name, ProductIdentity::version, ProductIdentity::settingsFileName },
                                  createParameters(),
                                  {},
                                  makeBusesProperties())
{
    // The audio thread looks the side properties up by these names: they exist before it runs.
    SideEntry::keys();
    hostType = (int) juce::PluginHostType().type;

    newRandomSeed();
    loadDefaultSnapSpecs (getParamController());

    for (const auto index : perSideParameterIndices)
        sideLoadList.emplace_back (index, 0.0f);

    sidesOff = false;
    sides.push_back (captureLiveSide());
    publishSides();
    getStateElement().setAttribute (stateSideCountId, 1);

    // The engine's side takes the live side's span and cut before anything saves it.
    restoreSides ({}, {});
    prepareAnswers();

    refreshThread.startThread();
}

QvnCorvantaVmAudioProcessor::~QvnCorvantaVmAudioProcessor()
{
    sideFollower.stopTimer();

    // A read under way ends at its next side; one not yet begun never begins.
    analysisThread.stopThread (refreshStopTimeoutMs);

    {
        // Once this is set under the registry lock, no twin hand-over writes into this instance,
        // and none is still writing.
        const juce::ScopedLock registry (getInstanceRegistryLock());
        leaving = true;
    }

    refreshThread.stopThread (refreshStopTimeoutMs);

    if (neverRealtime)
        handOverAnalysisToTwin();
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

juce::AudioProcessorEditor* QvnCorvantaVmAudioProcessor::createEditor()
{
    {
        // getData compares with it under this lock, on the audio thread too.
        const juce::ScopedLock lock (getCallbackLock());
        lastHandedModel = nullptr;
    }

    return editorFactory != nullptr ? editorFactory (*this) : nullptr;
}

//==============================================================================
void QvnCorvantaVmAudioProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    if (isNonRealtime())
        finishHeldAnalysis();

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
        const juce::ScopedLock callback (getCallbackLock());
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

        configureSideSpans();

        auto& lathe = engine.getLathe();
        lathe.getSide (lathe.getActiveSideIndex()).setRefreshHold (false);
        lastAutoSelectedSide = noSide;
    }

    bool freeRunning = false;

    {
        const juce::ScopedLock lock (getEngineLock());
        freeRunning = engine.getLathe().isFreeRunning();
    }

    // Models take a while to build: built outside the locks, the audio thread need not wait
    // for them.
    if (! freeRunning)
        refreshThread.refreshModels();

    // A quality change requested before this prepare is settled by it.
    reportLatency (latency);
}

void QvnCorvantaVmAudioProcessor::configureSideSpans()
{
    // Every side at the host rate, from its seconds: the engine's own prepare only re-rates the
    // samples it held, and the level records count from the side's start in host samples.
    const auto rate = getCurrentSampleRate();
    const auto active = engine.getLathe().getActiveSideIndex();

    for (int i = 0; i < engine.getNumSides(); ++i)
    {
        const bool live = sidesOff || i == active || ! juce::isPositiveAndBelow (i, (int) sides.size());
        const auto* entry = live ? nullptr : &sides[(size_t) i];
        const auto span = spanInSamples (getSideStartTime (entry), getSideEndTime (entry));

        if (i == active)
            engine.setActiveSideRange (span.start, span.end, getSideSpeedRpm (entry), placementLookAheadRatio, rate);
        else
            engine.setSideRange (span.start, span.end, getSideSpeedRpm (entry), placementLookAheadRatio, rate, i);
    }
}

void QvnCorvantaVmAudioProcessor::reserveForQualityChanges()
{
    // The audio thread prepares the engine again when "Quality" changes while it runs: each
    // quality it may switch to is prepared here once, so that every buffer already has its
    // size at this rate. The engine goes back to its quality; prepare sets it up afterwards.
    const auto current = engine.getQuality();
    juce::uint32 longestLatency = 0;

    // "Eco" and "Precise"; the highest is chosen in prepare only.
    for (const auto quality : { Quality::eco, Quality::precise })
    {
        engine.setQuality (quality);
        engine.prepare (getCurrentSampleRate(), seed);
        longestLatency = std::max (longestLatency, engine.getLatencySamples());
    }

    engine.setQuality (current);
    dryDelay.reserve (longestLatency);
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

        // The bypassed programme stays where the processed one is; prepare reserved the room.
        dryDelay.setLength ((juce::uint32) latency);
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
void QvnCorvantaVmAudioProcessor::storeProductState()
{
    auto& params = getParamController();
    storeSelectedSide();

    DiscSideState sidesState;
    int selected = 0;
    int seedToSave = 0;
    juce::String name;

    {
        const juce::ScopedLock lock (getCallbackLock());
        sidesState.sidesOff = sidesOff;
        sidesState.entries = sides;
        selected = selectedSide;
        seedToSave = seed;
        name = projectName;
    }

    // Taken before the statistics: should they be installed in between, the text holds the same.
    sidesState.heldStatistics = heldTextToSave();
    collectSideData (sidesState.statistics, sidesState.levels);
    sidesState.heldStatistics.resize (sidesState.statistics.size());
    sidesState.dropLongUnplayedTails();

    // A chunk too large to be read back would lose everything at the next load.
    sidesState.fitInto (StateChunk::maxBulkBytes);

    // Encoding takes a while: it fills a scratch element that the lock only moves over.
    juce::XmlElement scratch ("param");
    sidesState.write (scratch, params);

    {
        const juce::ScopedLock lock (getCallbackLock());
        auto& element = getStateElement();
        DiscSideState::install (scratch, element);
        element.setAttribute (stateSideSelectedId, selected);
        element.setAttribute (seedId, seedToSave);
        element.setAttribute (projectNameId, name);
    }
}

juce::StringArray QvnCorvantaVmAudioProcessor::getKnownStateElementNames() const
{
    return DiscSideState::elementNames();
}

void QvnCorvantaVmAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    installState (prepareState (data, sizeInBytes));

    // An offline instance renders the whole state, whenever its first block comes.
    if (isNonRealtime())
        finishHeldAnalysis();
}

std::unique_ptr<QvnCorvantaVmAudioProcessor::PreparedState> QvnCorvantaVmAudioProcessor::prepareState (const void* data, int sizeInBytes)
{
    auto state = std::make_unique<PreparedState>();

    // The sides' statistics make up nearly all of a large state: parsing them alone would
    // hold the host's thread for seconds.
    StateChunk::HeldBack held;
    held.names.add (DiscSideState::statisticsAttribute());
    state->parsed = parseStateChunk (data, sizeInBytes, &held);

    if (state->parsed.root == nullptr)
        return state;

    auto& root = *state->parsed.root;
    const juce::XmlElement none ("param");
    const auto* param = root.getChildByName ("param");
    const auto& element = param != nullptr ? *param : none;
    auto& restored = state->sides;

    restored = DiscSideState::read (element, getParamController(), &held);

    // Held back where no side takes it: read now, as the parse would have.
    held.restoreUntaken (root);
    state->projectName = element.getStringAttribute (projectNameId).substring (0, maxProjectNameLength);

    // A seed out of range would only ever come from a damaged chunk.
    state->seed = juce::jlimit (0, seedLimit - 1, element.getIntAttribute (seedId, 0));

    // Each side's analysis is loaded here for the block count its span will have at this rate;
    // a side that gets another count after all loads it again under the locks.
    // Counted at the host rate: the lathe's oversampled one gives the same count, and the
    // engine is not read here.
    const auto rate = getCurrentSampleRate();
    const auto count = restored.sidesOff ? 1 : (int) restored.entries.size();
    state->prepared = std::vector<PreparedSide> ((size_t) count);

    for (int i = 0; i < count; ++i)
    {
        double start = 0.0, end = 0.0;

        if (restored.sidesOff)
        {
            start = TimeText::parse (root.getStringAttribute (SideEntry::keys().begin));
            end = TimeText::parse (root.getStringAttribute (SideEntry::keys().end));
        }
        else
        {
            start = restored.entries[(size_t) i].start;
            end = restored.entries[(size_t) i].end;
        }

        const auto span = spanInSamples (start, end);
        const auto& bytes = sideBlockOrEmpty (restored.statistics, i);
        auto& made = state->prepared[(size_t) i];
        made.statistics.resize (SideBlockStatistics::blockCountFor (span.start, span.end, rate));
        made.statistics.loadFromFloats (bytes.getData(), bytes.getSize());

        // Made and touched here: under the locks the side only takes them.
        made.spares = DiscSide::makeSpares();

        const auto& level = sideBlockOrEmpty (restored.levels, i);
        made.levels.setSpan (span.start, LatheEngine::levelRecordCountFor (span.start, span.end, rate));
        made.levels.loadFromFloats (level.getData(), level.getSize());
    }

    return state;
}

void QvnCorvantaVmAudioProcessor::installState (std::unique_ptr<PreparedState> incoming)
{
    if (incoming == nullptr)
        return;

    if (incoming->parsed.empty)
    {
        // An empty chunk: the parameters take the stored defaults, the disc stays as it is.
        applyParsedState (nullptr);
        dispatchAllParameterChanges();
        return;
    }

    if (incoming->parsed.root == nullptr)
    {
        // Nothing of a state that cannot be read is taken, and nothing is reset for it.
        noteStateRefusal (incoming->parsed.error);
        return;
    }

    auto& params = getParamController();
    auto& restored = incoming->sides;
    std::shared_ptr<HeldAnalysis::Job> job;
    markersCutOnRestore = restored.mostMarkersRead > TimeText::maxMarkers ? restored.mostMarkersRead : 0;

    applyParsedState (incoming->parsed.root.get());

    {
        // Hosts restore a state while the audio runs, and the audio thread runs the engine
        // under the callback lock alone: the sides change and the engine is prepared again
        // only with both held, in the audio thread's order. What they held before goes into
        // the prepared state, and is let go after the locks.
        const juce::ScopedLock callback (getCallbackLock());
        const juce::ScopedLock lock (getEngineLock());
        auto& element = getStateElement();

        pendingSideSwitch = noSide;
        sidesOff = restored.sidesOff;
        std::swap (sides, restored.entries);
        selectedSide = sidesOff ? 0 : restored.selected;
        publishSides();

        if (sidesOff)
            element.setAttribute (stateSideSelectedId, 0);

        restoreSides (restored.statistics, restored.levels, &incoming->prepared);
        loadSelectedSide();

        projectName.swapWith (incoming->projectName);
        seed = incoming->seed;

        engine.prepare (getCurrentSampleRate(), seed);
        params.markChanged (pickupTypeIndex);

        // A host may start its transport in the next block, before the refresh has built the
        // restored sides' models: the seek is made again when they land.
        for (int i = 0; i < engine.getNumSides(); ++i)
            engine.getLathe().getSide (i).expectReplacedModel();

        const auto& text = restored.heldStatistics;

        if (std::any_of (text.begin(), text.end(), [] (const auto& t)
                         { return t != nullptr; }))
        {
            std::vector<int> blockCounts;

            for (int i = 0; i < (int) text.size(); ++i)
                blockCounts.push_back (i < engine.getNumSides() ? engine.getLathe().getSide (i).getBlockCount() : 0);

            job = heldAnalysis.makeJob (text, std::move (blockCounts));
        }
    }

    {
        // An older one still waiting is void already: restoreSides moved the generation on.
        heldAnalysis.hold (job);
    }

    // Counted once the analysis counts as pending: whoever sees the count sees that too.
    refreshThread.noteInstall();
    ++installedStates;

    if (job != nullptr)
    {
        analysisThread.startThread();
        analysisThread.notify();
    }

    dispatchAllParameterChanges();
}

bool QvnCorvantaVmAudioProcessor::isAnalysisPending()
{
    return heldAnalysis.isPending();
}

bool QvnCorvantaVmAudioProcessor::areSideModelsCurrent()
{
    // In this order: an installed analysis is noted before it stops counting as pending.
    return ! isAnalysisPending() && refreshThread.hasRefreshedSinceInstall();
}

void QvnCorvantaVmAudioProcessor::setAnalysisGate (std::function<void()> gate)
{
    heldAnalysis.setGate (std::move (gate));
}

void QvnCorvantaVmAudioProcessor::finishHeldAnalysis()
{
    if (readHeldAnalysis (nullptr))
        return;

    heldAnalysis.waitUntilDone (std::chrono::seconds (30));
}

bool QvnCorvantaVmAudioProcessor::readHeldAnalysis (juce::Thread* thread)
{
    std::function<void()> gate;
    const auto job = heldAnalysis.begin (gate);

    if (job == nullptr)
        return false;

    if (gate && thread != nullptr)
        gate();

    const auto stopping = [thread]
    { return thread != nullptr && thread->threadShouldExit(); };

    std::vector<SideBlockStatistics> loaded (job->text.size());

    for (size_t i = 0; i < job->text.size(); ++i)
    {
        // A later restore or layout needs none of it; the processor going, nothing more.
        if (! heldAnalysis.isCurrent (*job) || stopping())
            break;

        if (job->text[i] == nullptr)
            continue;

        const auto block = DiscSideState::decodeBlock (*job->text[i]);
        loaded[i].resize (job->blockCounts[i]);
        loaded[i].loadFromFloats (block.getData(), block.getSize());
    }

    {
        // Under the locks as a restore: blocks cut since the restore are committed over the
        // restored ones, as they would have been had those been there first, then a swap. A
        // side cleared for a new cut since wants none of it.
        const juce::ScopedLock callback (getCallbackLock());
        const juce::ScopedLock lock (getEngineLock());
        auto& lathe = engine.getLathe();

        if (heldAnalysis.isCurrent (*job) && ! stopping())
        {
            for (int i = 0; i < (int) loaded.size() && i < lathe.getNumSides(); ++i)
            {
                auto& side = lathe.getSide (i);

                if (job->text[(size_t) i] == nullptr || side.getBlockCount() != loaded[(size_t) i].getBlockCount() || heldAnalysis.isSideCleared (*job, i))
                    continue;

                side.commitCollectedInto (loaded[(size_t) i]);
                side.adoptStatistics (loaded[(size_t) i]);
                side.expectReplacedModel();
            }

            job->installed = true;
        }
    }

    if (job->installed)
        refreshThread.noteInstall();

    heldAnalysis.finish (job);

    // What the sides held before goes here, after the locks.
    return true;
}

std::vector<StateChunk::HeldBack::Value> QvnCorvantaVmAudioProcessor::heldTextToSave()
{
    const auto job = heldAnalysis.current();
    std::vector<StateChunk::HeldBack::Value> text;

    if (job == nullptr)
        return text;

    // The same tests as the install's: what the analysis thread would still install.
    const juce::ScopedLock callback (getCallbackLock());
    const juce::ScopedLock lock (getEngineLock());
    auto& lathe = engine.getLathe();

    if (! heldAnalysis.isCurrent (*job) || job->installed)
        return text;

    text.resize (job->text.size());

    // Blocks cut meanwhile miss from this save; the next holds them with the rest.
    for (int i = 0; i < (int) text.size() && i < lathe.getNumSides(); ++i)
        if (lathe.getSide (i).getBlockCount() == job->blockCounts[(size_t) i] && ! heldAnalysis.isSideCleared (*job, i))
            text[(size_t) i] = job->text[(size_t) i];

    return text;
}

void QvnCorvantaVmAudioProcessor::collectSideData (std::vector<juce::MemoryBlock>& statistics, std::vector<juce::MemoryBlock>& levels)
{
    statistics.clear();
    levels.clear();

    // The audio thread writes the level records: they are copied while it waits between blocks.
    {
        const juce::ScopedLock lock (getCallbackLock());
        const auto count = sidesOff ? 1 : (int) sides.size();

        for (int i = 0; i < count; ++i)
        {
            juce::MemoryBlock block;

            if (i < engine.getNumSides())
            {
                const auto bytes = engine.getLevelRecorder (i).saveToFloats();
                block.append (bytes.data(), bytes.size());
            }

            levels.push_back (std::move (block));
        }
    }

    statistics.resize (levels.size());

    // The statistics are copied in chunks under each side's lock; the engine lock keeps the
    // side list as it is meanwhile. Unplayed hours at a side's end are not even written out.
    const juce::ScopedLock lock (getEngineLock());

    for (int i = 0; i < (int) statistics.size() && i < engine.getNumSides(); ++i)
    {
        const auto bytes = engine.getLathe().getSide (i).saveStatistics (DiscSideState::unplayedBlocksKept);
        statistics[(size_t) i].append (bytes.data(), bytes.size());
    }
}

//==============================================================================
SideEntry QvnCorvantaVmAudioProcessor::captureLiveSide()
{
    auto& params = getParamController();
    SideEntry entry;

    for (const auto index : perSideParameterIndices)
        entry.captureParameter (params, index);

    PropertyMap properties;

    {
        const juce::ScopedLock lock (params.getLock());
        properties = params.getManager().getProperties();
    }

    for (const auto& [key, text] : properties)
        entry.setProperty (key, text);

    return entry;
}

void QvnCorvantaVmAudioProcessor::publishSides() noexcept
{
    sideCount = sidesOff ? 0 : (int) sides.size();
}

SideEntry QvnCorvantaVmAudioProcessor::getSideEntry (int index)
{
    const juce::ScopedLock lock (getCallbackLock());

    if (juce::isPositiveAndBelow (index, (int) sides.size()))
        return sides[(size_t) index];

    return SideEntry::withDefaults (getParamController());
}

void QvnCorvantaVmAudioProcessor::storeSelectedSide()
{
    auto live = captureLiveSide();
    const juce::ScopedLock lock (getCallbackLock());
    const auto selected = selectedSide.load();

    if (! sidesOff && juce::isPositiveAndBelow (selected, (int) sides.size()))
        sides[(size_t) selected] = std::move (live);
}

void QvnCorvantaVmAudioProcessor::loadSelectedSide()
{
    auto& params = getParamController();
    const juce::ScopedLock lock (getCallbackLock());
    auto& lathe = engine.getLathe();

    if (sidesOff)
    {
        lathe.setActiveSideIndex (0);
        return;
    }

    const auto selected = selectedSide.load();

    if (! juce::isPositiveAndBelow (selected, (int) sides.size()))
        return;

    lathe.setActiveSideIndex (selected);
    const auto& entry = sides[(size_t) selected];

    for (auto& [index, value] : sideLoadList)
        value = entry.getValue (index);

    params.setParameters (sideLoadList);

    // Every per-side value is applied again, changed or not: the engine side they reach is
    // another one now.
    for (const auto index : perSideParameterIndices)
        params.markChanged (index);

    params.applyChangesWithHistory (entry.getProperties(), false);
    dispatchAllParameterChanges();
}

void QvnCorvantaVmAudioProcessor::switchToSide (int index)
{
    storeSelectedSide();
    selectedSide = index;
    loadSelectedSide();
    curveDirty = true;
}

void QvnCorvantaVmAudioProcessor::selectSide (int index)
{
    {
        const juce::ScopedLock lock (getCallbackLock());
        const juce::ScopedLock engineLock (getEngineLock());
        pendingSideSwitch = noSide;

        if (sidesOff || ! juce::isPositiveAndBelow (index, (int) sides.size()))
            return;

        switchToSide (index);
        getStateElement().setAttribute (stateSideSelectedId, index);
    }

    notifyHostOfChangedParameters();
}

void QvnCorvantaVmAudioProcessor::followPendingSide()
{
    if (pendingSideSwitch.load() == noSide)
        return;

    {
        // A selection or a state load since the audio thread asked has cancelled the switch.
        const juce::ScopedLock lock (getCallbackLock());
        const auto target = pendingSideSwitch.exchange (noSide);

        if (target == noSide || sidesOff || ! juce::isPositiveAndBelow (target, (int) sides.size()) || target == selectedSide)
            return;

        switchToSide (target);
        getStateElement().setAttribute (stateSideSelectedId, target);
    }

    notifyHostOfChangedParameters();
}

void QvnCorvantaVmAudioProcessor::followPlayHead()
{
    if (sidesOff || ! playheadValid || engine.getLathe().isFreeRunning())
        return;

    const auto found = findSideAt (playheadTime);

    if (found == noSide || found == lastAutoSelectedSide)
        return;

    lastAutoSelectedSide = found;

    if (found == selectedSide)
        return;

    // An offline render switches at once, so that it comes out the same every time. In real
    // time the switch stores, loads and dispatches: it is left to the message thread, which
    // has the lead before the side's start to make it live.
    if (isNonRealtime())
    {
        switchToSide (found);
        notifyHostOfChangedParameters();
    }
    else
    {
        pendingSideSwitch = found;
    }
}

int QvnCorvantaVmAudioProcessor::findSideAt (double seconds) const noexcept
{
    if (sidesOff)
        return noSide;

    for (size_t i = 0; i < sides.size(); ++i)
        if (sides[i].start - sideLeadSeconds <= seconds && seconds <= sides[i].end)
            return (int) i;

    return noSide;
}

QvnCorvantaVmAudioProcessor::SpanSamples QvnCorvantaVmAudioProcessor::spanInSamples (double startSeconds, double endSeconds) const noexcept
{
    const auto rate = getCurrentSampleRate();
    const auto finiteOrZero = [] (double x)
    { return std::isfinite (x) ? std::clamp (x, -TimeText::maxSeconds, TimeText::maxSeconds) : 0.0; };
    const auto start = (juce::int64) (finiteOrZero (startSeconds) * rate);
    const auto end = (juce::int64) (finiteOrZero (endSeconds) * rate);

    // An end before the start is an empty side, and no side counts more than maxSideSeconds.
    return { start, std::clamp (end, start, start + (juce::int64) (maxSideSeconds * rate)) };
}

bool QvnCorvantaVmAudioProcessor::applySide (const juce::MemoryBlock& statistics, int index, PreparedSide* made)
{
    const juce::ScopedLock lock (getEngineLock());
    auto& lathe = engine.getLathe();
    const auto side = index < 0 ? lathe.getActiveSideIndex() : index;

    if (side >= engine.getNumSides())
        return false;

    auto& discSide = lathe.getSide (side);
    int adoptedCount = -1;

    auto& params = getParamController();
    const auto* entry = sidesOff || ! juce::isPositiveAndBelow (index, (int) sides.size()) ? nullptr : &sides[(size_t) index];
    const auto rpm = getSideSpeedRpm (entry);
    const auto span = spanInSamples (getSideStartTime (entry), getSideEndTime (entry));

    // Swapped in before the span is set: a span of the same count then keeps them, where a
    // new count would empty the records the side held first. Loaded for another count (the
    // state left the span to what the instance held), they are loaded again below: a span the
    // side already has would keep records of the wrong count.
    if (made != nullptr && made->statistics.getBlockCount() == SideBlockStatistics::blockCountFor (span.start, span.end, getCurrentSampleRate()))
    {
        adoptedCount = made->statistics.getBlockCount();
        discSide.adoptStatistics (made->statistics, &made->spares);
    }

    // Likewise the level records: of the count the span gives, the recorder keeps them.
    const auto levelsTaken = made != nullptr && made->levels.getRecordCount() == LatheEngine::levelRecordCountFor (span.start, span.end, getCurrentSampleRate());

    if (levelsTaken)
        engine.getLevelRecorder (side).swapRecords (made->levels);

    engine.setSideRange (span.start, span.end, rpm, placementLookAheadRatio, getCurrentSampleRate(), index);

    const auto size = entry != nullptr ? entry->getParameterIndex (params, discDiameterTypeIndex) : params.getValueAsInt (discDiameterTypeIndex);
    const auto widthPercent = entry != nullptr ? entry->getParameterValue (params, latheWidthIndex) : params.getDspValue (latheWidthIndex);
    engine.setSideCutParameters (DiscDimensions::cutParameters (size, rpm, getSideCutSettings (entry), getSideLatheGain (entry), widthPercent / 100.0), index);

    discSide.setMarkers (getSideMarkers (entry), false);

    // An empty block leaves the side without analysis.
    if (adoptedCount != discSide.getBlockCount())
        discSide.loadStatistics (statistics.getData(), statistics.getSize());

    return levelsTaken;
}

void QvnCorvantaVmAudioProcessor::restoreSides (const std::vector<juce::MemoryBlock>& statistics,
                                                const std::vector<juce::MemoryBlock>& levels,
                                                std::vector<PreparedSide>* madeAhead)
{
    const juce::ScopedLock callback (getCallbackLock());
    const juce::ScopedLock lock (getEngineLock());
    const auto count = sidesOff ? 1 : (int) sides.size();
    engine.setNumSides (count);
    lastHandedModel = nullptr;
    heldAnalysis.advanceGeneration();

    for (int i = 0; i < count; ++i)
    {
        auto* made = madeAhead != nullptr && juce::isPositiveAndBelow (i, (int) madeAhead->size()) ? &(*madeAhead)[(size_t) i] : nullptr;

        if (applySide (sideBlockOrEmpty (statistics, i), i, made))
            continue;

        const auto& level = sideBlockOrEmpty (levels, i);
        engine.getLevelRecorder (i).loadFromFloats (level.getData(), level.getSize());
    }
}

void QvnCorvantaVmAudioProcessor::copySide (int from, int to, double start)
{
    const juce::ScopedLock callback (getCallbackLock());
    const juce::ScopedLock lock (getEngineLock());

    if (sidesOff || ! juce::isPositiveAndBelow (from, (int) sides.size()) || ! juce::isPositiveAndBelow (to, maxSides) || ! std::isfinite (start))
        return;

    if (to >= (int) sides.size())
    {
        sides.resize ((size_t) to + 1, SideEntry::withDefaults (getParamController()));
        engine.setNumSides (to + 1);
        lastHandedModel = nullptr;
    }

    auto copy = sides[(size_t) from];
    sides[(size_t) to] = std::move (copy);
    heldAnalysis.advanceGeneration();

    // The new side goes where asked unless it would touch a side (the copy included): then
    // after the last one.
    double lastEnd = sides.front().end;
    bool overlaps = false;

    for (const auto& entry : sides)
    {
        overlaps = overlaps || (start + copiedSideSeconds >= entry.start && start <= entry.end);
        lastEnd = std::max (lastEnd, entry.end);
    }

    if (overlaps)
        start = lastEnd;

    auto& entry = sides[(size_t) to];
    entry.start = start;
    entry.end = start + copiedSideSeconds;
    entry.markers.clear();
    publishSides();

    applySide ({}, to);
}

void QvnCorvantaVmAudioProcessor::removeSideEntry (int index)
{
    const juce::ScopedLock callback (getCallbackLock());
    const juce::ScopedLock lock (getEngineLock());

    // The last side is never removed here: turning sides off is the editor's command.
    if (sides.size() < 2 || ! juce::isPositiveAndBelow (index, (int) sides.size()))
        return;

    sides.erase (sides.begin() + index);
    engine.removeSide (index);
    heldAnalysis.advanceGeneration();
    lastHandedModel = nullptr;
    selectedSide = std::min (selectedSide.load(), (int) sides.size() - 1);
    publishSides();
}

bool QvnCorvantaVmAudioProcessor::hasSameDiscLayout (const QvnCorvantaVmAudioProcessor& other) const
{
    return seed == other.seed && engine.getSideTimeRanges() == other.engine.getSideTimeRanges();
}

void QvnCorvantaVmAudioProcessor::handOverAnalysisToTwin()
{
    std::vector<juce::MemoryBlock> statistics, levels;
    collectSideData (statistics, levels);

    const juce::ScopedLock registry (getInstanceRegistryLock());

    for (auto* instance : getInstances())
    {
        auto* other = dynamic_cast<QvnCorvantaVmAudioProcessor*> (instance);

        if (other == nullptr || other == this || other->leaving)
            continue;

        // The layout is checked again under the receiver's locks: it may be restoring a state.
        const juce::ScopedLock callback (other->getCallbackLock());
        const juce::ScopedLock lock (other->getEngineLock());

        if (! hasSameDiscLayout (*other))
            continue;

        other->restoreSides (statistics, levels);
        break;
    }
}

//==============================================================================
double QvnCorvantaVmAudioProcessor::getSideSpeedRpm (const SideEntry* side) const noexcept
{
    const auto& params = getParamController();
    return side != nullptr ? DiscDimensions::speedRpm (side->getParameterIndex (params, discSpeedRPMIndex)) : currentDiscSpeedRpm (params);
}

juce::String QvnCorvantaVmAudioProcessor::getSideSpeedText (const SideEntry* side) const
{
    const auto& params = getParamController();
    const auto& parameter = params.getParameter (discSpeedRPMIndex);
    return side != nullptr ? parameter.getTextForNormalised (side->getValue (discSpeedRPMIndex)) : parameter.getCurrentValueText();
}

juce::String QvnCorvantaVmAudioProcessor::getSideDiameterText (const SideEntry* side) const
{
    const auto& parameter = getParamController().getParameter (discDiameterTypeIndex);
    return side != nullptr ? parameter.getTextWithUnitForNormalised (side->getValue (discDiameterTypeIndex)) : parameter.getCurrentValueTextWithUnit();
}

double QvnCorvantaVmAudioProcessor::getSideOuterDiameter (const SideEntry* side) const noexcept
{
    const auto& params = getParamController();
    return DiscDimensions::outerDiameterMetres (side != nullptr ? side->getParameterIndex (params, discDiameterTypeIndex) : params.getValueAsInt (discDiameterTypeIndex));
}

double QvnCorvantaVmAudioProcessor::getSideInnerDiameter (const SideEntry* side) const noexcept
{
    const auto& params = getParamController();
    return DiscDimensions::innerDiameterMetres (side != nullptr ? side->getParameterIndex (params, discDiameterTypeIndex) : params.getValueAsInt (discDiameterTypeIndex));
}

CutSettings QvnCorvantaVmAudioProcessor::getSideCutSettings (const SideEntry* side) const noexcept
{
    if (side == nullptr)
        return getCutSettings();

    // The unit system is never per side.
    const auto& params = getParamController();
    auto settings = getCutSettings();
    settings.grooveWidthPreset = side->getParameterIndex (params, grooveWidthPresetIndex);
    settings.pitchModePreset = side->getParameterIndex (params, pitchModePresetIndex);
    return settings;
}

CutSettings QvnCorvantaVmAudioProcessor::getCutSettings() const noexcept
{
    return currentCutSettings (getParamController());
}

double QvnCorvantaVmAudioProcessor::getSideStartTime (const SideEntry* side)
{
    return side != nullptr ? side->start : TimeText::parse (getParamController().getProperty (SideEntry::keys().begin));
}

double QvnCorvantaVmAudioProcessor::getSideEndTime (const SideEntry* side)
{
    return side != nullptr ? side->end : TimeText::parse (getParamController().getProperty (SideEntry::keys().end));
}

MarkerSet QvnCorvantaVmAudioProcessor::getSideMarkers (const SideEntry* side)
{
    return side != nullptr ? side->markers : loadMarkers (getParamController());
}

double QvnCorvantaVmAudioProcessor::getSideLatheGain (const SideEntry* side) const noexcept
{
    const auto& params = getParamController();

    if (side == nullptr)
        return latheGainDspValue (params);

    const auto value = side->getParameterValue (params, latheGainIndex);
    return dynamic_cast<const DecibelParameter*> (&params.getParameter (latheGainIndex)) != nullptr ? decibelsToGain (value) : value;
}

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
    const juce::ScopedValueSetter<bool> processing (insideProcessing, true);
    auto& params = getParamController();

    // JUCE's wrappers call the bypassed path only for a plug-in without a bypass parameter:
    // here the host's bypass arrives as the value of "MasterBypass".
    const auto isBypassedNow = hostBypassed || params.getValueAsBool (masterBypassIndex);
    bypassed.store (isBypassedNow, std::memory_order_relaxed);
    hostBypassFade.setBypassed (isBypassedNow);

    // While an offline render runs, the refresh leaves the side's model alone.
    auto& lathe = engine.getLathe();

    if (! lathe.isFreeRunning())
        lathe.getSide (lathe.getActiveSideIndex()).setRefreshHold (isNonRealtime());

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

    followPlayHead();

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

            // The last line: whatever fault made the engine's output non-finite, a host never
            // receives it. The block goes out silent and the engine starts afresh, as after a
            // prepare.
            if (! isFinite (block))
            {
                engine.reset();
                std::fill (block.frames, block.frames + n, StereoFrame {});
            }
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
        case hostPlayHeadSyncIndex:
            if (params.getValueAsBool (hostPlayHeadSyncIndex))
            {
                engine.setFreeRunning (false);

                // The side range and cut are applied again at the next dispatch.
                params.markChanged (grooveWidthPresetIndex);
            }
            else
            {
                engine.setFreeRunning (true);
            }

            break;

        case hostPlayheadDiscPosIndex:
            applyManualPosition();
            break;

        case discDiameterTypeIndex:
            // The manual position's radius depends on the diameter.
            params.markChanged (hostPlayheadDiscPosIndex);
            applySideRange (index);
            break;

        case discSpeedRPMIndex:
        case grooveWidthPresetIndex:
        case pitchModePresetIndex:
            applySideRange (index);
            break;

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

        case pickupDeltaIndex:
            engine.getLathe().getPickup().setDeltaOutput (params.getValueAsBool (pickupDeltaIndex));
            break;

        case pickupWearActiveIndex:
        case pickupWearAmountIndex:
            applyWear();
            break;

        case pickupDustActiveIndex:
        case pickupDustLevelIndex:
        case pickupCrackleAmountIndex:
        case pickupClicksAmountIndex:
            applyDustCrackleAndClicks();
            break;

        case pickupNoiseActiveIndex:
        case pickupNoiseLevelIndex:
            applyNoise();
            break;

        case pickupRIAADecodeIndex:
            applyDecodeMode();
            break;

        case pickupTrackingAngleAutoIndex:
        case pickupTrackingAngleValueIndex:
            applyTrackingAngle();
            break;

        case pickupDefectActiveIndex:
        {
            const auto active = params.getValueAsBool (pickupDefectActiveIndex);

            if (active != defectsActive)
            {
                defectsActive = active;

                // The groups that depend on it are applied again.
                for (const auto dependent : { pickupDustActiveIndex, pickupNoiseActiveIndex, pickupWearActiveIndex, pickupTrackingAngleAutoIndex, pickupRIAADecodeIndex })
                    params.markChanged (dependent);
            }

            break;
        }

        case imperialDistancesIndex:
            applyImperialDistances();
            applySideRange (index);
            break;

        case circuitBreakerIndex:
        {
            const auto mode = params.getValueAsInt (circuitBreakerIndex);
            engine.getLathe().setBreakerMode (mode >= 2   ? CutterDrive::BreakerMode::action
                                              : mode >= 1 ? CutterDrive::BreakerMode::indication
                                                          : CutterDrive::BreakerMode::off);
            break;
        }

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
            // "LatheMeterPitchType" and "LacquerUnevenness" are the editor's; "MasterBypass"
            // reaches processing as the bypass flag.
            break;
    }
}

bool QvnCorvantaVmAudioProcessor::readLiveSpan (double& startSeconds, double& endSeconds)
{
    auto& params = getParamController();
    auto& lock = params.getLock();

    // Preset loads and the history hold the controller lock for long: the audio thread only tries it.
    if (isRealTimeContext())
    {
        if (! lock.tryEnter())
            return false;
    }
    else
    {
        lock.enter();
    }

    const auto& manager = params.getManager();
    startSeconds = TimeText::parse (manager.getProperty (SideEntry::keys().begin));
    endSeconds = TimeText::parse (manager.getProperty (SideEntry::keys().end));
    lock.exit();
    return true;
}

void QvnCorvantaVmAudioProcessor::applySideRange (int index)
{
    auto& params = getParamController();
    double startSeconds = 0.0, endSeconds = 0.0;

    // Left pending, the change comes round again at the next poll or dispatch.
    if (! readLiveSpan (startSeconds, endSeconds))
    {
        params.markChanged (index);
        return;
    }

    const auto span = spanInSamples (startSeconds, endSeconds);

    if (isRealTimeContext())
    {
        // A new span resizes the side's statistics and level records, which allocates: it waits
        // for a dispatch off the audio thread (the side's owner makes one when it moves it).
        const auto factor = (juce::int64) engine.getOversamplingFactor();
        const auto& lathe = engine.getLathe();
        const auto range = lathe.getSide (lathe.getActiveSideIndex()).getRange();

        if (range.first != span.start * factor || range.second != span.end * factor)
        {
            params.markChanged (index);
            return;
        }
    }

    engine.setActiveSideRange (span.start, span.end, currentDiscSpeedRpm (params), placementLookAheadRatio, getCurrentSampleRate());

    for (const auto applied : { discSpeedRPMIndex, grooveWidthPresetIndex, pitchModePresetIndex, imperialDistancesIndex })
        params.testAndClearChangeBits (applied, Parameter::changeDispatch);

    curveDirty = true;
    applyCutParameters();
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
    excursion.referenceGain = juce::Decibels::decibelsToGain (cutReferenceGainDb);
    excursion.referencePeakVelocity = referencePeakVelocity;
    engine.setGainAndWidth (gain, widthPercent / 100.0, excursion);

    const auto cut = DiscDimensions::cutParameters (params.getValueAsInt (discDiameterTypeIndex), currentDiscSpeedRpm (params), getCutSettings(), gain, widthPercent / 100.0);
    engine.setSideCutParameters (cut, -1);
}

void QvnCorvantaVmAudioProcessor::applyManualPosition()
{
    const auto& params = getParamController();
    const auto size = params.getValueAsInt (discDiameterTypeIndex);
    const auto outer = DiscDimensions::outerDiameterMetres (size) * 0.5;
    const auto inner = DiscDimensions::innerDiameterMetres (size) * 0.5;
    const auto percent = params.getDspValue (hostPlayheadDiscPosIndex);
    engine.getLathe().setManualPosition (outer - percent / 100.0 * (outer - inner));
}

void QvnCorvantaVmAudioProcessor::applyWear()
{
    auto& params = getParamController();
    params.testAndClearChangeBits (pickupWearAmountIndex, Parameter::changeDispatch);
    params.testAndClearChangeBits (pickupWearActiveIndex, Parameter::changeDispatch);
    auto& pickup = engine.getLathe().getPickup();

    // Without defects the wear switch stays on with nothing to wear.
    if (defectsActive)
        pickup.setWear (params.getValueAsBool (pickupWearActiveIndex), params.getDspValue (pickupWearAmountIndex) / 100.0);
    else
        pickup.setWear (true, 0.0);
}

void QvnCorvantaVmAudioProcessor::applyDustCrackleAndClicks()
{
    auto& params = getParamController();

    for (const auto applied : { pickupDustActiveIndex, pickupDustLevelIndex, pickupClicksAmountIndex, pickupCrackleAmountIndex })
        params.testAndClearChangeBits (applied, Parameter::changeDispatch);

    auto& pickup = engine.getLathe().getPickup();
    pickup.setDust (params.getValueAsBool (pickupDustActiveIndex) && defectsActive, params.getDspValue (pickupDustLevelIndex));
    pickup.setCrackleAmount (params.getDspValue (pickupCrackleAmountIndex) / 100.0);
    pickup.setClicksAmount (params.getDspValue (pickupClicksAmountIndex) / 100.0);
}

void QvnCorvantaVmAudioProcessor::applyNoise()
{
    auto& params = getParamController();
    params.testAndClearChangeBits (pickupNoiseActiveIndex, Parameter::changeDispatch);
    params.testAndClearChangeBits (pickupNoiseLevelIndex, Parameter::changeDispatch);
    engine.getLathe().getPickup().setNoise (params.getValueAsBool (pickupNoiseActiveIndex) && defectsActive, params.getDspValue (pickupNoiseLevelIndex));
}

void QvnCorvantaVmAudioProcessor::applyDecodeMode()
{
    const auto mode = defectsActive ? juce::jlimit (0, 2, getParamController().getValueAsInt (pickupRIAADecodeIndex)) : 0;
    engine.getLathe().setDecodeMode (static_cast<CuttingLathe::DecodeMode> (mode));
}

void QvnCorvantaVmAudioProcessor::applyTrackingAngle()
{
    auto& params = getParamController();
    params.testAndClearChangeBits (pickupTrackingAngleAutoIndex, Parameter::changeDispatch);
    params.testAndClearChangeBits (pickupTrackingAngleValueIndex, Parameter::changeDispatch);

    // Without defects the arm tracks by its geometry, whatever is set by hand.
    const auto automatic = params.getValueAsBool (pickupTrackingAngleAutoIndex) || ! defectsActive;
    engine.getLathe().getPickup().setTrackingAngle (automatic, params.getDspValue (pickupTrackingAngleValueIndex));
}

void QvnCorvantaVmAudioProcessor::applyImperialDistances()
{
    auto& params = getParamController();
    const auto imperial = params.getValueAsBool (imperialDistancesIndex);

    for (int i = 0; i < params.getNumParameters(); ++i)
    {
        if (auto* distance = dynamic_cast<BaseDistanceParameter*> (&params.getParameter (i)); distance != nullptr && distance->isImperial() != imperial)
        {
            distance->setImperial (imperial);
            params.markChanged (i);
        }
    }
}

void QvnCorvantaVmAudioProcessor::onPreprocessorChanged()
{
    // Only a value the user changed in the editor makes the blocks already analysed stale.
    if (getParamController().getStateFlags() == ControllerStatus::stateSetWithHistory)
        engine.clearConfirmedMarks();

    curveDirty = true;
}

//==============================================================================
void QvnCorvantaVmAudioProcessor::prepareAnswers()
{
    for (const auto id : { GuiDataId::stereoWidthLevels, GuiDataId::cutPeakLevels, GuiDataId::cutVuLevels, GuiDataId::outputPeakLevels, GuiDataId::grooveVelocityRange, GuiDataId::pendingPair, GuiDataId::headCurrents })
        answerRings[(size_t) id].prepare (2);

    answerRings[(size_t) GuiDataId::hostPosition].prepare (3);
    answerRings[(size_t) GuiDataId::geometryCurves].prepare (ResponseCurve::numValues);

    for (size_t count = 0; count < sideRangeRings.size(); ++count)
        sideRangeRings[count].prepare (2 * (int) count);
}

juce::var QvnCorvantaVmAudioProcessor::getData (int id)
{
    if (! hasPeerChannel())
        return makeAnswer (id);

    // A peer gets copies: the prepared answers belong to the channel of this process.
    const juce::ScopedLock lock (getCallbackLock());
    return makeAnswer (id).clone();
}

juce::var QvnCorvantaVmAudioProcessor::answerPair (GuiDataId id, double first, double second) noexcept
{
    auto& ring = answerRings[(size_t) id];
    auto& values = ring.next();
    values.getReference (0) = first;
    values.getReference (1) = second;
    return ring.current();
}

juce::var QvnCorvantaVmAudioProcessor::makeAnswer (int id)
{
    if (! juce::isPositiveAndBelow (id, DataInterface::numSlots))
        return {};

    auto& lathe = engine.getLathe();
    const auto finiteOr = [] (double x, double fallback)
    { return std::isfinite (x) ? x : fallback; };
    const auto pair = [this] (GuiDataId slot, StereoFrame f)
    { return answerPair (slot, f.left, f.right); };

    switch (static_cast<GuiDataId> (id))
    {
        case GuiDataId::hostBypassed:
            return isBypassed();

        case GuiDataId::hostPosition:
        {
            const auto snapshot = getPlayheadSnapshot();
            auto& ring = answerRings[(size_t) id];
            auto& values = ring.next();
            values.getReference (0) = finiteOr (snapshot.time, 0.0);
            values.getReference (1) = snapshot.playing;
            values.getReference (2) = (int) snapshot.valid;
            return ring.current();
        }

        case GuiDataId::coarseModel:
            return getCoarseModelAnswer();

        case GuiDataId::grooveCapture:
            return getGrooveCaptureAnswer();

        case GuiDataId::previewBufferFill:
            return getParamController().getValueAsBool (latheActiveIndex) ? finiteOr (lathe.getLookAheadFill(), 1.0) : 1.0;

        case GuiDataId::captureSeconds:
        {
            const auto& groove = lathe.getGrooveBuffer();
            return finiteOr ((double) groove.getValidCount() / groove.getSampleRate(), 0.0);
        }

        case GuiDataId::sideRanges:
            return getSideRangesAnswer();

        case GuiDataId::stereoWidthLevels:
            return pair (GuiDataId::stereoWidthLevels, lathe.getWidth());

        case GuiDataId::phaseCorrelation:
            return finiteOr (InputMeters::correlationOf (lathe.getCorrelation()), 0.0);

        case GuiDataId::cutPeakLevels:
            return pair (GuiDataId::cutPeakLevels, lathe.getPeakLevels());

        case GuiDataId::cutVuLevels:
            return pair (GuiDataId::cutVuLevels, lathe.getVuLevels());

        case GuiDataId::outputPeakLevels:
        {
            const auto peaks = engine.getPeakHold();
            return answerPair (GuiDataId::outputPeakLevels, peaks.first, peaks.second);
        }

        case GuiDataId::grooveVelocityRange:
        {
            const auto rms = lathe.getHeldRmsVelocity();
            return answerPair (GuiDataId::grooveVelocityRange, rms.left * juce::MathConstants<double>::sqrt2, rms.right * juce::MathConstants<double>::sqrt2);
        }

        case GuiDataId::pendingPair:
            return pair (GuiDataId::pendingPair, lathe.takePeakVelocity());

        case GuiDataId::headCurrents:
            return pair (GuiDataId::headCurrents, lathe.getDriveCurrents());

        case GuiDataId::grooveWidth:
            return lathe.getWidthEnvelope();

        case GuiDataId::groovePitch:
            return lathe.getCurrentPitch();

        case GuiDataId::distortion:
            return lathe.getDistortion();

        case GuiDataId::noiseRatio:
            return std::sqrt (std::max (0.0, lathe.getPickup().getNoiseRatio()));

        case GuiDataId::headTemperature:
            return lathe.getTemperature();

        case GuiDataId::breakerTripped:
            return lathe.isBreakerTripped();

        case GuiDataId::discPosition:
        {
            const auto& cut = lathe.getSide (lathe.getActiveSideIndex()).getCutParameters();
            const auto percent = getParamController().getDspValue (hostPlayheadDiscPosIndex);
            return cut.outerRadius - (cut.outerRadius - cut.innerRadius) * percent / 100.0;
        }

        case GuiDataId::discRotation:
            return finiteOr (lathe.getRotation() * 360.0, 0.0);

        case GuiDataId::consumptionRatio:
            return lathe.isFreeRunning() ? finiteOr (lathe.getConsumption(), 0.0) : 0.0;

        case GuiDataId::manualPlayheadTime:
            return lathe.isFreeRunning() ? finiteOr (lathe.getCapacityTime(), 0.0) : 0.0;

        case GuiDataId::cutProgress:
        {
            const auto samples = lathe.isFreeRunning() ? finiteOr (lathe.getCutProgress(), 0.0) : 0.0;
            const auto limit = (double) std::numeric_limits<juce::int64>::max() / 2.0;
            return (juce::int64) juce::jlimit (-limit, limit, samples) / (juce::int64) engine.getOversamplingFactor();
        }

        case GuiDataId::geometryCurves:
            return getCurvesAnswer();

        default:
            break;
    }

    return {};
}

juce::var QvnCorvantaVmAudioProcessor::getCoarseModelAnswer()
{
    // Objects do not cross to a peer.
    if (hasPeerChannel())
        return {};

    auto& lathe = engine.getLathe();
    auto model = lathe.getSide (lathe.getActiveSideIndex()).acquireModel();

    if (model.get() == lastHandedModel)
        return {};

    if (model == nullptr)
    {
        lastHandedModel = nullptr;
        return {};
    }

    const auto* address = model.get();
    auto* handle = modelHandles.take (model);

    // Every handle is still with the editor: the model goes out at the next request.
    if (handle == nullptr)
        return {};

    lastHandedModel = address;
    return juce::var (handle);
}

juce::String QvnCorvantaVmAudioProcessor::getProjectName()
{
    const juce::ScopedLock lock (getCallbackLock());
    return projectName;
}

juce::var QvnCorvantaVmAudioProcessor::getGrooveCaptureAnswer()
{
    // Seconds of groove are copied here: never inside a block.
    if (insideProcessing)
        return {};

    const auto handle = fetchGrooveCapture();
    return handle != nullptr ? juce::var (handle.get()) : juce::var();
}

QvnCorvantaVmAudioProcessor::GrooveCaptureHandle::Ptr QvnCorvantaVmAudioProcessor::fetchGrooveCapture (const std::function<void (uint64_t)>& onChunkCopied)
{
    // The capture lives in this process only: a peer's editor has none.
    if (hasPeerChannel())
        return {};

    auto buffer = engine.getLathe().getGrooveBuffer().read (onChunkCopied);

    if (buffer == nullptr)
        return {};

    buffer->seed = seed.load();
    buffer->reserved = 0;

    GrooveCaptureHandle::Ptr handle (new GrooveCaptureHandle());
    handle->object = std::move (buffer);
    return handle;
}

juce::var QvnCorvantaVmAudioProcessor::getSideRangesAnswer()
{
    const auto& lathe = engine.getLathe();
    const auto count = sidesOff ? 0 : juce::jmin (lathe.getNumSides(), maxSides);
    const auto latheRate = (double) engine.getOversamplingFactor() * engine.getSampleRate();
    auto& ring = sideRangeRings[(size_t) count];
    auto& values = ring.next();

    for (int i = 0; i < count; ++i)
    {
        const auto range = lathe.getSide (i).getRange();
        values.getReference (2 * i) = (double) range.first / latheRate;
        values.getReference (2 * i + 1) = (double) range.second / latheRate;
    }

    return ring.current();
}

juce::var QvnCorvantaVmAudioProcessor::getCurvesAnswer()
{
    if (! curveDirty.exchange (false))
        return {};

    {
        // The filter designs change only in a dispatch, which never runs under this lock.
        const juce::ScopedLock lock (getCallbackLock());
        computeResponseCurve (curveValues.data());
    }

    auto& ring = answerRings[(size_t) GuiDataId::geometryCurves];
    auto& values = ring.next();

    for (int i = 0; i < ResponseCurve::numValues; ++i)
        values.getReference (i) = curveValues[(size_t) i];

    return ring.current();
}

void QvnCorvantaVmAudioProcessor::computeResponseCurve (double* values)
{
    const auto settings = getCutSettings();
    ResponseCurve::Settings curveSettings;
    curveSettings.restWidthMetres = cutGrooveWidthMetres (settings);
    curveSettings.latheGain = lastLatheGain;
    curveSettings.widthFactor = lastLatheWidth / 100.0;
    curveSettings.variablePitch = ! isFixedPitch (settings);
    responseCurve.compute (engine, curveSettings, values);
}

//==============================================================================
void QvnCorvantaVmAudioProcessor::setData (int id, const juce::var& value)
{
    if (! juce::isPositiveAndBelow (id, numControlIds))
        return;

    // Side, marker, statistics and seed changes reconfigure the engine: they hold its lock,
    // inside the callback lock the channel holds.
    const juce::ScopedLock callback (getCallbackLock());
    auto& lathe = engine.getLathe();

    switch (static_cast<GuiControlId> (id))
    {
        case GuiControlId::setSideRange:
            setSideRange (value);
            return;

        case GuiControlId::markersChanged:
        {
            {
                const juce::ScopedLock lock (getEngineLock());
                lathe.getSide (lathe.getActiveSideIndex()).setMarkers (loadMarkers (getParamController()), false);
            }

            flushAndUpdateHostDisplay();
            return;
        }

        case GuiControlId::setProjectName:
            projectName = value.toString().substring (0, maxProjectNameLength);
            return;

        case GuiControlId::selectSide:
            selectSide ((int) value);
            return;

        case GuiControlId::deleteSide:
            deleteSide ((int) value);
            return;

        case GuiControlId::addSide:
            addSide ((double) value);
            return;

        case GuiControlId::storeSide:
        {
            const juce::ScopedLock lock (getEngineLock());
            storeSelectedSide();
            return;
        }

        case GuiControlId::clearStatistics:
        {
            const juce::ScopedLock lock (getEngineLock());
            const auto active = lathe.getActiveSideIndex();
            lathe.getSide (active).clearStatistics();

            // A new cut: analysis a restore still holds for the side is older.
            heldAnalysis.noteSideCleared (active);

            engine.getLevelRecorder (active).reset();
            return;
        }

        case GuiControlId::clearConfirmedMarks:
        {
            const juce::ScopedLock lock (getEngineLock());
            engine.clearConfirmedMarks();
            return;
        }

        case GuiControlId::newSeed:
        {
            const juce::ScopedLock lock (getEngineLock());
            newRandomSeed();
            getParamController().markChanged (pickupTypeIndex);
            return;
        }

        case GuiControlId::restartCut:
            lathe.startNewCut();
            return;

        case GuiControlId::clearCapture:
            lathe.getGrooveBuffer().clear();
            return;

        case GuiControlId::setCaptureEnabled:
            lathe.setCaptureEnabled ((bool) value);
            return;

        case GuiControlId::resetBreaker:
            lathe.resetBreaker();
            return;

        case GuiControlId::resendCoarseModel:
            lastHandedModel = nullptr;
            return;

        case GuiControlId::requestGeometryCurves:
            curveDirty = true;
            return;

        default:
            return;
    }
}

void QvnCorvantaVmAudioProcessor::setSideRange (const juce::var& range)
{
    const auto* bounds = range.getArray();

    if (bounds == nullptr || bounds->size() < 2)
        return;

    const auto begin = (double) bounds->getReference (0);
    const auto end = (double) bounds->getReference (1);

    // An empty span (begin equal to end) is a side too.
    if (! std::isfinite (begin) || ! std::isfinite (end) || begin > end)
        return;

    {
        const juce::ScopedLock lock (getEngineLock());
        const auto span = spanInSamples (begin, end);
        engine.setActiveSideRange (span.start, span.end, currentDiscSpeedRpm (getParamController()), placementLookAheadRatio, getCurrentSampleRate());

        getParamController().applyChangesWithHistory ({ { SideEntry::keys().begin, TimeText::format (begin) },
                                                        { SideEntry::keys().end, TimeText::format (end) } },
                                                      true);
    }

    flushAndUpdateHostDisplay();
}

void QvnCorvantaVmAudioProcessor::deleteSide (int index)
{
    {
        const juce::ScopedLock lock (getEngineLock());

        if (sidesOff || ! juce::isPositiveAndBelow (index, (int) sides.size()))
            return;

        auto& state = getStateElement();

        if (sides.size() < 2)
        {
            // The live values stay, and so does the engine's single side.
            sides.clear();
            sidesOff = true;
            selectedSide = 0;
            lastHandedModel = nullptr;
            publishSides();
            state.setAttribute (stateSideCountId, 0);
        }
        else
        {
            // Another side than the selected one goes: the live edits are kept first.
            if (index != selectedSide)
                storeSelectedSide();

            selectedSide = index;
            removeSideEntry (index);
            state.setAttribute (stateSideCountId, (int) sides.size());
            loadSelectedSide();
            curveDirty = true;
        }

        state.setAttribute (stateSideSelectedId, selectedSide.load());
    }

    notifyHostOfChangedParameters();
}

void QvnCorvantaVmAudioProcessor::addSide (double startSeconds)
{
    {
        const juce::ScopedLock lock (getEngineLock());

        if (! std::isfinite (startSeconds))
            return;

        if (sidesOff)
        {
            // The engine's single side already plays the live state.
            sides.push_back (SideEntry::withDefaults (getParamController()));
            sidesOff = false;
            selectedSide = 0;
            storeSelectedSide();
            publishSides();
        }
        else
        {
            if ((int) sides.size() >= maxSides)
                return;

            storeSelectedSide();
            copySide (selectedSide, (int) sides.size(), startSeconds);
        }

        getStateElement().setAttribute (stateSideCountId, (int) sides.size());
    }

    flushAndUpdateHostDisplay();
}

//==============================================================================
std::vector<DiscReport::SideReport> QvnCorvantaVmAudioProcessor::buildDiscReport()
{
    std::vector<DiscReport::SideReport> reports;
    const auto count = juce::jmax (1, getSideCount());

    for (int i = 0; i < count; ++i)
        reports.push_back (buildSideReport (i));

    return reports;
}

DiscReport::SideReport QvnCorvantaVmAudioProcessor::buildSideReport (int index)
{
    DiscReport::SideData data;
    SideBlockStatistics statistics;
    SideLayout layout;

    int sideIndex = 0;

    {
        const juce::ScopedLock callback (getCallbackLock());
        const auto on = ! sidesOff && juce::isPositiveAndBelow (index, (int) sides.size());
        const auto* entry = on ? &sides[(size_t) index] : nullptr;
        sideIndex = on ? index : 0;

        data.index = index;
        data.sidesOn = on;
        data.speedText = getSideSpeedText (entry);
        data.diameterText = getSideDiameterText (entry);
        data.startSeconds = getSideStartTime (entry);
        data.endSeconds = getSideEndTime (entry);
        data.markers = getSideMarkers (entry);
        data.cut = getSideCutSettings (entry);
    }

    {
        // The statistics are copied under the engine lock, which keeps the side list as it is,
        // while the audio thread cuts on; the model is built and the texts written outside it.
        const juce::ScopedLock lock (getEngineLock());

        if (sideIndex < engine.getNumSides())
        {
            const auto& side = engine.getLathe().getSide (sideIndex);
            side.copyStatisticsInto (statistics);
            layout = side.getLayout();
        }
    }

    CoarsePlacementModel model;
    model.build (layout, statistics);
    return DiscReport::buildSideReport (data, model);
}
