#pragma once

#include "framework/DataInterface.h"
#include "framework/host/HostStepReports.h"
#include "framework/host/ReaperAdaptor.h"
#include "framework/host/ReportEchoes.h"
#include "framework/parameters/ParamController.h"
#include "framework/presets/PresetBank.h"
#include "framework/settings/GlobalParamList.h"
#include "framework/state/StateChunk.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

class QuendrelLabsAudioProcessorParameter;
class QuendrelLabsAudioPlayHead;

/**
    The maker's processor base. A product derives from it and supplies its parameters (a
    ParamManager), processDoubleBlock, parameterChanged, its editor and its share of the state.

    The base owns what products share: the ParamController, the global settings, one host
    adaptor per parameter, the play-head wrapper, the DataInterface channel to the editor, the
    REAPER hooks, the instance name and the state element "param".

    Threads: parameterChanged runs only on the audio thread between sub-blocks or on a thread
    that holds the callback lock; other threads only try that lock and otherwise leave the
    change to the audio thread, which dispatches one parameter per 32 frames.
*/
class QuendrelLabsAudioProcessor : public juce::AudioProcessor,
                                   public DataInterface,
                                   public juce::VSTCallbackHandler,
                                   public juce::VST3ClientExtensions
{
public:
    /** Who the product is. The product hands it in, so the framework itself names none. */
    struct ProductInfo
    {
        juce::String name; // the plug-in's name, its instance names and the state's root tag
        juce::String version;
        juce::String settingsFileName; // the product settings file in the maker's folder
    };

    /** The manager is handed over complete. An empty host order shows parameters in index order. */
    QuendrelLabsAudioProcessor (const ProductInfo& productInfo,
                                std::unique_ptr<ParamManager> manager,
                                const std::vector<DataInterface::Descriptor>& dataDescriptors,
                                const BusesProperties& buses,
                                const std::vector<int>& hostOrder = {});
    ~QuendrelLabsAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return product.name; }
    const ProductInfo& getProductInfo() const noexcept { return product; }
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool supportsDoublePrecisionProcessing() const override { return true; }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override;

    /** The base makes no editor and says so; a product that makes one overrides both. */
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumPrograms() override;
    /** Asked on the thread that made the latest restore, it also sends the restored values once
        more: see setStateInformation. */
    int getCurrentProgram() override;
    /** On a thread that processes audio (the VST3 program parameter arrives there) the change is
        applied later on the message thread; of several, the last one. */
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    /** Selects a program change still on its way first (not inside a real-time block), then
        the product adds its share and the base writes the chunk. A deferred program change
        waits until the save is written: both shares hold the same values. */
    void getStateInformation (juce::MemoryBlock& destination) final;
    /** restoreState, then, once no state call of the host's runs any more, the restored values
        go out to a host that may still hold a program's reports from before it. JUCE's VST3
        wrapper drops them until its own share of the call has returned, which the message thread
        can outrun: they go again when the thread that made the call is back and reads the
        program, as JUCE's VST3 controller does when the host hands it the restored state. */
    void setStateInformation (const void* data, int sizeInBytes) final;

    /** How many states the host has restored since construction; any thread. What mirrors the
        state into the host's project compares it, to write that again after a restore. */
    juce::uint32 getStateRestoreCount() const noexcept { return stateRestores.load(); }

    /** Why the last state the host handed over was refused, once; empty when none was. A
        refused state changes nothing: the instance keeps what it had. Any thread. */
    juce::String takeStateRefusal();

    /** Content of no known name that a state may bring and keep: beyond it, further unknown
        elements are left out with their content, and the rest of the state is read. */
    static constexpr int maxUnknownStateElements = 1024;
    static constexpr int maxStateElements = 8192;

    void setPlayHead (juce::AudioPlayHead* hostPlayHead) override;

    //==============================================================================
    /** Converts a float block through a double buffer sized in prepare; audio thread. */
    virtual void processFloatAsDouble (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed) noexcept;

    /** The product's audio processing; audio thread, callback lock held. */
    virtual void processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool bypassed) noexcept;

    /** The product's reaction to a parameter change; audio thread or callback lock held. */
    virtual void parameterChanged (int index) = 0;

    //==============================================================================
    ParamController& getParamController() noexcept { return paramController; }
    const ParamController& getParamController() const noexcept { return paramController; }
    PresetBank& getPresetBank() noexcept { return paramController.getPresetBank(); }
    GlobalParamList& getGlobalSettings() noexcept { return globalSettings; }
    /** The product's state element "param". Written and copied only under the callback lock,
        which the audio thread holds while it processes: the audio thread never writes it. */
    juce::XmlElement& getStateElement() noexcept { return stateElement; }
    double getCurrentSampleRate() const noexcept { return sampleRate.load(); }
    bool isPrepared() const noexcept { return prepared; }
    juce::int32 getSampleCounter() const noexcept { return sampleCounter; }

    bool isAlwaysHighestQuality() const noexcept { return alwaysHighestQuality; }
    /** Stores the flag and writes "rendering"/"always_highest_quality". */
    void setAlwaysHighestQuality (bool shouldBeOn);

    //==============================================================================
    // Dispatch and host notification

    /** Caller holds the callback lock or is the audio thread. */
    void dispatchMetaParameterChanges();
    /** Takes the callback lock, waiting: prepare and side loading. */
    void dispatchAllParameterChanges();
    /** Caller has entered the callback lock by a try; at most block size / 32 calls while audio
        runs, and at most limit when one is given. Answers how many it made. */
    int dispatchParameterChanges (int limit = -1);
    /** A host's change: dispatches when the callback lock is free, else leaves it to the poll.
        On a thread that processes audio in real time, the host's changes between two blocks
        share one block's dispatches (block size / 32): a host that automates every parameter
        before every block leaves the rest to the poll. */
    void dispatchHostChange();

    /** True inside a block processed in real time, and inside a host's change dispatched on a
        thread that processes audio: there nothing may wait for a lock another thread can hold
        long, nor allocate. */
    static bool isRealTimeContext() noexcept;
    /** After each sub-block of n frames: meta parameters, one parameter in rotation, a flush request. */
    void announceNextParameter (int numFrames);
    /** Tries the callback lock to dispatch, then tells the host to refresh. */
    void flushAndUpdateHostDisplay();
    /** Dispatches the meta parameters when the callback lock is free, then sends the host every
        value whose host bit is set.
    */
    void notifyHostOfChangedParameters();
    /** A host wrote a value that the parameter shows otherwise (a step); any thread. The host
        is shown the parameter's value before the next save. */
    void markHostStepReport() noexcept { hostStepReports.markPending(); }
    /** A host writes value to the parameter at index, any thread: true when it hands back, just
        after a restore, what a program reported just before it, which is then not to be applied. */
    bool takeReportEcho (int index, float value) noexcept;
    /** A host's write to the parameter at index was left unapplied, on any thread: the host is
        shown the parameter's value at once, in either format. A host that keeps its own copy
        holds what it wrote until then, and JUCE's VST3 wrapper, which holds it too, would
        pass the same value on no more: the user could not pick it. */
    void reportUnappliedHostWrite (int index);
    /** The editor's controls: history, dispatch when the lock is free, host notification. */
    void setParameterNotifyingHost (int index, float normalised);
    void beginParameterGesture (int hostPosition);
    void endParameterGesture (int hostPosition);

    //==============================================================================
    // REAPER

    void setIHostApplication (Steinberg::FUnknown* context) override;
    void handleVstHostCallbackAvailable (std::function<VstHostCallbackType>&& callback) override;

    /** REAPER's audio engine state when known, else whether the processor is prepared. */
    bool isAudioRunning() const;
    const ReaperAdaptor* getReaperAdaptor() const noexcept { return reaper.load (std::memory_order_acquire); }

    bool canEditHostRegions() const;
    bool canEditHostMarkers() const { return canEditHostRegions(); }
    std::vector<HostRegion> getHostRegions() const;
    std::vector<HostMarker> getHostMarkers() const;
    int addHostRegion (double start, double end, const juce::String& name, juce::uint32 colour);
    int addHostMarker (double position, const juce::String& name, juce::uint32 colour);
    bool setHostMarker (int index, double position, const juce::String& name, juce::uint32 colour);
    bool deleteHostRegion (int index);
    bool deleteHostMarker (int index);

    //==============================================================================
    // Instance name, latency and VST vendor calls

    juce::String getInstanceName() const;
    /** Unique mode adds the lowest free " (n)"; plain mode takes a free name as it is. */
    void setInstanceName (const juce::String& name, bool unique);
    bool isInstanceNameFree (const juce::String& name) const;
    bool hasDefaultName() const;
    /** In REAPER, names a still generated name after the take or track. */
    void updateNameFromHostTrack();

    /** Applies a latency now where the host copes with it, else keeps it pending. */
    void requestLatency (int samples);
    /** Reports a latency to the host now and makes it the request, dropping a pending one. */
    void reportLatency (int samples);
    int getRequestedLatency() const noexcept { return requestedLatency; }
    bool takePendingLatencyChange (bool clear);

    /** Set by every prepare. An editor clears it when it is built and takes it on its ticks,
        so it tells the editor that playback was prepared again while it was open.
    */
    bool takeRestarted() noexcept { return restarted.exchange (false); }
    void clearRestarted() noexcept { restarted = false; }

    juce::pointer_sized_int handleVstPluginCanDo (juce::int32, juce::pointer_sized_int, void*, float) override { return 0; }
    juce::pointer_sized_int handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value, void* ptr, float option) override;

    /** The live processors, ordered by address; hold the registry lock while reading. */
    static const std::set<QuendrelLabsAudioProcessor*>& getInstances();
    static juce::CriticalSection& getInstanceRegistryLock();

    /** The flags the AAX wrapper reads; the other formats only keep the settings in the file. */
    static bool isSteppedParameterFlagSet() noexcept;
    static bool isLegacyPluginIdFlagSet() noexcept;

protected:
    /** The product's share of a save, into the state element before the base writes it: the
        host's latest program is selected, and no deferred one lands until the chunk is written. */
    virtual void storeProductState() {}

    /** The restore a host asks for; the base's is readStateChunk. A product that keeps more
        than the base reads overrides it and applies the base's share with applyParsedState. */
    virtual void restoreState (const void* data, int sizeInBytes);

    /** The base's share of restoreState; false when the chunk could not be read: then
        nothing changed, and takeStateRefusal tells why. */
    bool readStateChunk (const void* data, int sizeInBytes);

    /** A chunk parsed and checked, before anything takes it; no lock, nothing changes. The
        root is null when the chunk was refused, and error says why, or when it was empty
        (StateChunk::isEmpty), which is no refusal. */
    struct ParsedState
    {
        std::unique_ptr<juce::XmlElement> root;
        juce::String error;
        bool empty = false;
    };

    /** With heldBack, its long values are left out of the parse (StateChunk::HeldBack). */
    ParsedState parseStateChunk (const void* data, int sizeInBytes, StateChunk::HeldBack* heldBack = nullptr) const;

    /** Takes a parsed root (readable) into the parameters and the state element, which is
        moved out of it; what the element held before is let go outside the callback lock.
        Null stands for an empty chunk: the parameters take the stored defaults, and the state
        element stays as it is. */
    void applyParsedState (juce::XmlElement* root);

    /** Keeps a refusal for takeStateRefusal, and the instance as it is; counts as a restore. */
    void noteStateRefusal (const juce::String& reason);

    /** The names of the product's own elements in its state element, at any depth: they are
        always read; other names count as unknown content. */
    virtual juce::StringArray getKnownStateElementNames() const { return {}; }

    /** Whether the host executable is REAPER; JUCE's host detection. */
    virtual bool hostExecutableIsReaper() const;

private:
    /** A program change from the audio thread, which the message thread polls for: posting a
        message would lock and may allocate on the audio thread. */
    struct DeferredProgramChange : juce::Timer, juce::AsyncUpdater
    {
        static constexpr int none = -1;
        static constexpr int pollIntervalMs = 30;

        explicit DeferredProgramChange (QuendrelLabsAudioProcessor& p);
        ~DeferredProgramChange() override { stopTimer(); }
        void timerCallback() override;
        /** The restored values go out as soon as no state call of the host's runs: a user's
            edit the host takes after that must not be overwritten by them. */
        void handleAsyncUpdate() override;

        QuendrelLabsAudioProcessor& processor;
        std::atomic<int> index { none };
    };

    /** Host writes left unapplied, shown to the host on the message thread: the wrappers drop
        what the plug-in reports inside the host's own call. Posted at once where the thread may
        post, else left to the deferred program change's poll. */
    struct UnappliedHostWrites : juce::AsyncUpdater
    {
        explicit UnappliedHostWrites (QuendrelLabsAudioProcessor& p)
            : processor (p)
        {
        }

        void handleAsyncUpdate() override { processor.sendUnappliedHostWrites(); }

        QuendrelLabsAudioProcessor& processor;
        std::atomic<bool> due { false };
    };

    void selectProgram (int index);
    /** After a program selection, outside saveLock: the host is shown the program's values. */
    void reportProgram();
    /** Message thread, after a restore: the host is shown every value the restore gave, once
        no state call of the host's runs. */
    void reportRestoredValues();
    /** The thread that made the latest restore is back: it sends the restored values again. */
    void resendRestoredValuesOnReturn();
    /** After each block: the host's changes until the next one get a block's dispatches, and
        no echo of a program's reports is awaited any more. */
    void renewHostDispatches() noexcept;
    /** A readable root's values and state element, after the stored presets; caller holds saveLock. */
    void applyStateElement (juce::XmlElement& root);
    /** Selects the program change still on its way, if any; caller holds saveLock. */
    bool selectPendingProgram();
    void adoptReaperAdaptor (std::unique_ptr<ReaperAdaptor> adaptor);
    void readStartupSettings();
    juce::String nameWithSuffix (const juce::String& base, int number) const;
    bool isNameTakenByOther (const juce::String& name) const;
    int getHostPositionOf (int index) const noexcept;
    /** Message thread: sends the host the value of every parameter it wrote between steps. */
    void sendHostSteps();
    /** Message thread: sends the host the value of every parameter whose write was left unapplied. */
    void sendUnappliedHostWrites();
    /** Message thread: sends the host the value of every parameter marked with bit, clearing it. */
    void sendHostValuesMarked (juce::uint32 bit);

    const ProductInfo product;
    ParamController paramController;
    ReportEchoes reportEchoes { paramController.getNumParameters() };
    GlobalParamList globalSettings;
    std::atomic<double> sampleRate { 44100.0 }; // written by prepare, read under the locks on other threads
    QuendrelLabsAudioProcessorParameter* hostBypassAdaptor = nullptr;
    std::vector<QuendrelLabsAudioProcessorParameter*> hostAdaptors; // owned by juce::AudioProcessor
    std::atomic<bool> prepared { false };
    juce::int32 sampleCounter = 0;
    std::vector<int> metaParameters;
    int hostDispatchesLeft = 0; // until the next block ends; the audio thread's alone
    std::atomic<int> requestedLatency { 0 };
    std::atomic<bool> latencyPending { false };
    std::atomic<bool> restarted { false };
    std::atomic<bool> alwaysHighestQuality { false };
    std::atomic<juce::uint32> stateRestores { 0 };
    juce::CriticalSection refusalLock;
    juce::String stateRefusal; // guarded by refusalLock
    std::atomic<bool> programReportsOut { false }; // since the last block, save or restore
    std::atomic<bool> restoreReportDue { false }; // set by a restore, cleared as the report goes
    std::atomic<int> hostStateCalls { 0 }; // setStateInformation calls running, on any thread
    std::atomic<std::thread::id> restoreReportCaller {}; // the last call's thread, until it is back, a block or a save
    juce::String instanceName; // guarded by the registry lock
    bool defaultName = true; // guarded by the registry lock
    juce::XmlElement stateElement { "param" };
    std::unique_ptr<ReaperAdaptor> reaperOwner;
    std::atomic<ReaperAdaptor*> reaper { nullptr };
    std::unique_ptr<QuendrelLabsAudioPlayHead> playHeadWrapper;
    juce::AudioBuffer<double> doubleBuffer;
    HostStepReports hostStepReports; // after what it sends through: detached before that goes
    juce::CriticalSection saveLock; // a save, a restore and a program selection (a deferred one only tries it)
    UnappliedHostWrites unappliedHostWrites { *this };
    DeferredProgramChange deferredProgram { *this }; // last: stopped before anything it uses goes

    JUCE_DECLARE_NON_COPYABLE (QuendrelLabsAudioProcessor)
};
