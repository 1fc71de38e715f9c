/*
 * Passes position queries to the host's play head and, when the processor has a REAPER adaptor,
 * turns transport calls into calls through REAPER's function table. Each transport call asks the
 * processor for the adaptor afresh and tests the entries it needs, so without an adaptor or an
 * entry it does nothing.
 */
#include "framework/host/QuendrelLabsAudioPlayHead.h"

#include "framework/QuendrelLabsAudioProcessor.h"

QuendrelLabsAudioPlayHead::QuendrelLabsAudioPlayHead (const QuendrelLabsAudioProcessor& owner,
                                                      juce::AudioPlayHead* hostPlayHead)
    : processor (owner)
    , host (hostPlayHead)
{
}

juce::Optional<juce::AudioPlayHead::PositionInfo> QuendrelLabsAudioPlayHead::getPosition() const
{
    if (host == nullptr)
        return {};

    return host->getPosition();
}

bool QuendrelLabsAudioPlayHead::canControlTransport()
{
    // Only the adaptor's presence counts here; the play, record and rewind entries are tested when
    // they are called.
    return processor.getReaperAdaptor() != nullptr;
}

void QuendrelLabsAudioPlayHead::transportPlay (bool shouldStartPlaying)
{
    if (auto* reaper = processor.getReaperAdaptor())
    {
        auto& f = reaper->getFunctions();

        // Both entries are required though only one is called, so playback cannot be started where
        // it could not be stopped.
        if (f.OnPlayButton != nullptr && f.OnStopButton != nullptr)
            (shouldStartPlaying ? f.OnPlayButton : f.OnStopButton)();
    }
}

void QuendrelLabsAudioPlayHead::transportRecord (bool shouldStartRecording)
{
    if (auto* reaper = processor.getReaperAdaptor())
    {
        auto& f = reaper->getFunctions();

        if (f.CSurf_OnRecord != nullptr && f.CSurf_OnStop != nullptr)
            (shouldStartRecording ? f.CSurf_OnRecord : f.CSurf_OnStop)();
    }
}

void QuendrelLabsAudioPlayHead::transportRewind()
{
    if (auto* reaper = processor.getReaperAdaptor())
        if (auto* goStart = reaper->getFunctions().CSurf_GoStart)
            goStart();
}

void QuendrelLabsAudioPlayHead::setPosition (double seconds)
{
    if (auto* reaper = processor.getReaperAdaptor())
        if (auto* setEditCursor = reaper->getFunctions().SetEditCurPos)
            setEditCursor (seconds, true, true);
}
