#include "DiscSideRig.h"
#include "common/AllocationCounter.h"
#include "dsp/core/LittleEndianFloats.h"
#include "dsp/disc/SideBlockStatistics.h"
#include "framework/state/StateChunk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
/** The first sample of the rig's buffer that is not finite, as a text; empty when all are. */
juce::String firstNonFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return "channel " + juce::String (c) + ", frame " + juce::String (i);

    return {};
}
} // namespace

// A state chunk whose side statistics hold finite floats no cut can record (the values a
// fuzzer wrote into one): the side's groove is placed from them and the pickup plays it back.
// Wherever the host plays, the output stays finite.
TEST (ProcessorOutputGuard, AbsurdSavedStatisticsNeverReachTheOutputAsNonFiniteSamples)
{
    DiscSideRig rig;
    rig.setLiveSpan (0.0, 20.0);
    rig.processor.storeSelectedSide();

    juce::MemoryBlock state;
    rig.processor.getStateInformation (state);
    auto root = StateChunk::read (state.getData(), (int) state.getSize());
    ASSERT_NE (root, nullptr);
    root->setAttribute ("PickupType", "Pickup: Hifi");
    root->setAttribute ("PitchModePreset", "Variable Pitch");

    constexpr int blocks = 20 * 195;
    const float record[] { 1.1071706e18f, -2.4349819e14f, 5.4601531e32f, 1.1071706e18f, -2.4349819e14f, 5.4601531e32f };
    std::vector<uint8_t> floats (blocks * sizeof (record));

    for (size_t i = 0; i < floats.size() / sizeof (float); ++i)
        writeLittleEndianFloat (record[i % std::size (record)], floats.data() + i * sizeof (float));

    auto* entry = root->getChildByName ("param")->getChildByName ("disc_sides")->getChildElement (0);
    ASSERT_NE (entry, nullptr);
    entry->setAttribute ("PitchModePreset", "Variable Pitch");
    entry->setAttribute ("audio_slots_v1", juce::MemoryBlock (floats.data(), floats.size()).toBase64Encoding());

    juce::MemoryBlock chunk;
    StateChunk::write (*root, chunk);
    rig.processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    for (const double seconds : { 0.0, 0.5, 3.0, 10.0, 19.5 })
    {
        rig.playHead.seconds = seconds;

        for (int block = 0; block < 40; ++block)
        {
            rig.process (1, 0.5f);
            ASSERT_EQ (firstNonFinite (rig.buffer), juce::String()) << seconds << " s, block " << block;
        }
    }
}

// A NaN planted in the engine's state, past the processor's input guard, as a fault nobody
// foresaw would leave it: the blocks it reaches go out silent, without an allocation on the
// audio thread, and the engine starts afresh so that the programme comes back.
TEST (ProcessorOutputGuard, ANonFiniteEngineOutputGoesOutSilentAndTheEngineStartsAfresh)
{
    TemporaryHome home;
    QvnCorvantaVmAudioProcessor processor;
    constexpr int blockSize = 256;
    processor.prepareToPlay (48000.0, blockSize);

    StereoBlock poisoned;
    poisoned.count = StereoBlock::maxFrames - 1;

    for (int i = 0; i < poisoned.count; ++i)
        poisoned.frames[i] = { std::numeric_limits<double>::quiet_NaN(), 1.0 };

    processor.getEngine().process (poisoned, 0, true, false);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const int blocks = (processor.getLatencySamples() + 8192) / blockSize;
    float lastPeak = 0.0f;

    for (int block = 0; block < blocks; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, 0.25f * std::sin (0.03f * (float) (block * blockSize + i)));

        int allocations = 0;

        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            const AllocationCounter counted;
            processor.processBlock (buffer, midi);
            allocations = counted.get();
        }

        ASSERT_EQ (firstNonFinite (buffer), juce::String()) << "block " << block;
        EXPECT_EQ (allocations, 0) << "block " << block;
        lastPeak = buffer.getMagnitude (0, blockSize);
    }

    EXPECT_GT (lastPeak, 0.01f);
}
