/*
 * Checks how marked parameter changes reach the processor's handler, and which changes and
 * gestures a host listener hears. The tests mark indices or set values, then let one of three
 * routes deliver them: a full dispatch, a capped dispatch under the callback lock, or the audio
 * thread's poll during processFrames. The handler's calls collect in processor.changed, so its
 * contents prove both order and count. That list keeps growing until it is cleared, and marks that
 * were not delivered stay pending for the next route.
 */
#include "TestProcessor.h"
#include "common/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <xmmintrin.h>

namespace
{
struct Dispatch : ::testing::Test
{
    // Declared before the processor, so it is constructed first and destroyed last.
    TemporaryHome home;
    TestProcessor processor;

    void markAll()
    {
        for (int i = 0; i < TestProcessor::numParameters; ++i)
            processor.getParamController().markChanged (i);
    }

    // Delivers changes with the callback lock held by a try. ASSERT_TRUE returns from this helper
    // only, so after a failed try the test goes on with nothing dispatched.
    void dispatchWithTry()
    {
        const juce::ScopedTryLock stl (processor.getCallbackLock());
        ASSERT_TRUE (stl.isLocked());
        processor.dispatchParameterChanges();
    }
};

constexpr int units = TestProcessor::units;
} // namespace

TEST_F (Dispatch, MetaParametersGoFirst)
{
    processor.getParamController().markChanged (TestProcessor::gain);
    processor.getParamController().markChanged (TestProcessor::active);
    // Marked last but expected first. The other two follow in index order.
    processor.getParamController().markChanged (units);

    processor.dispatchAllParameterChanges();
    EXPECT_EQ (processor.changed, (std::vector<int> { units, TestProcessor::gain, TestProcessor::active }));
    EXPECT_EQ (processor.getParamController().getStateFlags(), 0u);
}

TEST_F (Dispatch, AudioThreadPollsOneParameterPer32FramesInRotation)
{
    processor.prepareToPlay (44100.0, 512);
    markAll();

    // One sub-block of 32 frames for each of the 8 indices. Index 4 is the meta parameter, already
    // delivered in the first sub-block, so its own turn adds nothing and the list runs from 3 to
    // 5.
    processor.processFrames (32 * TestProcessor::numParameters);

    // The meta parameter in the first sub-block, then one index per sub-block from index 1 on.
    EXPECT_EQ (processor.changed, (std::vector<int> { units, 1, 2, 3, 5, 6, 7, 0 }));
}

TEST_F (Dispatch, ChangeWhileTheAudioThreadHoldsTheLockArrivesWithinOneRotation)
{
    processor.prepareToPlay (44100.0, 512);
    // Three sub-blocks move the rotation off its start. A full rotation must find the change from
    // any position.
    processor.processFrames (32 * 3);

    // The two setters write different values, so the second is a real change too.
    const std::function<void()> setters[] = {
        [&]
        { processor.setParameterNotifyingHost (TestProcessor::width, 0.75f); },
        [&]
        { processor.getParameters()[TestProcessor::width]->setValue (0.25f); }, // host automation
    };

    for (auto& set : setters)
    {
        processor.changed.clear();

        {
            const LockHeldElsewhere audio (processor.getCallbackLock());
            set();
            EXPECT_TRUE (audio.isHeld()) << "the change waited for the callback lock";
        }

        // The handler has not run, but the mark survives and the next rotation delivers it.
        EXPECT_TRUE (processor.changed.empty());
        processor.processFrames (32 * TestProcessor::numParameters);
        EXPECT_EQ (processor.changed, (std::vector<int> { TestProcessor::width }));
    }
}

TEST_F (Dispatch, CapIsBlockSizeOver32WhileAudioRuns)
{
    struct Case
    {
        int blockSize;
        bool prepared;
        size_t expected; // the meta parameter is not counted against the cap
    };

    // 64 / 32 gives two dispatches plus the meta parameter, so 3. 16 / 32 rounds down to 0, which
    // means no cap rather than no dispatch. Without running audio the block size does not count.
    for (auto c : { Case { 64, true, 1 + 2 }, Case { 16, true, TestProcessor::numParameters }, Case { 64, false, TestProcessor::numParameters } })
    {
        processor.prepareToPlay (44100.0, c.blockSize);
        // In JUCE a direct call to prepareToPlay does not store the block size; this call does.
        processor.setRateAndBufferSizeDetails (44100.0, c.blockSize);

        if (! c.prepared)
            processor.releaseResources();

        processor.changed.clear();
        markAll();
        dispatchWithTry();
        EXPECT_EQ (processor.changed.size(), c.expected) << c.blockSize;
        // Delivers what the cap left over, so that no mark leaks into the next case.
        processor.dispatchAllParameterChanges();
    }
}

// A host that automates every parameter before every block: its changes between two blocks
// share one block's dispatches on the audio thread, and the poll brings the rest.
TEST_F (Dispatch, HostChangesBetweenTwoBlocksShareOneBlocksDispatches)
{
    processor.prepareToPlay (44100.0, 64);
    processor.setRateAndBufferSizeDetails (44100.0, 64);
    processor.processFrames (64);
    processor.changed.clear();

    const std::pair<int, float> writes[] = { { TestProcessor::gain, 0.2f }, { TestProcessor::diameter, 0.0f }, { TestProcessor::active, 0.0f }, { TestProcessor::width, 0.9f } };

    for (const auto& [index, value] : writes)
        processor.getParameters()[index]->setValue (value);

    EXPECT_EQ (processor.changed, (std::vector<int> { TestProcessor::gain, TestProcessor::diameter })) << "64 frames: two dispatches";

    // The list is not cleared first, so it must end with each of the four indices exactly once:
    // two from the writes, two from the poll.
    processor.processFrames (32 * TestProcessor::numParameters);
    auto all = processor.changed;
    // The order of the last two depends on where the rotation stands, so only the set is compared.
    std::sort (all.begin(), all.end());
    EXPECT_EQ (all, (std::vector<int> { TestProcessor::gain, TestProcessor::diameter, TestProcessor::active, TestProcessor::width }));
}

TEST_F (Dispatch, RemarksAreCaughtInLaterPassesUpToThree)
{
    // Width marks gain (lower index) once: the next pass catches it.
    bool remarked = false;
    processor.onChanged = [&] (int index)
    {
        if (index == TestProcessor::width && ! remarked)
        {
            remarked = true;
            processor.getParamController().markChanged (TestProcessor::gain);
        }
    };

    processor.getParamController().markChanged (TestProcessor::width);
    dispatchWithTry();
    EXPECT_EQ (processor.changed, (std::vector<int> { TestProcessor::width, TestProcessor::gain }));

    // A handler that always marks itself again stops after the third pass.
    processor.changed.clear();
    processor.onChanged = [&] (int index)
    { processor.getParamController().markChanged (index); };
    // The handler runs once per pass and marks the index again each time, so three calls are
    // expected and the last mark stays pending.
    processor.getParamController().markChanged (TestProcessor::active);
    dispatchWithTry();
    EXPECT_EQ (processor.changed.size(), 3u);
    processor.onChanged = nullptr;
}

TEST_F (Dispatch, NothingIsDispatchedWithAPeerAttached)
{
    struct NoPeer : AudioProcessorRemoteDSP::PeerChannel
    {
        bool send (juce::int32, const juce::var&) override { return true; }
        bool receive (juce::int32&, juce::var&) override { return false; }
    } peer;

    processor.setPeerChannel (&peer);
    markAll();
    processor.dispatchAllParameterChanges();
    dispatchWithTry();
    EXPECT_TRUE (processor.changed.empty());
    // The peer is a local that dies before the fixture's processor, so it must be detached here.
    processor.setPeerChannel (nullptr);
}

TEST_F (Dispatch, SampleCounterRestartsAtZeroPastOneBillion)
{
    processor.announceNextParameter (1000000000 - 8);
    EXPECT_EQ (processor.getSampleCounter(), 1000000000 - 8);

    processor.getParamController().markChanged (TestProcessor::gain);
    // 999999992 + 32 passes one billion, so the counter becomes 0 and not the remainder 24. The
    // same call still dispatches the marked parameter.
    processor.announceNextParameter (32);
    EXPECT_EQ (processor.getSampleCounter(), 0);
    EXPECT_EQ (processor.changed, (std::vector<int> { TestProcessor::gain }));
}

TEST_F (Dispatch, FlushToZeroIsOnInTheHandlerAndRestoredAfter)
{
    const auto before = _mm_getcsr();
    // Clears the flush-to-zero bit of this thread's control register, so that a set bit seen in
    // the handler can only come from the dispatch.
    _mm_setcsr (before & ~0x8000u);

    processor.getParamController().markChanged (TestProcessor::gain);
    processor.dispatchAllParameterChanges();
    processor.getParamController().markChanged (TestProcessor::gain);
    dispatchWithTry();

    EXPECT_EQ (processor.flushToZeroInHandler, (std::vector<bool> { true, true }));
    // The bit must be off again after both routes, as the caller had it.
    EXPECT_EQ (_mm_getcsr() & 0x8000u, 0u);
    _mm_setcsr (before);
}

TEST_F (Dispatch, HostHearsEditorChangesAndChangedValuesOnce)
{
    HostRecorder host;
    processor.addListener (&host);

    processor.setParameterNotifyingHost (TestProcessor::width, 0.25f);
    ASSERT_EQ (host.values.size(), 1u);
    EXPECT_EQ (host.values[0], std::make_pair ((int) TestProcessor::width, 0.25f));
    EXPECT_EQ (processor.changed, (std::vector<int> { TestProcessor::width })); // the lock was free

    // Nothing is sent twice; a preset load sends every value it changed.
    processor.notifyHostOfChangedParameters();
    // The value set above already reached the host, so this notification finds nothing new.
    EXPECT_EQ (host.values.size(), 1u);

    processor.getPresetBank().selectPreset (1);
    processor.notifyHostOfChangedParameters();
    const auto sentAfterLoad = host.values.size();
    EXPECT_GT (sentAfterLoad, 1u);
    processor.notifyHostOfChangedParameters();
    EXPECT_EQ (host.values.size(), sentAfterLoad);

    // A switch moved part of the way is shown to the host as the step it took.
    processor.setParameterNotifyingHost (TestProcessor::active, 0.4f);
    EXPECT_EQ (host.values.back(), std::make_pair ((int) TestProcessor::active, 0.0f));

    processor.beginParameterGesture (TestProcessor::gain);
    processor.endParameterGesture (TestProcessor::gain);
    // No parameter has this index, so the host must hear nothing of it.
    processor.beginParameterGesture (99);
    // A begin is recorded as index + 1 and an end as its negative. Without the 1, index 0 could
    // not tell the two apart.
    EXPECT_EQ (host.gestures, (std::vector<int> { TestProcessor::gain + 1, -(TestProcessor::gain + 1) }));

    // The recorder is a local and is destroyed before the processor, which must not keep a pointer
    // to it.
    processor.removeListener (&host);
}

TEST_F (Dispatch, NotifyingTheHostNeverWaitsForTheCallbackLock)
{
    HostRecorder host;
    processor.addListener (&host);
    // Loaded before the lock is taken, so only the notification itself runs against the held lock.
    processor.getPresetBank().selectPreset (1);

    {
        // The audio thread inside a block; an editor command notifies meanwhile.
        const LockHeldElsewhere audioThread (processor.getCallbackLock());
        processor.notifyHostOfChangedParameters();
        EXPECT_TRUE (audioThread.isHeld()) << "the host notification waited for the callback lock";
    }

    // Guards against a pass in which the host was simply never told.
    EXPECT_FALSE (host.values.empty());
    processor.removeListener (&host);
}

TEST_F (Dispatch, HostPositionsFollowTheHostOrder)
{
    TestProcessor::Options options;

    // Builds the order 7, 6, ... 0, so gain, index 0, lands at host position 7 and the last
    // parameter at position 0.
    for (int i = TestProcessor::numParameters; --i >= 0;)
        options.hostOrder.push_back (i);

    TestProcessor reversed (options);
    HostRecorder host;
    reversed.addListener (&host);

    reversed.setParameterNotifyingHost (TestProcessor::gain, 0.5f);
    ASSERT_EQ (host.values.size(), 1u);
    // Listeners receive the host position, not the processor's own index.
    EXPECT_EQ (host.values[0].first, TestProcessor::numParameters - 1);
    EXPECT_EQ (reversed.getParameters()[0]->getName (100), "Inverted");

    reversed.removeListener (&host);
}
