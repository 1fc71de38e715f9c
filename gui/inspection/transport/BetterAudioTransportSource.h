#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>

/** A positionable source that plays another one, optionally through a read-ahead buffer and a
    resampler, with gain, looping and a change message when playback stops or reaches the end:
    juce::AudioTransportSource, except that stop never blocks the calling thread.

    stop only clears the playing flag. The audio callback acknowledges it at its next block
    (fading that block out); a 2 ms timer on the message thread watches for that and then sends
    the change message. Where no audio callback runs any more, the message goes out after
    stopTimeoutTicks ticks (about a second) all the same.

    Threads: start, stop, setSource and the timer on the message thread; the audio callbacks
    on the audio thread, under the callback lock.
*/
class BetterAudioTransportSource : public juce::PositionableAudioSource,
                                   public juce::ChangeBroadcaster,
                                   public juce::Timer
{
public:
    static constexpr int stopPollIntervalMs = 2;

    /** Timer ticks a stop waits for the audio callback before it is announced regardless. */
    static constexpr int stopTimeoutTicks = 499;

    BetterAudioTransportSource();
    ~BetterAudioTransportSource() override;

    /** Plays newSource (not owned; null detaches). A read-ahead size above 0 buffers it on
        the given thread; a source sample rate above 0 resamples it to the playback rate.
        Playback stops, without a change message.
    */
    void setSource (juce::PositionableAudioSource* newSource,
                    int readAheadBufferSize = 0,
                    juce::TimeSliceThread* readAheadThread = nullptr,
                    double sourceSampleRateToCorrectFor = 0.0,
                    int maxNumChannels = 2);

    /** Seconds at the playback rate. */
    void setPosition (double newPosition);
    double getCurrentPosition() const;
    double getLengthInSeconds() const;

    /** True once a non-looping source has played past its end. */
    bool hasStreamFinished() const noexcept { return inputStreamEOF.load(); }

    /** Starts playing from the current position and sends a change message; a stop still
        waiting for its announcement is dropped.
    */
    void start();

    /** Clears the playing flag and returns at once; the change message follows. */
    void stop();

    bool isPlaying() const noexcept { return playing.load(); }

    void setGain (float newGain) noexcept { gain = newGain; }
    float getGain() const noexcept { return gain.load(); }

    //==============================================================================
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo&) override;

    void setNextReadPosition (juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override;
    juce::int64 getTotalLength() const override;
    bool isLooping() const override;

    void timerCallback() override;

private:
    void releaseMasterResources();

    juce::PositionableAudioSource* source = nullptr;
    juce::ResamplingAudioSource* resamplerSource = nullptr;
    juce::BufferingAudioSource* bufferingSource = nullptr;
    juce::PositionableAudioSource* positionableSource = nullptr;
    juce::AudioSource* masterSource = nullptr;

    juce::CriticalSection callbackLock;
    std::atomic<float> gain { 1.0f };
    float lastGain = 1.0f;
    std::atomic<bool> playing { false }, stopped { true };
    double sampleRate = 44100.0, sourceSampleRate = 0.0;
    int blockSize = 128, readAheadBufferSize = 0;
    bool isPrepared = false;
    std::atomic<bool> inputStreamEOF { false };

    // Message thread only.
    bool stopNotified = true;
    int stopCountdown = stopTimeoutTicks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BetterAudioTransportSource)
};
