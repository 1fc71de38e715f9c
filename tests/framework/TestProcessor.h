#pragma once

#include "common/LockHeldElsewhere.h"
#include "common/StateTimeLimit.h"
#include "framework/QuendrelLabsAudioProcessor.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

/** A small product on the processor base: eight parameters of every kind the base treats
    apart, and a process that runs 32-frame sub-blocks and records what reached it. */
class TestProcessor : public QuendrelLabsAudioProcessor
{
public:
    enum Index
    {
        gain, // decibel, -24..12
        diameter, // "7|10|12"
        active, // boolean
        width, // continuous 0..200
        units, // meta
        position, // not saved
        bypass, // host bypass, not saved, no history
        inverted, // inverted, not automatable
        numParameters
    };

    struct Options
    {
        bool withBypass = true;
        std::vector<int> hostOrder;
        bool hostIsReaper = false;
    };

    TestProcessor();
    explicit TestProcessor (const Options& options);

    /** The identity of the product, so that its stored names are the product's. */
    static ProductInfo identity();

    void parameterChanged (int index) override;
    void processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi, bool bypassed) noexcept override;

    /** Processes silence in one block of n frames, the callback lock held as a wrapper does. */
    void processFrames (int numFrames);

    std::vector<int> changed;
    std::vector<std::thread::id> changedOnThreads;
    std::vector<bool> flushToZeroInHandler;
    std::function<void (int)> onChanged;
    /** Runs as the product's share of each save. */
    std::function<void()> onStoreState;
    /** Runs inside each restore the host asks for, after the base's share. */
    std::function<void()> onRestore;
    std::vector<const double*> processedBuffers;
    std::vector<int> processedChannels;
    bool lastBypassed = false;

protected:
    bool hostExecutableIsReaper() const override { return hostIsReaper; }
    void storeProductState() override;
    void restoreState (const void* data, int sizeInBytes) override;

private:
    static BusesProperties stereo();

    bool hostIsReaper = false;
};

/** Delivers the message thread's pending messages on this (the message) thread until the
    condition holds or the time is up; answers the condition. The default time is the bound of
    every wait for a state. */
bool runMessagesUntil (const std::function<bool()>& condition, int timeoutMs = (int) std::chrono::milliseconds (stateTimeLimit).count());

/** A processor listener that records what the host would hear. */
struct HostRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        values.push_back ({ index, value });
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        ++displayUpdates;
        latencyChanged = latencyChanged || details.latencyChanged;
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { gestures.push_back (index + 1); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { gestures.push_back (-(index + 1)); }

    std::vector<std::pair<int, float>> values;
    std::vector<int> gestures; // +position + 1 on begin, -(position + 1) on end
    int displayUpdates = 0;
    bool latencyChanged = false;
};
