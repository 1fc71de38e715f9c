#pragma once

#include "common/TemporaryHome.h"
#include "processor/ParameterTable.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"
#include "processor/TimeText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <utility>
#include <vector>

/** A host's play head that the test moves. */
class MovablePlayHead : public juce::AudioPlayHead
{
public:
    explicit MovablePlayHead (double sampleRate)
        : rate (sampleRate)
    {
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSeconds (seconds.load());
        info.setTimeInSamples ((juce::int64) (seconds.load() * rate));
        info.setIsPlaying (playing.load());
        return info;
    }

    std::atomic<double> seconds { 0.0 };
    std::atomic<bool> playing { true };
    const double rate;
};

/** A prepared processor with a play head, processed as a wrapper does: under the callback lock. */
class DiscSideRig
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    DiscSideRig()
    {
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    /** Sets the live side's span and applies it, as the editor's range command does. */
    void setLiveSpan (double start, double end)
    {
        params.applyChangesWithHistory ({ { SideEntry::keys().begin, TimeText::format (start) }, { SideEntry::keys().end, TimeText::format (end) } }, false);
        params.markChanged (discSpeedRPMIndex);
        processor.dispatchAllParameterChanges();
    }

    /** One stored side per span, side 0 selected at the end. */
    void layOutSides (const std::vector<std::pair<double, double>>& spans)
    {
        setLiveSpan (spans[0].first, spans[0].second);
        processor.storeSelectedSide();

        for (int i = 1; i < (int) spans.size(); ++i)
        {
            processor.copySide (0, i, spans[(size_t) i].first);
            processor.selectSide (i);
            setLiveSpan (spans[(size_t) i].first, spans[(size_t) i].second);
        }

        processor.selectSide (0);
    }

    void setText (int index, const juce::String& text)
    {
        float normalised = 0.0f;
        ASSERT_TRUE (params.getNormalisedForText (index, text, normalised)) << text;
        params.setParameterFromEditor (index, normalised);

        // A case may mark others to be applied again: the second dispatch applies them.
        processor.dispatchAllParameterChanges();
        processor.dispatchAllParameterChanges();
    }

    /** Blocks at the play head's place; silence unless a level is given. */
    void process (int numBlocks, float level = 0.0f)
    {
        for (int b = 0; b < numBlocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, level * std::sin (0.05f * (float) (phase + i)));

            phase += blockSize;

            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (buffer, midi);
        }
    }

    TemporaryHome home;
    MovablePlayHead playHead { sampleRate };
    QvnCorvantaVmAudioProcessor processor;
    ParamController& params = processor.getParamController();
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    int phase = 0;
};
