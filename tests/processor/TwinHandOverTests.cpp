/*
 * Checks that an instance which rendered a project offline passes its analysis to another instance
 * with the same disc layout when it goes away. The fixture gives two rigs the same project and
 * prepares a state chunk that also holds analysis; a third, short-lived instance loads that chunk,
 * processes one block and is destroyed. The tests then look at the block counts of the two rigs.
 * They cover which twin receives, when nothing may be passed, and a receiver that is playing
 * meanwhile.
 */
#include "DiscSideRig.h"
#include "framework/state/StateChunk.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Fills every second block, starting with block 0, so (count + 1) / 2 blocks hold data. The gaps
// let a test tell the number of analysed blocks from the size of the store.
juce::MemoryBlock analysedBlocks (int count)
{
    SideBlockStatistics statistics;
    statistics.resize (count);

    for (int i = 0; i < count; i += 2)
    {
        BlockRecord record;
        record.values = { -0.5f, 0.5f, 0.25f, -0.25f, 10.0f, 5.0f };
        statistics.commitBlock (i, record);
    }

    const auto bytes = statistics.saveToFloats();
    return { bytes.data(), bytes.size() };
}

int analysedBlockCount (QvnCorvantaVmAudioProcessor& processor, int side)
{
    SideBlockStatistics copy;
    processor.getEngine().getLathe().getSide (side).copyStatisticsInto (copy);
    return copy.getDataBlockCount();
}

/** The receiver's state with analysis on both sides and four level records on the second. */
juce::MemoryBlock analysedTwinState (QvnCorvantaVmAudioProcessor& receiver)
{
    juce::MemoryBlock state;
    receiver.getStateInformation (state);
    // The receiver's own state is the base, so the chunk keeps its seed and sides and an instance
    // loading it counts as a twin. Only the analysis attributes are replaced.
    auto root = StateChunk::read (state.getData(), (int) state.getSize());
    auto* sides = root->getChildByName ("param")->getChildByName ("disc_sides");
    sides->getChildElement (0)->setAttribute ("audio_slots_v1", analysedBlocks (60 * 195).toBase64Encoding());
    sides->getChildElement (1)->setAttribute ("audio_slots_v1", analysedBlocks (59 * 195).toBase64Encoding());

    // Four records of four floats each; the last one starts with 0.8, which the first test looks
    // for in record 3.
    const float levels[] = { 0.5f, 0.5f, 0.1f, 0.1f, 0.6f, 0.6f, 0.2f, 0.2f, 0.7f, 0.7f, 0.3f, 0.3f, 0.8f, 0.8f, 0.4f, 0.4f };
    sides->getChildElement (1)->setAttribute ("levels_slots_v1", juce::MemoryBlock (levels, sizeof (levels)).toBase64Encoding());

    juce::MemoryBlock chunk;
    StateChunk::write (*root, chunk);
    return chunk;
}

/** An instance rendering the receiver's project offline, as a host's bounce does. */
std::unique_ptr<QvnCorvantaVmAudioProcessor> offlineTwin (const juce::MemoryBlock& state, bool alsoInRealTime = false)
{
    auto twin = std::make_unique<QvnCorvantaVmAudioProcessor>();
    twin->setNonRealtime (true);
    twin->prepareToPlay (DiscSideRig::sampleRate, DiscSideRig::blockSize);
    twin->setStateInformation (state.getData(), (int) state.getSize());

    juce::AudioBuffer<float> buffer (2, DiscSideRig::blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    // With alsoInRealTime the single block below runs in real-time mode, which is enough to rule
    // the instance out as a giver.
    twin->setNonRealtime (! alsoInRealTime);

    // The block runs under the callback lock, as in a host. The lock is released on return, before
    // the caller can destroy the instance it belongs to.
    const juce::ScopedLock lock (twin->getCallbackLock());
    twin->processBlock (buffer, midi);
    return twin;
}
} // namespace

class TwinHandOver : public testing::Test
{
protected:
    TwinHandOver()
    {
        for (auto* rig : { &first, &second })
            rig->layOutSides ({ { 0.0, 60.0 }, { 61.0, 120.0 } });

        second.processor.setStateInformation (nullptr, 0);

        // The same project in both: the second takes the first's seed and sides.
        juce::MemoryBlock state;
        first.processor.getStateInformation (state);
        second.processor.setStateInformation (state.getData(), (int) state.getSize());
        // Taken after the state was copied, so the chunk matches both rigs. The analysis goes into
        // the chunk alone; the rigs themselves stay without any.
        twinState = analysedTwinState (first.processor);
    }

    DiscSideRig first, second;
    juce::MemoryBlock twinState;
};

TEST_F (TwinHandOver, AnInstanceThatRenderedOnlyOfflineHandsItsAnalysisToTheFirstTwin)
{
    // Of two twins, the one at the lower address receives. std::less gives pointers a total order
    // even where the plain operator promises none.
    auto& receiver = std::less<>() (&first.processor, &second.processor) ? first.processor : second.processor;
    auto& other = &receiver == &first.processor ? second.processor : first.processor;
    ASSERT_TRUE (receiver.hasSameDiscLayout (other));
    ASSERT_EQ (analysedBlockCount (receiver, 0), 0);

    // Destroying the instance at once matters: the checks below expect the hand-over to be
    // finished when reset() returns.
    offlineTwin (twinState).reset();

    EXPECT_EQ (analysedBlockCount (receiver, 0), 60 * 195 / 2);
    // 59 x 195 = 11505 is odd and block 0 is filled, so 5753 blocks hold data; the first side's
    // 11700 give 5850.
    EXPECT_EQ (analysedBlockCount (receiver, 1), (59 * 195 + 1) / 2);
    // The level was stored as a float, so the exact comparison needs 0.8f widened to double, which
    // differs from 0.8.
    EXPECT_EQ (receiver.getEngine().getLevelRecorder (1).getRecord (3).peakLeft, (double) 0.8f);
    EXPECT_EQ (analysedBlockCount (other, 0), 0) << "only the first twin receives";
}

TEST_F (TwinHandOver, NothingGoesToAnotherLayoutNorFromAnInstanceThatRanInRealTime)
{
    offlineTwin (twinState, true).reset();
    EXPECT_EQ (analysedBlockCount (first.processor, 0), 0);
    EXPECT_EQ (analysedBlockCount (second.processor, 0), 0);

    // Another seed: no twin.
    first.processor.newRandomSeed();
    // Both rigs need a new seed, as either would otherwise still match the seed kept in twinState.
    second.processor.newRandomSeed();
    EXPECT_FALSE (first.processor.hasSameDiscLayout (second.processor));
    offlineTwin (twinState).reset();
    EXPECT_EQ (analysedBlockCount (first.processor, 0), 0);
    EXPECT_EQ (analysedBlockCount (second.processor, 0), 0);
}

// The hand-over waits for the receiver's block to end, then changes its sides under its locks.
TEST_F (TwinHandOver, TheReceiverMayBePlaying)
{
    // This leaves the first rig as the sole twin, so it receives whatever the addresses are.
    second.processor.newRandomSeed();
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
                       {
        while (! stop)
        {
            // The position loops from 0 to 59.99 seconds and so stays on the first side, which
            // ends at 60.
            first.playHead.seconds = 0.01 * (blocks % 6000);
            first.process (1, 0.2f);
            ++blocks;
        } });

    // The receiver is inside its blocks while the hand-over runs.
    while (blocks < 10)
        std::this_thread::yield();

    offlineTwin (twinState).reset();
    // Ten further blocks must pass after the hand-over: an audio thread left blocked by it would
    // hang the test here.
    const auto blocksAtHandOver = blocks.load();

    while (blocks < blocksAtHandOver + 10)
        std::this_thread::yield();

    stop = true;
    audio.join();

    // The second side is checked because playback stayed on the first and cannot have changed this
    // count.
    EXPECT_EQ (analysedBlockCount (first.processor, 1), (59 * 195 + 1) / 2);
}
