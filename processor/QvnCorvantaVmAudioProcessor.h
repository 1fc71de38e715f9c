#pragma once

#include "dsp/LatheEngine.h"
#include "dsp/core/Crossfade.h"
#include "dsp/core/DelayLine.h"
#include "framework/QuendrelLabsAudioProcessor.h"
#include "processor/PlayheadSnapshot.h"

#include <atomic>

/** The product's audio processor: the 43 parameters, the LatheEngine and the audio path
    around it (input trim, a dry path delayed by the reported latency, the host-bypass fade).

    The format wrappers create it through createPluginFilter; the host owns it. Processing
    runs under JUCE's callback lock; preparation, quality changes, state restore and the model
    refresh run under the engine lock of the RefreshThread. The two locks are only ever taken
    in the order callback lock, then engine lock.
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

    private:
        juce::CriticalSection engineLock;
        LatheEngine* engine;

        JUCE_DECLARE_NON_COPYABLE (RefreshThread)
    };

    QvnCorvantaVmAudioProcessor();
    ~QvnCorvantaVmAudioProcessor() override;

    static BusesProperties makeBusesProperties();

    //==============================================================================
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    double getTailLengthSeconds() const override { return 0.0; }

    // The plug-in has no editor: hosts show their generic parameter view.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Mono to mono or stereo to stereo. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool hostBypassed) noexcept override;
    void parameterChanged (int index) override;

    //==============================================================================
    /** Re-prepares the engine at another quality; highest is for offline renders only. */
    void setQuality (Quality quality);

    /** Draws a new seed (0..9999998) and prepares the engine with it. */
    void newRandomSeed();
    int getSeed() const noexcept { return seed; }

    LatheEngine& getEngine() noexcept { return engine; }
    juce::CriticalSection& getEngineLock() noexcept { return refreshThread.getEngineLock(); }

    /** The host's or the automated play position; false when there is none. */
    bool getPlayPosition (juce::AudioPlayHead::PositionInfo& info) const;

    /** The play head for the editor; message thread. */
    PlayheadSnapshot getPlayheadSnapshot();

    /** The bypass flag of the block being processed (the host's or its bypass parameter). */
    bool isBypassed() const noexcept { return bypassed.load (std::memory_order_relaxed); }

private:
    void reserveForQualityChanges();
    void applyCutParameters();
    void onPreprocessorChanged();

    std::atomic<bool> bypassed { false };
    int selectedSide = 0;
    bool sidesOff = true;
    juce::Random random;
    int seed = 0;
    juce::String projectName;
    LatheEngine engine;
    std::atomic<Quality> qualityInForce { engine.getQuality() }; // written under the engine lock
    std::atomic<juce::int64> hostlessPosition { 0 }; // the message thread reads it for the snapshot
    std::atomic<juce::uint32> lastBlockMillis { 0 };
    std::atomic<bool> playheadValid { false }, playheadPlaying { false };
    std::atomic<double> playheadTime { 0.0 };
    double inputTrimGain = 1.0;
    int lastAutoSelectedSide = -1;
    RefreshThread refreshThread { engine };
    StereoDelayLine dryDelay;
    Crossfade hostBypassFade { 1600, 0, true };
    bool curveDirty = false;
    double lastLatheGain = 1.0;
    double lastLatheWidth = 100.0;
    bool automatedPlayheadOn = false;
    juce::int64 automatedPosition = 0;
    juce::uint32 automatedMoveMillis = 0;
    juce::int64 automatedPredicted = 0;
    juce::int64 automatedLastBlockPosition = 0;
    bool automatedUnchanged = false;
    bool neverRealtime = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QvnCorvantaVmAudioProcessor)
};
