#include "framework/QuendrelLabsAudioProcessor.h"

#include "framework/LastInstanceRelease.h"
#include "framework/host/QuendrelLabsAudioPlayHead.h"
#include "framework/host/QuendrelLabsAudioProcessorParameter.h"
#include "framework/parameters/DiscreteParameter.h"
#include "framework/presets/PresetElement.h"
#include "framework/presets/StateCode.h"
#include "framework/settings/SettingsStore.h"
#include "framework/state/StateChunk.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <utility>

#if JUCE_INTEL
#include <xmmintrin.h>
#endif

namespace
{
constexpr int framesPerDispatch = 32;
constexpr juce::int32 sampleCounterLimit = 1000000000;
constexpr int maxDispatchPasses = 3;
constexpr int maxNameNumber = 999;
constexpr juce::pointer_sized_int vendorAnswer = 0xBEEF;
constexpr juce::int32 vendorHasSteps = 8;
constexpr juce::int32 vendorNormalisedForText = 27;
constexpr size_t vendorTextBytes = 256;

// How long a save waits for the message thread to show the host its steps; it waits only
// when the host wrote between steps since the last save.
constexpr int hostStepReportTimeoutMs = 2000;

std::set<QuendrelLabsAudioProcessor*> instances;

// Set once a thread has processed a block: from then on it counts as an audio thread.
thread_local bool threadProcessesAudio = false;

// Above 0 while the thread runs a block in real time, or a host's change on an audio thread.
thread_local int realTimeScopes = 0;

struct RealTimeScope
{
    explicit RealTimeScope (bool inRealTime) noexcept
        : counted (inRealTime)
    {
        if (counted)
            ++realTimeScopes;
    }

    ~RealTimeScope()
    {
        if (counted)
            --realTimeScopes;
    }

    const bool counted;
};
std::atomic<bool> steppedParameterFlag { false };
std::atomic<bool> legacyPluginIdFlag { false };

/** Flush-to-zero (denormals-are-zero untouched) for the calling thread while in scope, so
    that a host thread gets its own mode back. */
struct ScopedFlushToZero
{
#if JUCE_INTEL
    static constexpr unsigned int flushToZeroBit = 0x8000;

    ScopedFlushToZero() noexcept
        : saved (_mm_getcsr())
    {
        _mm_setcsr (saved | flushToZeroBit);
    }
    ~ScopedFlushToZero() { _mm_setcsr (saved); }

    const unsigned int saved;
#else
    juce::ScopedNoDenormals noDenormals;
#endif
};
} // namespace

//==============================================================================
QuendrelLabsAudioProcessor::QuendrelLabsAudioProcessor (const ProductInfo& productInfo,
                                                        std::unique_ptr<ParamManager> manager,
                                                        const std::vector<DataInterface::Descriptor>& dataDescriptors,
                                                        const BusesProperties& buses,
                                                        const std::vector<int>& hostOrder)
    : juce::AudioProcessor (buses)
    , DataInterface (&getCallbackLock(), dataDescriptors)
    , product (productInfo)
    , paramController (std::move (manager), product.settingsFileName)
    , globalSettings (GlobalParamList::numSettings)
    , hostStepReports ([this]
                       {
                           sendHostSteps();
                           notifyHostOfChangedParameters(); })
{
    if (! hostOrder.empty())
        paramController.setHostOrder (hostOrder);

    const auto count = paramController.getNumParameters();

    for (int position = 0; position < count; ++position)
    {
        const auto index = paramController.getIndexForHostPosition (position);
        auto adaptor = std::make_unique<QuendrelLabsAudioProcessorParameter> (*this, index);
        auto* raw = adaptor.get();
        addParameter (adaptor.release());
        hostAdaptors.push_back (raw);

        if ((paramController.getParameter (index).getKindFlags() & Parameter::kindHostBypass) != 0)
            hostBypassAdaptor = raw;
    }

    for (int index = 0; index < count; ++index)
        if ((paramController.getParameter (index).getKindFlags() & Parameter::kindMeta) != 0)
            metaParameters.push_back (index);

    globalSettings.createSettings();
    globalSettings.buildDefaultSnapPoints();
    globalSettings.setFile (GlobalParamList::defaultFileName);

    readStartupSettings();

    // Naming and registering under one hold of the lock, so that two instances made at the
    // same moment cannot both take the same number.
    const juce::ScopedLock sl (getInstanceRegistryLock());
    setInstanceName ({}, true);
    instances.insert (this);
}

QuendrelLabsAudioProcessor::~QuendrelLabsAudioProcessor()
{
    deferredProgram.stopTimer();
    deferredProgram.cancelPendingUpdate();
    unappliedHostWrites.cancelPendingUpdate();

    {
        const juce::ScopedLock sl (getInstanceRegistryLock());
        instances.erase (this);

        if (instances.empty())
        {
            LastInstanceRelease::runAll();
            SettingsStore::release();
        }
    }

    reaper.store (nullptr);
    reaperOwner.reset();

    juce::AudioProcessor::setPlayHead (nullptr);
    playHeadWrapper.reset();
}

void QuendrelLabsAudioProcessor::readStartupSettings()
{
    juce::String value;

    if (paramController.getSetting ("rendering", "always_highest_quality", value) && value.isNotEmpty())
        alwaysHighestQuality = value == "yes";
    else
        paramController.setSetting ("rendering", "always_highest_quality", "no");

    const auto readFlag = [this] (const char* key, std::atomic<bool>& flag)
    {
        juce::String text;

        if (paramController.getSetting ("on_load", key, text))
            flag = text.getIntValue() != 0;
        else
            paramController.setSetting ("on_load", key, "0");
    };

    readFlag ("AAX_stepped_force_old_behavior", steppedParameterFlag);
    readFlag ("AAX_useLegacyPluginID", legacyPluginIdFlag);
}

bool QuendrelLabsAudioProcessor::isSteppedParameterFlagSet() noexcept
{
    return steppedParameterFlag;
}

bool QuendrelLabsAudioProcessor::isLegacyPluginIdFlagSet() noexcept
{
    return legacyPluginIdFlag;
}

void QuendrelLabsAudioProcessor::setAlwaysHighestQuality (bool shouldBeOn)
{
    alwaysHighestQuality = shouldBeOn;
    paramController.setSetting ("rendering", "always_highest_quality", shouldBeOn ? "yes" : "no");
}

//==============================================================================
void QuendrelLabsAudioProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    updateNameFromHostTrack();

    prepared = false;
    sampleRate = newSampleRate;
    paramController.setSmootherSampleRate (newSampleRate);

    juce::String value;
    alwaysHighestQuality = paramController.getSetting ("rendering", "always_highest_quality", value) && value == "yes";

    const auto channels = juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels());
    doubleBuffer.setSize (channels, juce::jmax (1, maximumBlockSize), false, true, true);

    sampleCounter = 0;
    hostDispatchesLeft = juce::jmax (1, maximumBlockSize / framesPerDispatch);
    prepared = true;
    restarted = true;
}

void QuendrelLabsAudioProcessor::renewHostDispatches() noexcept
{
    programReportsOut.store (false, std::memory_order_relaxed);

    // A host that hands its writes on with the blocks has handed back what it held.
    reportEchoes.closeWindow();

    // Read first, as the echo window is: a block writes nothing shared when nothing waits.
    if (restoreReportCaller.load (std::memory_order_relaxed) != std::thread::id())
        restoreReportCaller.store (std::thread::id(), std::memory_order_relaxed);

    hostDispatchesLeft = juce::jmax (1, getBlockSize() / framesPerDispatch);
}

void QuendrelLabsAudioProcessor::releaseResources()
{
    prepared = false;
    paramController.resetSmoothers();
    requestedLatency = getLatencySamples();
    latencyPending = false;
}

void QuendrelLabsAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    threadProcessesAudio = true;
    const RealTimeScope scope (! isNonRealtime());
    processDoubleBlock (buffer, midi, false);
    renewHostDispatches();
}

void QuendrelLabsAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    threadProcessesAudio = true;
    const RealTimeScope scope (! isNonRealtime());
    processFloatAsDouble (buffer, midi, false);
    renewHostDispatches();
}

void QuendrelLabsAudioProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    threadProcessesAudio = true;
    const RealTimeScope scope (! isNonRealtime());
    processDoubleBlock (buffer, midi, true);
    renewHostDispatches();
}

void QuendrelLabsAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    threadProcessesAudio = true;
    const RealTimeScope scope (! isNonRealtime());
    processFloatAsDouble (buffer, midi, true);
    renewHostDispatches();
}

void QuendrelLabsAudioProcessor::processFloatAsDouble (juce::AudioBuffer<float>& buffer,
                                                       juce::MidiBuffer& midi,
                                                       bool bypassed) noexcept
{
    // Held over the conversion back to float too: a double result below the smallest normal
    // float would otherwise reach the host as a subnormal float.
    const juce::ScopedNoDenormals noDenormals;
    const auto channels = juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels());
    const auto frames = buffer.getNumSamples();

    // Sized in prepare; only a host that breaks its promised block size makes this grow.
    doubleBuffer.setSize (channels, frames, false, false, true);

    for (int channel = 0; channel < channels; ++channel)
    {
        auto* target = doubleBuffer.getWritePointer (channel);

        if (channel < buffer.getNumChannels())
        {
            const auto* source = buffer.getReadPointer (channel);

            for (int i = 0; i < frames; ++i)
                target[i] = source[i];
        }
        else
        {
            juce::FloatVectorOperations::clear (target, frames);
        }
    }

    processDoubleBlock (doubleBuffer, midi, bypassed);

    const auto outputs = juce::jmin (buffer.getNumChannels(), channels);

    for (int channel = 0; channel < outputs; ++channel)
    {
        const auto* source = doubleBuffer.getReadPointer (channel);
        auto* target = buffer.getWritePointer (channel);

        for (int i = 0; i < frames; ++i)
            target[i] = (float) source[i];
    }
}

void QuendrelLabsAudioProcessor::processDoubleBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&, bool) noexcept
{
}

juce::AudioProcessorParameter* QuendrelLabsAudioProcessor::getBypassParameter() const
{
    return hostBypassAdaptor;
}

//==============================================================================
int QuendrelLabsAudioProcessor::getNumPrograms()
{
    return getPresetBank().getNumPrograms();
}

int QuendrelLabsAudioProcessor::getCurrentProgram()
{
    resendRestoredValuesOnReturn();
    return getPresetBank().getCurrentProgram();
}

void QuendrelLabsAudioProcessor::resendRestoredValuesOnReturn()
{
    auto caller = std::this_thread::get_id();

    if (restoreReportCaller.load() != caller || threadProcessesAudio || hostStateCalls.load() > 0)
        return;

    // Back here, the thread is out of the wrapper's share of its state call: what the message
    // thread sends now reaches the host.
    if (restoreReportCaller.compare_exchange_strong (caller, std::thread::id()))
    {
        restoreReportDue = true;
        deferredProgram.triggerAsyncUpdate();
    }
}

void QuendrelLabsAudioProcessor::setCurrentProgram (int index)
{
    // JUCE's VST3 program parameter calls this on the audio thread, where selecting a preset
    // (controller lock, settings file) must not run. Host threads that do not process audio
    // select at once: a VST2 host reads the program and the state right after setting it.
    if (threadProcessesAudio && juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && ! juce::MessageManager::existsAndIsCurrentThread())
    {
        deferredProgram.index.store (index);
        return;
    }

    {
        // One at a time with saves and restores: whichever the host called last decides.
        const juce::ScopedLock sl (saveLock);

        // A selection made here is newer than one still on its way.
        deferredProgram.index.store (DeferredProgramChange::none);
        selectProgram (index);
    }

    reportProgram();
}

QuendrelLabsAudioProcessor::DeferredProgramChange::DeferredProgramChange (QuendrelLabsAudioProcessor& p)
    : processor (p)
{
    startTimer (pollIntervalMs);
}

void QuendrelLabsAudioProcessor::DeferredProgramChange::handleAsyncUpdate() { processor.reportRestoredValues(); }

void QuendrelLabsAudioProcessor::DeferredProgramChange::timerCallback()
{
    processor.reportEchoes.forgetStale (juce::Time::getMillisecondCounter());

    // Writes left unapplied on a thread that processes audio, which posts nothing.
    processor.sendUnappliedHostWrites();

    if (index.load() == none)
        return;

    // A save on another thread holds the lock: the change waits for the next poll rather than
    // land between the product's share of that save and the base's.
    const juce::ScopedTryLock stl (processor.saveLock);

    if (stl.isLocked() && processor.selectPendingProgram())
        processor.reportProgram();
}

bool QuendrelLabsAudioProcessor::selectPendingProgram()
{
    const auto program = deferredProgram.index.exchange (DeferredProgramChange::none);

    if (program == DeferredProgramChange::none)
        return false;

    selectProgram (program);
    return true;
}

void QuendrelLabsAudioProcessor::selectProgram (int index)
{
    getPresetBank().setCurrentProgram (index);

    auto& lock = getCallbackLock();

    if (lock.tryEnter())
    {
        dispatchParameterChanges();
        lock.exit();
    }
}

void QuendrelLabsAudioProcessor::reportProgram()
{
    // Noted before they go, with the steps that go along: a host may hand them back after a
    // restore it makes next.
    for (int index = 0; index < paramController.getNumParameters(); ++index)
        if (paramController.getParameter (index).hasChangeFlags (Parameter::changeHost | Parameter::changeHostStep))
            reportEchoes.noteReported (index, paramController.toHostNormalised (index, paramController.getParameter (index).getNormalisedStepValue()), juce::Time::getMillisecondCounter());

    // A host that keeps its own copy of the values learns the program's before the call returns:
    // a host writes what the plug-in reports as its own edits, so reports arriving later would
    // overwrite the values it sets next. JUCE's VST3 wrapper passes a change on from its message
    // thread only: elsewhere it holds it back for the next block, which never comes while the
    // host does not play. A VST2 host is told on any thread.
    if (wrapperType == wrapperType_VST3)
    {
        hostStepReports.sendBeforeReturning (hostStepReportTimeoutMs);
        programReportsOut = true;
    }
    else
    {
        notifyHostOfChangedParameters();
    }
}

void QuendrelLabsAudioProcessor::reportRestoredValues()
{
    // Posted before a host's state call began, it would be dropped inside it: the call's end
    // posts it again. Not posted from here, so nothing is posted after the destructor cancels.
    if (hostStateCalls.load() > 0 || ! restoreReportDue.exchange (false))
        return;

    // A host may hold reports sent before the restore (a program it set first) as edits of
    // its own and write them back after it: it is shown what the restore gave instead.
    for (int index = 0; index < paramController.getNumParameters(); ++index)
        paramController.getParameter (index).setChangeFlags (Parameter::changeHost);

    hostStepReports.sendBeforeReturning (hostStepReportTimeoutMs);
}

bool QuendrelLabsAudioProcessor::takeReportEcho (int index, float value) noexcept
{
    // Every host write comes through here, the audio thread's too: nothing noted, nothing to do.
    if (! reportEchoes.isNoted (index) || ! paramController.isValidIndex (index))
        return false;

    const auto current = paramController.toHostNormalised (index, paramController.getParameter (index).getNormalisedStepValue());
    return reportEchoes.takeEcho (index, value, current, juce::Time::getMillisecondCounter());
}

void QuendrelLabsAudioProcessor::reportUnappliedHostWrite (int index)
{
    if (! paramController.isValidIndex (index))
        return;

    paramController.getParameter (index).setChangeFlags (Parameter::changeHostUnapplied);
    unappliedHostWrites.due.store (true);

    // Posting locks and may allocate: a thread that processes audio leaves it to the poll.
    if (! threadProcessesAudio)
        unappliedHostWrites.triggerAsyncUpdate();
}

const juce::String QuendrelLabsAudioProcessor::getProgramName (int index)
{
    return getPresetBank().getProgramName (index);
}

void QuendrelLabsAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    getPresetBank().changeProgramName (index, newName);
}

//==============================================================================
void QuendrelLabsAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // A host that keeps its own copy of the values reads the steps it wrote before it saves,
    // so that what it reads now is what a restore gives back. VST2 hosts ask the plug-in.
    if (wrapperType == wrapperType_VST3)
        hostStepReports.flush (hostStepReportTimeoutMs);
    else
        hostStepReports.clearPending();

    // A program change still on its way to the message thread is the host's latest write: a
    // save made before it arrives holds it all the same. Never inside a real-time block.
    programReportsOut = false;

    // The host handed on what it held before it asked for the state: no report is left to come back.
    reportEchoes.forgetAll();
    restoreReportCaller = std::thread::id();

    std::optional<juce::ScopedLock> saving;
    bool selected = false;

    if (! isRealTimeContext())
    {
        saving.emplace (saveLock);
        selected = selectPendingProgram();
    }

    storeProductState();
    updateNameFromHostTrack();

    juce::XmlElement root (StateCode::tagForProductName (product.name));

    {
        // The slot the values were made in, so that a restore shows it again; its name tells a
        // different slot in another bank.
        const juce::ScopedLock sl (paramController.getLock());
        paramController.writeStateElement (root);
        const auto program = getPresetBank().getCurrentProgram();
        root.setAttribute (PresetElement::programAttribute, program);
        root.setAttribute (PresetElement::programNameAttribute, paramController.getManager().getPresetName (program));
    }

    {
        const juce::ScopedLock sl (getCallbackLock());
        root.addChildElement (new juce::XmlElement (stateElement));
    }

    saving.reset();
    StateChunk::write (root, destination);

    if (selected)
        reportProgram();
}

void QuendrelLabsAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    ++hostStateCalls;
    restoreState (data, sizeInBytes);

    // Posted only as the last call ends: JUCE's VST3 wrapper drops every report made while the
    // host's state call runs, and the message thread may take a message posted inside the call
    // before it returns. A report that found a call running waits here for its end. The
    // wrapper's share of the call ends after ours: the thread, once back, sends it again.
    if (--hostStateCalls == 0 && restoreReportDue.load())
    {
        restoreReportCaller = std::this_thread::get_id();
        deferredProgram.triggerAsyncUpdate();
    }
}

void QuendrelLabsAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    readStateChunk (data, sizeInBytes);
}

bool QuendrelLabsAudioProcessor::readStateChunk (const void* data, int sizeInBytes)
{
    auto parsed = parseStateChunk (data, sizeInBytes);

    if (parsed.root == nullptr && ! parsed.empty)
    {
        noteStateRefusal (parsed.error);
        return false;
    }

    applyParsedState (parsed.root.get());
    return true;
}

QuendrelLabsAudioProcessor::ParsedState QuendrelLabsAudioProcessor::parseStateChunk (const void* data, int sizeInBytes, StateChunk::HeldBack* heldBack) const
{
    const auto known = getKnownStateElementNames();
    const auto rootTag = StateCode::tagForProductName (product.name);
    StrictXmlReader::ElementBudget budget;
    budget.maxUnknown = maxUnknownStateElements;
    budget.maxElements = maxStateElements;
    budget.isKnown = [&known] (const char* name, int depth)
    {
        return (depth == 1 && std::strcmp (name, "param") == 0) || (depth >= 2 && known.contains (juce::String::fromUTF8 (name)));
    };

    if (StateChunk::isEmpty (data, sizeInBytes))
        return { nullptr, {}, true };

    int mended = 0;
    auto reading = StateChunk::read (data, sizeInBytes, &budget, mended, heldBack);

    if (reading.element == nullptr)
        return { nullptr, reading.error };

    if (reading.element->getTagName() != rootTag)
        return { nullptr, "a state of another product (" + reading.element->getTagName().substring (0, 64) + ")" };

    return { std::move (reading.element), {} };
}

void QuendrelLabsAudioProcessor::applyParsedState (juce::XmlElement* root)
{
    // One at a time with saves and program selections: whichever the host called last decides.
    const juce::ScopedLock restoring (saveLock);

    // The state is newer than a program change still on its way to the message thread.
    deferredProgram.index.store (DeferredProgramChange::none);

    updateNameFromHostTrack();

    // The host reads every value anew after a restore: nothing from before it goes out after,
    // not even a report the message thread is sending now.
    hostStepReports.clearPending();
    hostStepReports.voidPosted (hostStepReportTimeoutMs);

    for (int index = 0; index < paramController.getNumParameters(); ++index)
        paramController.testAndClearChangeBits (index, Parameter::changeHostStep | Parameter::changeHostUnapplied);

    // A program's reports the host may still hold come back as its writes just after this:
    // they are known as such and left unapplied.
    reportEchoes.armOutstanding (juce::Time::getMillisecondCounter());

    paramController.resetToStoredPresets();

    // An empty chunk asks for no more than the stored defaults.
    if (root != nullptr)
        applyStateElement (*root);

    ++stateRestores;

    // Only where the host may hold a program's reports from just before the restore (a host
    // loading a project sets the program first): elsewhere a report after the restore could
    // overwrite what the host wrote since.
    if (programReportsOut.exchange (false))
        restoreReportDue = true;
}

void QuendrelLabsAudioProcessor::applyStateElement (juce::XmlElement& root)
{
    {
        const juce::ScopedLock sl (paramController.getLock());
        auto& manager = paramController.getManager();
        PresetEntry entry (manager.getNumParameters());
        manager.captureValuesInto (entry);
        manager.captureDefaultsInto (entry);
        manager.readPresetElement (entry, root);
        manager.applyPreset (entry, false, true);
    }

    // The preset field shows the slot the restored values were made in.
    getPresetBank().adoptRestoredProgram (root.getIntAttribute (PresetElement::programAttribute, 0),
                                          root.getStringAttribute (PresetElement::programNameAttribute));

    // Moved, not copied: the element may be large, and the audio thread waits for this lock.
    juce::XmlElement restored ("param");

    if (auto* param = root.getChildByName ("param"))
    {
        root.removeChildElement (param, false);
        restored = std::move (*param);
        delete param;
    }

    juce::XmlElement previous ("param");

    {
        const juce::ScopedLock sl (getCallbackLock());
        previous = std::move (stateElement);
        stateElement = std::move (restored);
    }
}

void QuendrelLabsAudioProcessor::noteStateRefusal (const juce::String& reason)
{
    {
        const juce::ScopedLock sl (refusalLock);
        stateRefusal = reason.isNotEmpty() ? reason : juce::String ("a state that cannot be read");
    }

    // The host was handed a state all the same: what mirrors the state writes it again.
    ++stateRestores;
}

juce::String QuendrelLabsAudioProcessor::takeStateRefusal()
{
    const juce::ScopedLock sl (refusalLock);
    return std::exchange (stateRefusal, {});
}

//==============================================================================
void QuendrelLabsAudioProcessor::setPlayHead (juce::AudioPlayHead* hostPlayHead)
{
    auto wrapper = std::make_unique<QuendrelLabsAudioPlayHead> (*this, hostPlayHead);
    juce::AudioProcessor::setPlayHead (wrapper.get());
    playHeadWrapper = std::move (wrapper);
}

//==============================================================================
bool QuendrelLabsAudioProcessor::isRealTimeContext() noexcept { return realTimeScopes > 0; }

void QuendrelLabsAudioProcessor::dispatchHostChange()
{
    if (hasPeerChannel())
        return;

    const auto inRealTime = threadProcessesAudio && ! isNonRealtime();
    const auto budgeted = inRealTime && isAudioRunning();

    if (budgeted && hostDispatchesLeft <= 0)
        return;

    auto& callback = getCallbackLock();

    if (callback.tryEnter())
    {
        const RealTimeScope scope (inRealTime);
        const auto dispatched = dispatchParameterChanges (budgeted ? hostDispatchesLeft : -1);

        if (budgeted)
            hostDispatchesLeft -= dispatched;

        callback.exit();
    }
}

void QuendrelLabsAudioProcessor::dispatchMetaParameterChanges()
{
    for (auto index : metaParameters)
        if (paramController.testAndClearChangeBits (index, Parameter::changeDispatch))
            parameterChanged (index);
}

void QuendrelLabsAudioProcessor::dispatchAllParameterChanges()
{
    if (hasPeerChannel())
        return;

    const juce::ScopedLock sl (getCallbackLock());
    const ScopedFlushToZero ftz;

    dispatchMetaParameterChanges();

    for (int index = 0; index < paramController.getNumParameters(); ++index)
        if (paramController.testAndClearChangeBits (index, Parameter::changeDispatch))
            parameterChanged (index);

    paramController.clearStateFlags();
}

int QuendrelLabsAudioProcessor::dispatchParameterChanges (int limit)
{
    if (hasPeerChannel())
        return 0;

    const ScopedFlushToZero ftz;
    dispatchMetaParameterChanges();

    const auto count = paramController.getNumParameters();
    auto cap = getBlockSize() / framesPerDispatch;

    if (cap == 0 || ! isAudioRunning())
        cap = count;

    if (limit >= 0)
        cap = juce::jmin (cap, limit);

    int dispatched = 0;

    for (int pass = 0; pass < maxDispatchPasses && dispatched < cap; ++pass)
    {
        int inThisPass = 0;

        for (int index = 0; index < count && dispatched < cap; ++index)
        {
            if (paramController.testAndClearChangeBits (index, Parameter::changeDispatch))
            {
                parameterChanged (index);
                ++dispatched;
                ++inThisPass;
            }
        }

        if (inThisPass == 0)
            break;
    }

    paramController.clearStateFlags();
    return dispatched;
}

void QuendrelLabsAudioProcessor::announceNextParameter (int numFrames)
{
    dispatchMetaParameterChanges();

    sampleCounter += numFrames;

    if (sampleCounter > sampleCounterLimit)
        sampleCounter = 0;

    if (const auto count = paramController.getNumParameters(); count > 0)
    {
        const auto index = (sampleCounter / framesPerDispatch) % count;

        if (paramController.testAndClearChangeBits (index, Parameter::changeDispatch))
            parameterChanged (index);
    }

    serveFlushRequest();
}

void QuendrelLabsAudioProcessor::flushAndUpdateHostDisplay()
{
    auto& lock = getCallbackLock();

    if (lock.tryEnter())
    {
        dispatchParameterChanges();
        lock.exit();
    }

    updateHostDisplay();
}

int QuendrelLabsAudioProcessor::getHostPositionOf (int index) const noexcept
{
    return paramController.getHostPosition (index);
}

void QuendrelLabsAudioProcessor::notifyHostOfChangedParameters()
{
    // Only tried: the audio thread holds it for a whole block, and dispatches the meta
    // parameters itself after each sub-block.
    if (auto& lock = getCallbackLock(); lock.tryEnter())
    {
        dispatchMetaParameterChanges();
        lock.exit();
    }

    for (int index = 0; index < paramController.getNumParameters(); ++index)
    {
        if (! paramController.testAndClearChangeBits (index, Parameter::changeHost))
            continue;

        const auto value = paramController.toHostNormalised (index, paramController.getParameter (index).getNormalisedStepValue());
        const auto position = getHostPositionOf (index);

        if (juce::isPositiveAndBelow (position, (int) hostAdaptors.size()))
            hostAdaptors[(size_t) position]->sendValueChangedMessageToListeners (value);
    }
}

void QuendrelLabsAudioProcessor::sendHostSteps()
{
    sendHostValuesMarked (Parameter::changeHostStep);
}

void QuendrelLabsAudioProcessor::sendUnappliedHostWrites()
{
    if (unappliedHostWrites.due.exchange (false))
        sendHostValuesMarked (Parameter::changeHostUnapplied);
}

void QuendrelLabsAudioProcessor::sendHostValuesMarked (juce::uint32 bit)
{
    for (int index = 0; index < paramController.getNumParameters(); ++index)
    {
        if (! paramController.testAndClearChangeBits (index, bit))
            continue;

        const auto value = paramController.toHostNormalised (index, paramController.getParameter (index).getNormalisedStepValue());
        const auto position = getHostPositionOf (index);

        if (juce::isPositiveAndBelow (position, (int) hostAdaptors.size()))
            hostAdaptors[(size_t) position]->sendValueChangedMessageToListeners (value);
    }
}

void QuendrelLabsAudioProcessor::setParameterNotifyingHost (int index, float normalised)
{
    paramController.setParameterFromEditor (index, normalised);

    if (! hasPeerChannel())
    {
        auto& lock = getCallbackLock();

        if (lock.tryEnter())
        {
            dispatchParameterChanges();
            lock.exit();
        }
    }

    // A stepped parameter shows the host the step it took, as a saved state will.
    const auto shown = paramController.isValidIndex (index) ? paramController.getParameter (index).getNormalisedStepValue() : normalised;
    const auto hostValue = paramController.toHostNormalised (index, shown);
    const auto position = getHostPositionOf (index);

    if (paramController.isValidIndex (index) && juce::isPositiveAndBelow (position, (int) hostAdaptors.size()))
        hostAdaptors[(size_t) position]->sendValueChangedMessageToListeners (hostValue);

    paramController.testAndClearChangeBits (index, Parameter::changeHost);
}

void QuendrelLabsAudioProcessor::beginParameterGesture (int hostPosition)
{
    if (juce::isPositiveAndBelow (hostPosition, (int) hostAdaptors.size()))
        hostAdaptors[(size_t) hostPosition]->beginChangeGesture();
}

void QuendrelLabsAudioProcessor::endParameterGesture (int hostPosition)
{
    if (juce::isPositiveAndBelow (hostPosition, (int) hostAdaptors.size()))
        hostAdaptors[(size_t) hostPosition]->endChangeGesture();
}

//==============================================================================
bool QuendrelLabsAudioProcessor::hostExecutableIsReaper() const
{
    return juce::PluginHostType().isReaper();
}

void QuendrelLabsAudioProcessor::adoptReaperAdaptor (std::unique_ptr<ReaperAdaptor> adaptor)
{
    // The first adaptor stays for the processor's life: the audio thread may be reading it.
    if (adaptor == nullptr || reaperOwner != nullptr)
        return;

    reaperOwner = std::move (adaptor);
    reaper.store (reaperOwner.get(), std::memory_order_release);
}

void QuendrelLabsAudioProcessor::setIHostApplication (Steinberg::FUnknown* context)
{
    if (context != nullptr && reaperOwner == nullptr)
        adoptReaperAdaptor (ReaperAdaptor::fromHostContext (context, ReaperFunctions::getShared()));
}

void QuendrelLabsAudioProcessor::handleVstHostCallbackAvailable (std::function<VstHostCallbackType>&& callback)
{
    if (reaperOwner == nullptr && hostExecutableIsReaper())
        adoptReaperAdaptor (ReaperAdaptor::fromHostCallback (std::move (callback), ReaperFunctions::getShared()));
}

bool QuendrelLabsAudioProcessor::isAudioRunning() const
{
    bool running = false;

    if (auto* r = getReaperAdaptor(); r != nullptr && r->isAudioRunning (running))
        return running;

    return prepared;
}

bool QuendrelLabsAudioProcessor::canEditHostRegions() const
{
    auto* r = getReaperAdaptor();
    return r != nullptr && r->canEditMarkers();
}

std::vector<HostRegion> QuendrelLabsAudioProcessor::getHostRegions() const
{
    auto* r = getReaperAdaptor();
    return r != nullptr ? r->getRegions() : std::vector<HostRegion>();
}

std::vector<HostMarker> QuendrelLabsAudioProcessor::getHostMarkers() const
{
    auto* r = getReaperAdaptor();
    return r != nullptr ? r->getMarkers() : std::vector<HostMarker>();
}

int QuendrelLabsAudioProcessor::addHostRegion (double start, double end, const juce::String& name, juce::uint32 colour)
{
    auto* r = getReaperAdaptor();
    return r != nullptr ? r->addRegion (start, end, name, colour) : -1;
}

int QuendrelLabsAudioProcessor::addHostMarker (double position, const juce::String& name, juce::uint32 colour)
{
    auto* r = getReaperAdaptor();
    return r != nullptr ? r->addMarker (position, name, colour) : -1;
}

bool QuendrelLabsAudioProcessor::setHostMarker (int index, double position, const juce::String& name, juce::uint32 colour)
{
    auto* r = getReaperAdaptor();
    return r != nullptr && r->setMarker (index, position, name, colour);
}

bool QuendrelLabsAudioProcessor::deleteHostRegion (int index)
{
    auto* r = getReaperAdaptor();
    return r != nullptr && r->deleteRegion (index);
}

bool QuendrelLabsAudioProcessor::deleteHostMarker (int index)
{
    auto* r = getReaperAdaptor();
    return r != nullptr && r->deleteMarker (index);
}

//==============================================================================
const std::set<QuendrelLabsAudioProcessor*>& QuendrelLabsAudioProcessor::getInstances()
{
    return instances;
}

juce::CriticalSection& QuendrelLabsAudioProcessor::getInstanceRegistryLock()
{
    static juce::CriticalSection lock;
    return lock;
}

juce::String QuendrelLabsAudioProcessor::getInstanceName() const
{
    const juce::ScopedLock sl (getInstanceRegistryLock());
    return instanceName;
}

bool QuendrelLabsAudioProcessor::hasDefaultName() const
{
    const juce::ScopedLock sl (getInstanceRegistryLock());
    return defaultName;
}

bool QuendrelLabsAudioProcessor::isNameTakenByOther (const juce::String& name) const
{
    for (auto* other : instances)
        if (other != this && other->instanceName == name)
            return true;

    return false;
}

juce::String QuendrelLabsAudioProcessor::nameWithSuffix (const juce::String& base, int number) const
{
    return base + " (" + juce::String (number) + ")";
}

void QuendrelLabsAudioProcessor::setInstanceName (const juce::String& name, bool unique)
{
    const juce::ScopedLock sl (getInstanceRegistryLock());

    if (unique)
    {
        const auto base = name.isEmpty() ? product.name : name;

        for (int number = 1; number <= maxNameNumber; ++number)
        {
            const auto candidate = nameWithSuffix (base, number);

            if (! isNameTakenByOther (candidate))
            {
                instanceName = candidate;
                defaultName = name.isEmpty();
                return;
            }
        }

        return;
    }

    if (! isNameTakenByOther (name))
    {
        instanceName = name;
        defaultName = false;
        return;
    }

    // "Bass 2" when taken becomes "Bass (n)" with the lowest free n.
    if (juce::CharacterFunctions::isDigit (name.getLastCharacter()) && name.containsChar (' '))
        setInstanceName (name.upToLastOccurrenceOf (" ", false, false), true);
}

bool QuendrelLabsAudioProcessor::isInstanceNameFree (const juce::String& name) const
{
    const juce::ScopedLock sl (getInstanceRegistryLock());

    for (auto* instance : instances)
        if (instance->instanceName == name)
            return false;

    return true;
}

void QuendrelLabsAudioProcessor::updateNameFromHostTrack()
{
    auto* r = getReaperAdaptor();

    if (r == nullptr || ! hasDefaultName())
        return;

    const auto parentName = r->getParentName();

    if (parentName.isNotEmpty())
        setInstanceName (product.name + " \"" + parentName + "\"", true);
}

//==============================================================================
void QuendrelLabsAudioProcessor::requestLatency (int samples)
{
    if (requestedLatency.exchange (samples) == samples)
        return;

    bool applyNow = false;

    if (wrapperType == wrapperType_AudioUnit)
        applyNow = hostExecutableIsReaper() || juce::PluginHostType().isLogic();
    else if (wrapperType == wrapperType_AAX)
        applyNow = true;

    if (! applyNow && isAudioRunning())
    {
        latencyPending = true;
        return;
    }

    if (samples != getLatencySamples())
    {
        setLatencySamples (samples);
        updateHostDisplay();
    }

    latencyPending = false;
}

void QuendrelLabsAudioProcessor::reportLatency (int samples)
{
    requestedLatency = samples;
    latencyPending = false;

    if (samples != getLatencySamples())
        setLatencySamples (samples);
}

bool QuendrelLabsAudioProcessor::takePendingLatencyChange (bool clear)
{
    return clear ? latencyPending.exchange (false) : latencyPending.load();
}

//==============================================================================
juce::pointer_sized_int QuendrelLabsAudioProcessor::handleVstManufacturerSpecific (juce::int32 index,
                                                                                   juce::pointer_sized_int value,
                                                                                   void* ptr,
                                                                                   float)
{
    const auto parameterIndex = juce::isPositiveAndBelow (value, (juce::pointer_sized_int) paramController.getNumParameters())
                                    ? (int) value
                                    : -1;

    if (index == vendorHasSteps)
        return paramController.getParameter (parameterIndex).getNumSteps() >= 1 ? vendorAnswer : 0;

    if (index != vendorNormalisedForText || ptr == nullptr)
        return 0;

    auto* text = static_cast<char*> (ptr);
    size_t length = 0;

    while (length < vendorTextBytes - 1 && text[length] != 0)
        ++length;

    float normalised = 0.0f;
    const auto read = paramController.getNormalisedForText (parameterIndex, juce::String::fromUTF8 (text, (int) length), normalised);

    // "%f" without the host's locale: six decimals and a point.
    char formatted[vendorTextBytes] = {};

    if (read)
    {
        const auto result = std::to_chars (formatted, formatted + vendorTextBytes - 1, (double) normalised, std::chars_format::fixed, 6);
        *result.ptr = 0;
    }

    std::memcpy (text, formatted, strlen (formatted) + 1);
    return vendorAnswer;
}
