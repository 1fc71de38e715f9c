#pragma once

#include "dsp/LatheEngine.h"
#include "dsp/core/Crossfade.h"
#include "dsp/core/DelayLine.h"
#include "framework/QuendrelLabsAudioProcessor.h"
#include "processor/AnswerRing.h"
#include "processor/CutSettings.h"
#include "processor/DiscReport.h"
#include "processor/DiscSideState.h"
#include "processor/GuiDataId.h"
#include "processor/HeldAnalysis.h"
#include "processor/PlayheadSnapshot.h"
#include "processor/ResponseCurve.h"
#include "processor/SharedHandle.h"
#include "processor/SideEntry.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

/** The product's audio processor: the 43 parameters, the LatheEngine and the audio path
    around it (input trim, a dry path delayed by the reported latency, the host-bypass fade),
    the disc sides and their share of the plug-in state.

    The format wrappers create it through createPluginFilter; the host owns it. Processing
    runs under JUCE's callback lock; preparation, quality changes, state restore and the model
    refresh run under the engine lock of the RefreshThread. Locks are only ever taken in the
    order: instance registry, callback lock, engine lock.

    Disc sides: one side, the selected one, is live in the parameters and string properties;
    the others wait in their entries. The entries, the selection and the sides-off flag change
    under the callback lock (a change of the entry array or of the engine's side list under the
    engine lock too), so the audio thread reads them inside its block without a lock of its
    own. Other threads read the selection and the count through the lock-free getters.
*/
class QvnCorvantaVmAudioProcessor : public QuendrelLabsAudioProcessor
{
public:
    /** The background thread "model": rebuilds the disc sides' coarse placement models
        every 200 ms. It also holds the engine lock of the whole processor. */
    class RefreshThread : public juce::Thread
    {
    public:
        explicit RefreshThread (LatheEngine& engineToRefresh);
        ~RefreshThread() override;

        void run() override;

        /** Re-entrant: prepare holds it and the quality change enters it again. */
        juce::CriticalSection& getEngineLock() noexcept { return engineLock; }

        /** Builds the model of every side that changed since its last one. The engine lock is
            held only to take the side list: a build, which takes a while, never holds up
            whoever waits for that lock with the callback lock held. Once the thread is asked
            to stop, a round ends at its next side. Not on the audio thread. */
        void refreshModels();

        /** Runs on this thread before each side's build: tests hold the thread there. */
        void setBuildGate (std::function<void()> gate);

        /** Any thread, once what the models are built from was replaced under the engine
            lock (a state, or its held-back statistics): the models are current again when a
            round that began after this call has ended. */
        void noteInstall() noexcept { ++installs; }

        /** Whether a round that began after the last noteInstall has ended. */
        bool hasRefreshedSinceInstall() const noexcept { return refreshedInstalls.load() == installs.load(); }

    private:
        void refreshModels (bool gated);

        juce::CriticalSection engineLock;
        LatheEngine* engine;
        std::mutex gateLock;
        std::function<void()> buildGate;
        std::atomic<juce::uint32> installs { 0 }, refreshedInstalls { 0 };

        JUCE_DECLARE_NON_COPYABLE (RefreshThread)
    };

    /** Reads the statistics that a restore held back, off the host's thread, and installs
        them: see restoreState. */
    class AnalysisThread : public juce::Thread
    {
    public:
        explicit AnalysisThread (QvnCorvantaVmAudioProcessor& owner);
        ~AnalysisThread() override;

        void run() override;

    private:
        QvnCorvantaVmAudioProcessor& processor;

        JUCE_DECLARE_NON_COPYABLE (AnalysisThread)
    };

    /** A side's start may lie this long ahead of the play head for play-head following to
        choose it, so the message thread has that long to make it live. */
    static constexpr double sideLeadSeconds = 2.0;

    /** The longest span a side counts; a longer one is cut here. */
    static constexpr double maxSideSeconds = 7200.0;

    /** The most sides the processor keeps. */
    static constexpr int maxSides = 8;
    static_assert (maxSides == HeldAnalysis::maxSides);

    QvnCorvantaVmAudioProcessor();
    ~QvnCorvantaVmAudioProcessor() override;

    static BusesProperties makeBusesProperties();

    //==============================================================================
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    double getTailLengthSeconds() const override { return 0.0; }

    /** Builds the product's editor for a processor. The plug-in's build installs it: the
        processor links no GUI, and without a factory hosts show their generic view. */
    using EditorFactory = juce::AudioProcessorEditor* (*) (QvnCorvantaVmAudioProcessor&);
    void setEditorFactory (EditorFactory factory) noexcept { editorFactory = factory; }

    /** Forgets the model handed out last, so that the new editor's first request gets it. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return editorFactory != nullptr; }

    /** The page the editor shows (0 lathe, 1 groove microscope, 2 disc statistics); each new
        editor starts at 0. Only the editor reads and writes it, on the message thread. */
    int getEditorPage() const noexcept { return editorPage; }
    void setEditorPage (int page) noexcept { editorPage = page; }

    /** What a restore makes ahead for one side, for the span it will have at this rate:
        under the locks the side only takes it. */
    struct PreparedSide
    {
        SideBlockStatistics statistics; // loaded, for the block count
        DiscSide::Spares spares; // for those records
        LevelRecorder levels; // sized for the record count, and loaded
    };

    /** A state made ready to install: parsed, its sides read, their short analysis loaded. */
    struct PreparedState
    {
        ParsedState parsed; // root null when refused
        DiscSideState sides; // long statistics left in sides.heldStatistics
        std::vector<PreparedSide> prepared; // per side
        juce::String projectName;
        int seed = 0;
    };

    /** Takes none of the locks the audio thread or the engine hold; the long statistics are
        held back undecoded, without being parsed. */
    std::unique_ptr<PreparedState> prepareState (const void* data, int sizeInBytes);

    /** Makes a prepared state the instance's; under the callback lock only swaps, sets and the
        engine's prepare. A refused state changes nothing and is noted for the editor. The side
        models follow at the refresh thread's next round, and a seek made before they land is
        made again then; held-back statistics go to the analysis thread. */
    void installState (std::unique_ptr<PreparedState> incoming);

    /** Whether statistics of the last restore are still to be installed; any thread. */
    bool isAnalysisPending();

    /** The states installed so far, refused ones not counted; any thread. Unlike the restore
        count, it moves once the state's sides are in place and their analysis is on its way. */
    juce::uint32 getInstalledStateCount() const noexcept { return installedStates.load(); }

    /** Whether the side models are built from everything the last state installed, its
        held-back statistics included; any thread. */
    bool areSideModelsCurrent();

    /** Installs the held-back statistics of the last restore now, on the calling thread, or
        waits for the analysis thread to (up to 30 s). An offline prepare does, so that a
        render made right after a restore is the render of the whole state. */
    void finishHeldAnalysis();

    /** Runs on the analysis thread before it reads a restore's held-back statistics: tests
        hold the thread there. */
    void setAnalysisGate (std::function<void()> gate);

    /** Runs on the refresh thread before it builds a side's model: tests hold the thread there. */
    void setModelBuildGate (std::function<void()> gate) { refreshThread.setBuildGate (std::move (gate)); }

    /** Mono to mono or stereo to stereo. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool hostBypassed) noexcept override;
    void parameterChanged (int index) override;

    //==============================================================================
    /** Re-prepares the engine at another quality; highest is for offline renders only. While
        audio runs, the dry path follows the new latency within the room prepare reserved. */
    void setQuality (Quality quality);

    /** Draws a new seed (0..9999998) and prepares the engine with it. */
    void newRandomSeed();
    int getSeed() const noexcept { return seed.load(); }

    LatheEngine& getEngine() noexcept { return engine; }
    juce::CriticalSection& getEngineLock() noexcept { return refreshThread.getEngineLock(); }

    /** The host's or the automated play position; false when there is none. */
    bool getPlayPosition (juce::AudioPlayHead::PositionInfo& info) const;

    /** The play head for the editor; message thread. */
    PlayheadSnapshot getPlayheadSnapshot();

    /** The bypass flag of the block being processed (the host's or its bypass parameter). */
    bool isBypassed() const noexcept { return bypassed.load (std::memory_order_relaxed); }

    /** The host JUCE detected, as juce::PluginHostType::HostType. */
    int getHostType() const noexcept { return hostType; }

    /** Set when the response curves must be computed again; whoever computes them clears it. */
    bool isCurveDirty() const noexcept { return curveDirty.load(); }
    void clearCurveDirty() noexcept { curveDirty = false; }

    //==============================================================================
    // The editor's channel. Both run with the callback lock held: on the audio thread when it
    // flushes the editor's requests, or on the editor's thread.

    using CoarseModelHandle = SharedHandle<const CoarsePlacementModel>;
    using GrooveCaptureHandle = SharedHandle<GrooveBuffer::Buffer>;
    static constexpr int numControlIds = 16;

    /** The answer to a GuiDataId; void when there is none this time. Answers made inside a
        block allocate nothing; the groove capture is made only outside one. */
    juce::var getData (int id) override;

    /** The project field's limit: names from a state or a command are cut to it. */
    static constexpr int maxProjectNameLength = 150;

    /** The name the editor's project field set; copied under the callback lock. */
    juce::String getProjectName();

    /** When a side of the last restored state held more track markers than a side keeps
        (TimeText::maxMarkers), the most one side held, once; 0 otherwise. */
    int takeMarkersCutOnRestore() noexcept { return markersCutOnRestore.exchange (0); }

    /** Carries out a GuiControlId command; an id or index that names nothing is ignored. */
    void setData (int id, const juce::var& value) override;

    /** The groove capture for the editor, read without the callback lock: the read has locks
        of its own and never holds up the audio thread. Drop the capture fetched before first,
        so that the one snapshot is filled again rather than a new one allocated. Null with a
        remote peer. onChunkCopied runs on the calling thread during the copy. */
    GrooveCaptureHandle::Ptr fetchGrooveCapture (const std::function<void (uint64_t recordsCopied)>& onChunkCopied = {});

    /** The response curves for the current settings (ResponseCurve::numValues values). Call
        where no dispatch changes the filter designs: inside a block or under the callback lock. */
    void computeResponseCurve (double* values);

    //==============================================================================
    /** The disc report: one SideReport per side, or one of the live state while sides are off. */
    std::vector<DiscReport::SideReport> buildDiscReport();

    /** One side's report, from a fresh model of its statistics; the published models stay. */
    DiscReport::SideReport buildSideReport (int index);

    //==============================================================================
    // Disc sides. An entry pointer names a stored side; null names the live state. Pass
    // entries only while holding the callback lock.

    /** Lock-free: the selected side, and the number of sides (0 while sides are off). */
    int getSelectedSide() const noexcept { return selectedSide.load(); }
    int getSideCount() const noexcept { return sideCount.load(); }

    /** A copy of a stored side, taken under the callback lock; a default side for a bad index. */
    SideEntry getSideEntry (int index);

    double getSideSpeedRpm (const SideEntry* side) const noexcept;
    juce::String getSideSpeedText (const SideEntry* side) const;
    juce::String getSideDiameterText (const SideEntry* side) const;
    double getSideOuterDiameter (const SideEntry* side) const noexcept;
    double getSideInnerDiameter (const SideEntry* side) const noexcept;
    CutSettings getSideCutSettings (const SideEntry* side) const noexcept;
    CutSettings getCutSettings() const noexcept;
    double getSideStartTime (const SideEntry* side);
    double getSideEndTime (const SideEntry* side);
    MarkerSet getSideMarkers (const SideEntry* side);
    double getSideLatheGain (const SideEntry* side) const noexcept;
    double getProcessingSampleRate() const noexcept { return getCurrentSampleRate(); }

    /** The live state into the selected entry; nothing while sides are off. */
    void storeSelectedSide();

    /** The selected entry into the live state, and every change dispatched. */
    void loadSelectedSide();

    /** Stores the live side, makes another one live and tells the host; an index that names
        no entry changes nothing. Cancels a switch that play-head following still has pending. */
    void selectSide (int index);

    /** Pushes one side into the engine: span, speed, cut, markers and saved statistics
        (index -1: the engine's active side, from the live state). Its model follows at the
        next refresh. Statistics and level records made ahead (prepareState) are swapped in
        when made for the span the side gets, and what the side held is left in their place.
        Returns whether the side took the level records made. */
    bool applySide (const juce::MemoryBlock& statistics, int index, PreparedSide* made = nullptr);

    /** Sizes the engine's side list to the entries and applies every side with its saved
        statistics and level records, or with what was made for it ahead (see applySide). */
    void restoreSides (const std::vector<juce::MemoryBlock>& statistics,
                       const std::vector<juce::MemoryBlock>& levels,
                       std::vector<PreparedSide>* madeAhead = nullptr);

    /** Copies an entry to another index (growing the list) and places it 1200 s long at start,
        or after the last side when that would overlap one; no markers, no analysis. Refused
        beyond maxSides. */
    void copySide (int from, int to, double start);

    /** Removes an entry and its engine side. */
    void removeSideEntry (int index);

    /** The first side whose span, with the lead before its start, holds the time; -1 for none
        or while sides are off. Callback lock held (the audio thread holds it). */
    int findSideAt (double seconds) const noexcept;
    int lastSideIndex() const noexcept { return (int) sides.size() - 1; }

    /** The per-side statistics and level records, one block each per side (one while sides
        are off), as the state saves them. */
    void collectSideData (std::vector<juce::MemoryBlock>& statistics, std::vector<juce::MemoryBlock>& levels);

    /** Message thread: makes live the side that play-head following found while audio ran in
        real time. A timer calls it; so may a test. */
    void followPendingSide();

    /** Message thread: lets go of the disc models that the editor's dropped handles still
        held; the audio thread only hands them over. A timer calls it; so may a test. */
    void releaseRetiredModels() { modelHandles.releaseRetired(); }

    /** The same seed and the same side time ranges. Call with the other's callback and engine
        locks held. */
    bool hasSameDiscLayout (const QvnCorvantaVmAudioProcessor& other) const;

private:
    /** Polls for a side that play-head following left for the message thread, and for
        models that the audio thread left to release. */
    struct SideFollower : juce::Timer
    {
        static constexpr int pollIntervalMs = 50;

        explicit SideFollower (QvnCorvantaVmAudioProcessor& p);
        ~SideFollower() override { stopTimer(); }
        void timerCallback() override
        {
            processor.followPendingSide();
            processor.releaseRetiredModels();
        }

        QvnCorvantaVmAudioProcessor& processor;
    };

    /** Reads and installs held analysis not yet begun: false when there was none. On the
        analysis thread (thread given) after the gate; otherwise on the calling thread. */
    bool readHeldAnalysis (juce::Thread* thread);

    /** Per side, the held-back text a save writes for a side still waiting for it. */
    std::vector<StateChunk::HeldBack::Value> heldTextToSave();

    struct SpanSamples
    {
        juce::int64 start, end;
    };

    static constexpr int noSide = -1;

    /** The sides, seed and project name into the state element, the live side as it is now. */
    void storeProductState() override;

    /** prepareState, then installState. When it returns, everything but the sides' long
        statistics is in place (parameters, program, sides, markers, name, seed, latency);
        those are read on the analysis thread and installed after, unless a later restore, a
        change of the sides or a cut into the side came first. A save meanwhile writes them as
        the state held them. */
    void restoreState (const void* data, int sizeInBytes) override;
    juce::StringArray getKnownStateElementNames() const override;
    void reserveForQualityChanges();
    void applySideRange (int index);
    void applyCutParameters();
    void applyManualPosition();
    void applyWear();
    void applyDustCrackleAndClicks();
    void applyNoise();
    void applyDecodeMode();
    void applyTrackingAngle();
    void applyImperialDistances();
    void onPreprocessorChanged();
    void prepareAnswers();
    juce::var makeAnswer (int id);
    juce::var answerPair (GuiDataId id, double first, double second) noexcept;
    juce::var getCoarseModelAnswer();
    juce::var getGrooveCaptureAnswer();
    juce::var getSideRangesAnswer();
    juce::var getCurvesAnswer();
    void setSideRange (const juce::var& range);
    void deleteSide (int index);
    void addSide (double startSeconds);

    bool readLiveSpan (double& startSeconds, double& endSeconds);
    SpanSamples spanInSamples (double startSeconds, double endSeconds) const noexcept;
    void configureSideSpans();
    void switchToSide (int index);
    void followPlayHead();
    void publishSides() noexcept;
    SideEntry captureLiveSide();
    void handOverAnalysisToTwin();

    std::atomic<bool> bypassed { false };
    std::vector<std::pair<int, float>> sideLoadList;
    std::atomic<int> selectedSide { 0 };
    std::atomic<int> sideCount { 0 };
    bool sidesOff = true;
    juce::Random random;
    std::atomic<int> seed { 0 };
    juce::String projectName; // written and copied under the callback lock
    std::atomic<int> markersCutOnRestore { 0 };
    int hostType = 0;
    LatheEngine engine;
    std::atomic<Quality> qualityInForce { engine.getQuality() }; // written under the engine lock
    std::atomic<juce::int64> hostlessPosition { 0 }; // the message thread reads it for the snapshot
    std::atomic<juce::uint32> lastBlockMillis { 0 };
    std::atomic<bool> playheadValid { false }, playheadPlaying { false };
    std::atomic<double> playheadTime { 0.0 };
    double inputTrimGain = 1.0;
    std::vector<SideEntry> sides;
    int lastAutoSelectedSide = noSide;
    std::atomic<int> pendingSideSwitch { noSide };
    RefreshThread refreshThread { engine };
    HeldAnalysis heldAnalysis;
    std::atomic<juce::uint32> installedStates { 0 };
    AnalysisThread analysisThread { *this };
    StereoDelayLine dryDelay;
    Crossfade hostBypassFade { 1600, 0, true };
    std::atomic<bool> curveDirty { false };
    ResponseCurve responseCurve;
    std::array<double, ResponseCurve::numValues> curveValues {};
    std::array<AnswerRing, DataInterface::numSlots> answerRings; // by GuiDataId
    std::array<AnswerRing, maxSides + 1> sideRangeRings; // by side count
    SharedHandlePool<const CoarsePlacementModel> modelHandles;
    // Compared by address only; forgotten whenever sides go, so a new model never matches.
    const CoarsePlacementModel* lastHandedModel = nullptr;
    double lastLatheGain = 1.0;
    double lastLatheWidth = 100.0;
    bool defectsActive = true;
    bool automatedPlayheadOn = false;
    juce::int64 automatedPosition = 0;
    juce::uint32 automatedMoveMillis = 0;
    juce::int64 automatedPredicted = 0;
    juce::int64 automatedLastBlockPosition = 0;
    bool automatedUnchanged = false;
    bool neverRealtime = true;
    bool leaving = false; // under the instance registry lock: no twin hand-over reaches it
    EditorFactory editorFactory = nullptr;
    int editorPage = 0;
    SideFollower sideFollower { *this }; // last: stopped before anything it uses goes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QvnCorvantaVmAudioProcessor)
};
