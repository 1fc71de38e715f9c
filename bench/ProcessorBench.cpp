/*
 * Measures the whole processor on one thread that plays both host roles: it renders noise blocks
 * as the audio thread would, then does the message thread's work of following the side change that
 * playback has asked for. The setup fills side 0, copies it to side 1 and gives that its own span
 * and speed. A play head then loops over the border between them. Time spent on the switches
 * counts towards the result.
 */
#include "common/TemporaryHome.h"
#include "processor/ParameterTable.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"
#include "processor/TimeText.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;

// The play head loops over the border between the two sides, so every lap switches twice.
constexpr double loopStart = 50.0;
constexpr double loopEnd = 70.0;

// Host transport that is always playing. Its position is a plain integer, as the benchmark calls
// processBlock() and advance() from one thread.
class LoopingPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples (samples);
        info.setTimeInSeconds ((double) samples / benchRate);
        info.setIsPlaying (true);
        return info;
    }

    // Called after each block, so the jump back falls on a block border. One lap is 20 s, 960000
    // frames or exactly 1875 blocks of 512, so it lands on the end without overshoot.
    void advance (int frames) noexcept
    {
        samples += frames;

        if ((double) samples >= loopEnd * benchRate)
            samples = (juce::int64) (loopStart * benchRate);
    }

    juce::int64 samples = (juce::int64) (loopStart * benchRate);
};

// A text the parameter cannot parse leaves its value as it was, with no error.
void setText (QvnCorvantaVmAudioProcessor& processor, int index, const juce::String& text)
{
    auto& params = processor.getParamController();
    float normalised = 0.0f;

    if (params.getNormalisedForText (index, text, normalised))
        params.setParameterFromEditor (index, normalised);

    processor.dispatchAllParameterChanges();
    processor.dispatchAllParameterChanges();
}

void setLiveSpan (QvnCorvantaVmAudioProcessor& processor, double start, double end)
{
    auto& params = processor.getParamController();
    params.applyChangesWithHistory ({ { SideEntry::keys().begin, TimeText::format (start) }, { SideEntry::keys().end, TimeText::format (end) } }, false);
    params.markChanged (discSpeedRPMIndex);
    processor.dispatchAllParameterChanges();
}

/** The whole plug-in as a host runs it in real time: "Pickup: Hifi" with every defect on and
    the pre-processors on, two sides of 60 s, the play head crossing from one to the other and
    back, the message thread making each side live as it would. The realtime_factor counter is
    seconds of audio per second of CPU. */
void processorTwoSidesRealtime (benchmark::State& state)
{
    const auto quality = (int) state.range (0);
    const juce::ScopedJuceInitialiser_GUI juce;
    const TemporaryHome home;
    LoopingPlayHead playHead;

    {
        QvnCorvantaVmAudioProcessor processor;
        auto& params = processor.getParamController();
        // The quality comes first, as LatheEngine::prepare() picks its oversampling from it: 2x
        // for eco and 4x for precise at 48 kHz.
        params.setParameterFromHost (qualityIndex, (float) quality);
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (benchRate, benchBlock);

        setText (processor, pickupTypeIndex, "Pickup: Hifi");

        for (const auto index : { pickupDefectActiveIndex, pickupWearActiveIndex, pickupDustActiveIndex, pickupNoiseActiveIndex, excursionHPActiveIndex, ellipticalHPActiveIndex, velocityLPActiveIndex })
            setText (processor, index, "On");

        setText (processor, pickupCrackleAmountIndex, "30");
        setText (processor, pickupClicksAmountIndex, "30");

        setLiveSpan (processor, 0.0, 60.0);
        processor.storeSelectedSide();
        // Side 1 starts as a copy placed at 61 s, one second after side 0 ends, then gets its own
        // span and 45 rpm while selected. Side 0 is selected again because the loop begins at 50
        // s, inside it.
        processor.copySide (0, 1, 61.0);
        processor.selectSide (1);
        setLiveSpan (processor, 61.0, 121.0);
        setText (processor, discSpeedRPMIndex, "45");
        processor.selectSide (0);

        juce::AudioBuffer<float> buffer (2, benchBlock);
        juce::MidiBuffer midi;
        juce::Random random (1);
        int switches = 0;

        for (auto _ : state)
        {
            // 94 blocks of 512 make 48128 frames, the first count to reach one second, so an
            // iteration stands for one second in realtime_factor.
            for (int frames = 0; frames < (int) benchRate; frames += benchBlock)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < benchBlock; ++i)
                        buffer.setSample (c, i, 0.25f * (random.nextFloat() - 0.5f));

                {
                    const juce::ScopedLock lock (processor.getCallbackLock());
                    processor.processBlock (buffer, midi);
                }

                benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
                playHead.advance (benchBlock);

                const auto before = processor.getSelectedSide();
                processor.followPendingSide();
                switches += processor.getSelectedSide() != before ? 1 : 0;
            }
        }

        state.counters["realtime_factor"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
        state.counters["side_switches"] = switches;
        state.SetLabel (quality == 0 ? "Hifi Eco" : "Hifi Precise");
    }
}
} // namespace

BENCHMARK (processorTwoSidesRealtime)
    ->ArgNames ({ "quality" })
    ->Arg (0)
    ->Arg (1)
    ->Unit (benchmark::kMillisecond);
