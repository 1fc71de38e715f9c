/*
 * Pulls audio through a chain of the given source, an optional read-ahead buffer and an optional
 * resampler, and shapes the result with fades and gain. Two flags carry the state between threads:
 * playing is what was asked for, stopped is what the audio callback has carried out. A stop lies
 * between the two until one more block has been rendered or the timer gives up waiting. Positions
 * and lengths are given in samples at the playback rate and converted to the source's rate inside.
 */
#include "gui/inspection/transport/BetterAudioTransportSource.h"

#include <memory>

namespace
{
/** Samples faded out in the first block after a stop. */
constexpr int stopFadeSamples = 256;
} // namespace

BetterAudioTransportSource::BetterAudioTransportSource() = default;

BetterAudioTransportSource::~BetterAudioTransportSource()
{
    // The timer goes first, so that no tick announces a stop during teardown. Detaching then
    // releases the chain and deletes the buffer and resampler made here; the source itself belongs
    // to the caller.
    stopTimer();
    setSource (nullptr);
    releaseMasterResources();
    removeAllChangeListeners();
}

void BetterAudioTransportSource::setSource (juce::PositionableAudioSource* newSource,
                                            int readAheadSize,
                                            juce::TimeSliceThread* readAheadThread,
                                            double sourceSampleRateToCorrectFor,
                                            int maxNumChannels)
{
    if (source == newSource)
    {
        if (source == nullptr)
            return;

        // Detached first, so that the same source's resources are not released after it is prepared again.
        setSource (nullptr);
    }

    // The new chain is built and prepared outside the lock, so the audio callback can go on with
    // the old one meanwhile.
    std::unique_ptr<juce::ResamplingAudioSource> newResampler;
    std::unique_ptr<juce::BufferingAudioSource> newBuffering;
    juce::PositionableAudioSource* newPositionable = nullptr;
    juce::AudioSource* newMaster = nullptr;

    if (newSource != nullptr)
    {
        newPositionable = newSource;

        if (readAheadSize > 0 && readAheadThread != nullptr)
        {
            newBuffering = std::make_unique<juce::BufferingAudioSource> (newPositionable, *readAheadThread, false, readAheadSize, maxNumChannels);
            // From here on, seeking and position queries go through the buffer, so that it knows
            // where to read ahead.
            newPositionable = newBuffering.get();
        }

        newPositionable->setNextReadPosition (0);

        if (sourceSampleRateToCorrectFor > 0.0)
        {
            newResampler = std::make_unique<juce::ResamplingAudioSource> (newPositionable, false, maxNumChannels);
            newMaster = newResampler.get();
        }
        else
        {
            newMaster = newPositionable;
        }

        if (isPrepared)
        {
            // The ratio is source samples used per output sample: a 96000 Hz source played at
            // 48000 Hz gives 2.
            if (newResampler != nullptr && sampleRate > 0.0)
                newResampler->setResamplingRatio (sourceSampleRateToCorrectFor / sampleRate);

            newMaster->prepareToPlay (blockSize, sampleRate);
        }
    }

    // Declared outside the locked block, so the old wrappers stay alive for the releaseResources
    // call below and are deleted only when the function ends, with the lock free.
    std::unique_ptr<juce::ResamplingAudioSource> oldResampler;
    std::unique_ptr<juce::BufferingAudioSource> oldBuffering;
    juce::AudioSource* oldMaster = nullptr;

    {
        const juce::ScopedLock sl (callbackLock);

        oldResampler.reset (resamplerSource);
        oldBuffering.reset (bufferingSource);
        oldMaster = masterSource;

        source = newSource;
        resamplerSource = newResampler.release();
        bufferingSource = newBuffering.release();
        masterSource = newMaster;
        positionableSource = newPositionable;
        readAheadBufferSize = readAheadSize;
        sourceSampleRate = sourceSampleRateToCorrectFor;

        playing = false;
        inputStreamEOF = false;
    }

    // The callback can no longer reach the old chain here, so it is released without holding up
    // the audio.
    if (oldMaster != nullptr)
        oldMaster->releaseResources();
}

void BetterAudioTransportSource::start()
{
    if (playing || masterSource == nullptr)
        return;

    // A stop still waiting for its announcement is over: this start is the news now.
    stopTimer();
    stopNotified = true;
    stopCountdown = stopTimeoutTicks;

    {
        // The flags change together under the lock, so a block sees either none or all of them
        // changed. Clearing stopped is what lets the callback render again.
        const juce::ScopedLock sl (callbackLock);
        playing = true;
        stopped = false;
        inputStreamEOF = false;
    }

    sendChangeMessage();
}

void BetterAudioTransportSource::stop()
{
    // Also covers a source that ran to its end: the callback has already cleared playing and sent
    // the message, so no second one follows.
    if (! playing)
        return;

    {
        const juce::ScopedLock sl (callbackLock);
        playing = false;
    }

    stopNotified = false;
    startTimer (stopPollIntervalMs);
}

void BetterAudioTransportSource::timerCallback()
{
    // The count runs from 499 to 0 in 499 ticks and the 500th tick falls through: at 2 ms each,
    // about one second. Once the callback has set stopped, the next tick falls through at once.
    if (! stopped && stopCountdown >= 1)
    {
        --stopCountdown;
        return;
    }

    if (stopNotified)
    {
        --stopCountdown;
        return;
    }

    sendChangeMessage();
    stopNotified = true;
    stopTimer();
    // Refilled, so that the next stop gets its full wait.
    stopCountdown = stopTimeoutTicks;
}

void BetterAudioTransportSource::setPosition (double newPosition)
{
    // At 48000 Hz, 2.5 seconds become sample 120000; setNextReadPosition then converts that to the
    // source's rate.
    if (sampleRate > 0.0)
        setNextReadPosition ((juce::int64) (newPosition * sampleRate));
}

double BetterAudioTransportSource::getCurrentPosition() const
{
    return sampleRate > 0.0 ? (double) getNextReadPosition() / sampleRate : 0.0;
}

double BetterAudioTransportSource::getLengthInSeconds() const
{
    return sampleRate > 0.0 ? (double) getTotalLength() / sampleRate : 0.0;
}

//==============================================================================
void BetterAudioTransportSource::setNextReadPosition (juce::int64 newPosition)
{
    if (positionableSource == nullptr)
        return;

    // Playback samples to source samples: with a 96000 Hz source at 48000 Hz, 48000 becomes 96000,
    // one second in both. Without a correction rate the position passes unchanged.
    if (sampleRate > 0.0 && sourceSampleRate > 0.0)
        newPosition = (juce::int64) ((double) newPosition * sourceSampleRate / sampleRate);

    positionableSource->setNextReadPosition (newPosition);

    // Drops the samples the resampler has already fetched from the old position, which would
    // otherwise be heard after the jump.
    if (resamplerSource != nullptr)
        resamplerSource->flushBuffers();
}

juce::int64 BetterAudioTransportSource::getNextReadPosition() const
{
    const juce::ScopedLock sl (callbackLock);

    if (positionableSource == nullptr)
        return 0;

    // The inverse of the conversion in setNextReadPosition: source sample 96000 at 96000 Hz reads
    // as 48000 at 48000 Hz. The fraction is cut off, so a position set and read back may differ
    // slightly.
    const auto ratio = (sampleRate > 0.0 && sourceSampleRate > 0.0) ? sampleRate / sourceSampleRate : 1.0;
    return (juce::int64) ((double) positionableSource->getNextReadPosition() * ratio);
}

juce::int64 BetterAudioTransportSource::getTotalLength() const
{
    const juce::ScopedLock sl (callbackLock);

    if (positionableSource == nullptr)
        return 0;

    const auto ratio = (sampleRate > 0.0 && sourceSampleRate > 0.0) ? sampleRate / sourceSampleRate : 1.0;
    return (juce::int64) ((double) positionableSource->getTotalLength() * ratio);
}

bool BetterAudioTransportSource::isLooping() const
{
    const juce::ScopedLock sl (callbackLock);
    return positionableSource != nullptr && positionableSource->isLooping();
}

void BetterAudioTransportSource::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    const juce::ScopedLock sl (callbackLock);

    // Kept for setSource, which prepares a source attached later with the same rate and block
    // size.
    sampleRate = newSampleRate;
    blockSize = samplesPerBlockExpected;

    if (masterSource != nullptr)
        masterSource->prepareToPlay (samplesPerBlockExpected, sampleRate);

    if (resamplerSource != nullptr && sourceSampleRate > 0.0)
        resamplerSource->setResamplingRatio (sourceSampleRate / sampleRate);

    inputStreamEOF = false;
    isPrepared = true;
}

void BetterAudioTransportSource::releaseMasterResources()
{
    const juce::ScopedLock sl (callbackLock);

    // The source stays attached, so a later prepareToPlay can bring the same chain back into use.
    if (masterSource != nullptr)
        masterSource->releaseResources();

    isPrepared = false;
}

void BetterAudioTransportSource::releaseResources()
{
    releaseMasterResources();
}

void BetterAudioTransportSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    // Held for the whole block, so setSource cannot swap the chain halfway through.
    const juce::ScopedLock sl (callbackLock);

    if (masterSource != nullptr && ! stopped)
    {
        masterSource->getNextAudioBlock (info);

        if (! playing)
        {
            // The first block after a stop fades out and ends in silence.
            for (int channel = info.buffer->getNumChannels(); --channel >= 0;)
                info.buffer->applyGainRamp (channel, info.startSample, juce::jmin (stopFadeSamples, info.numSamples), 1.0f, 0.0f);

            // A block of 512 fades over its first 256 samples and is silent for the rest; a block
            // of 128 fades over all its samples and has nothing to clear.
            if (info.numSamples > stopFadeSamples)
                info.buffer->clear (info.startSample + stopFadeSamples, info.numSamples - stopFadeSamples);
        }

        // positionableSource is set together with masterSource, so it is not null here.
        if (positionableSource->getNextReadPosition() > positionableSource->getTotalLength() + 1
            && ! positionableSource->isLooping())
        {
            playing = false;
            inputStreamEOF = true;
            sendChangeMessage();
        }

        // The acknowledgement timerCallback waits for; later blocks take the silent branch until
        // start clears it. It comes after the end check, so a finished source stops in this same
        // block.
        stopped = ! playing;

        // Read once, so the end of this ramp and the start of the next agree even if setGain is
        // called in between. The ramp spreads a gain change over the block instead of making a
        // step.
        const auto newGain = gain.load();

        for (int channel = info.buffer->getNumChannels(); --channel >= 0;)
            info.buffer->applyGainRamp (channel, info.startSample, info.numSamples, lastGain, newGain);

        lastGain = newGain;
    }
    else
    {
        info.clearActiveBufferRegion();
        stopped = true;
        // Follows the gain during silence, so playback resumes at the current gain instead of
        // ramping from an old one.
        lastGain = gain.load();
    }
}
