#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QuendrelLabsAudioProcessor;

/**
    Wraps the play head the host supplies. Positions come from the host; in REAPER it also
    drives the transport and moves the edit cursor through REAPER's functions.
*/
class QuendrelLabsAudioPlayHead : public juce::AudioPlayHead
{
public:
    /** The host play head is not owned and may be null. */
    QuendrelLabsAudioPlayHead (const QuendrelLabsAudioProcessor& owner, juce::AudioPlayHead* hostPlayHead);

    juce::Optional<PositionInfo> getPosition() const override;
    bool canControlTransport() override;
    void transportPlay (bool shouldStartPlaying) override;
    void transportRecord (bool shouldStartRecording) override;
    void transportRewind() override;

    /** Moves REAPER's edit cursor, view and playback to a time in seconds. */
    virtual void setPosition (double seconds);

    juce::AudioPlayHead* getHostPlayHead() const noexcept { return host; }

private:
    const QuendrelLabsAudioProcessor& processor;
    juce::AudioPlayHead* host;

    JUCE_DECLARE_NON_COPYABLE (QuendrelLabsAudioPlayHead)
};
