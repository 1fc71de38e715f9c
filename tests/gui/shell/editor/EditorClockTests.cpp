#include "EditorHarness.h"

#include <algorithm>
#include <new>

namespace
{
/** Waits, without delivering messages, until the condition holds or the time limit has passed. */
bool waitWithoutMessages (const std::function<bool()>& condition)
{
    return turnUntil ([] {}, condition);
}

/** A host that destroys the editor when it is told of a new latency, as some hosts do. */
struct DestroyingHost : juce::AudioProcessorListener
{
    explicit DestroyingHost (std::unique_ptr<TestEditor>& editorToDestroy)
        : editor (editorToDestroy)
    {
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged && editor != nullptr)
        {
            destroyedInTick = QuendrelLabsEditor::isLive (editor.get()) && editor->busyCount > 0;
            editor.reset();
        }
    }

    std::unique_ptr<TestEditor>& editor;
    bool destroyedInTick = false;
};
} // namespace

TEST_F (EditorTest, ClockTicksOnTheMessageThread)
{
    const Watchdog watchdog;
    auto& e = open();
    std::vector<bool> onMessageThread;
    e.onControlStates = [&]
    { onMessageThread.push_back (juce::MessageManager::getInstance()->isThisTheMessageThread()); };

    ASSERT_TRUE (runMessagesUntil ([&]
                                   { return e.getTickCount() >= 3; }));

    EXPECT_EQ (onMessageThread, std::vector<bool> (onMessageThread.size(), true));
    EXPECT_EQ (e.busyCount.load(), 0);
    EXPECT_GE (e.timerThread.getMessagesPosted(), e.getTickCount());
}

TEST_F (EditorTest, LongTickLetsTheNextPeriodBegin)
{
    const Watchdog watchdog;
    auto& e = open();
    bool inLongTick = false, longTickDone = false, nestedTick = false;
    int postedDuringLongTick = 0, ticksAfterLongTick = 0;

    e.onControlStates = [&]
    {
        if (inLongTick)
            nestedTick = true;

        if (longTickDone)
        {
            ++ticksAfterLongTick;
            return;
        }

        // Blocks the message thread until the clock has given up waiting for this tick and
        // posted the next message: over 500 ms and a period later, whatever the machine.
        inLongTick = true;
        const auto postedBefore = e.timerThread.getMessagesPosted();
        waitWithoutMessages ([&]
                             { return e.timerThread.getMessagesPosted() > postedBefore; });
        postedDuringLongTick = e.timerThread.getMessagesPosted() - postedBefore;
        inLongTick = false;
        longTickDone = true;
    };

    ASSERT_TRUE (runMessagesUntil ([&]
                                   { return ticksAfterLongTick >= 2; }));

    EXPECT_EQ (postedDuringLongTick, 1) << "one message at a time, the next after the wait gave up";
    EXPECT_FALSE (nestedTick) << "the next message runs after the long tick, never inside it";
}

TEST_F (EditorTest, TheClockHearsATickIsDoneAfterWhatTheTickPosted)
{
    // Otherwise follow-ups that outlast a period keep the queue from ever running dry, and the
    // host's loop, which JUCE hands back only at an empty queue, stops.
    auto& e = openStill();
    dispatchPendingMessages(); // what the clock posted before it stopped

    const juce::MessageManager::MessageBase::Ptr keeper = new QuendrelLabsEditor::TimerThreadMessage (e.getSerial());
    auto& message = static_cast<QuendrelLabsEditor::TimerThreadMessage&> (*keeper);
    std::vector<std::string> order;

    e.onControlStates = [&]
    {
        order.push_back ("tick");
        juce::MessageManager::callAsync ([&]
                                         { order.push_back (message.done.wait (0) ? "follow-up after done" : "follow-up"); });
    };

    ASSERT_TRUE (message.post());
    dispatchPendingMessages();

    if (message.done.wait (0))
        order.push_back ("done");

    EXPECT_EQ (order, (std::vector<std::string> { "tick", "follow-up", "done" }));
}

TEST_F (EditorTest, QueuedMessageOfADestroyedEditorReachesNoOtherEditor)
{
    const Watchdog watchdog;
    processor = makeProcessor();

    // The second editor is built where the first one was: only its serial tells them apart.
    alignas (TestEditor) unsigned char storage[sizeof (TestEditor)];
    auto* first = new (storage) TestEditor (*processor);
    ASSERT_TRUE (waitWithoutMessages ([&]
                                      { return first->timerThread.getMessagesPosted() >= 1; }));
    first->~TestEditor();

    auto* second = new (storage) TestEditor (*processor);
    second->stopClock();
    const auto ownMessages = second->timerThread.getMessagesPosted();

    dispatchPendingMessages();
    EXPECT_EQ (second->getTickCount(), ownMessages) << "the first editor's message ran no tick";

    second->~TestEditor();
    dispatchPendingMessages();
}

TEST_F (EditorTest, DestroyedInsideItsOwnTick)
{
    const Watchdog watchdog;
    processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    processor->prepareToPlay (44100.0, 512);
    DestroyingHost host (editor);
    processor->addListener (&host);

    open();
    processor->requestLatency (512);
    ASSERT_TRUE (processor->takePendingLatencyChange (false));

    // The tick shows the banner, applies the latency, and the host destroys the editor there.
    EXPECT_TRUE (runMessagesUntil ([&]
                                   { return editor == nullptr; }));
    EXPECT_TRUE (host.destroyedInTick);
    EXPECT_EQ (processor->getLatencySamples(), 512);

    dispatchPendingMessages();
    processor->removeListener (&host);
}

TEST_F (EditorTest, TicksRunBesideTheAudioThreadWithoutReachingIt)
{
    const Watchdog watchdog;
    processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    processor->prepareToPlay (44100.0, 256);
    auto& e = open();

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread::id audioThreadId;
    std::vector<std::thread::id> tickThreads;

    e.onControlStates = [&]
    { tickThreads.push_back (std::this_thread::get_id()); };

    std::thread audio ([&]
                       {
                           audioThreadId = std::this_thread::get_id();

                           while (! stop)
                           {
                               processor->processFrames (256);
                               ++blocks;
                           } });

    // The editor's own work, a latency change and a restart among it, happens on the message
    // thread while blocks run: each tick only tries the callback lock.
    processor->requestLatency (128);
    const auto startTicks = e.getTickCount();
    const auto ran = runMessagesUntil ([&]
                                       { return e.getTickCount() >= startTicks + 10 && blocks > 10; });
    stop = true;
    audio.join();

    ASSERT_TRUE (ran);
    EXPECT_EQ (tickThreads, std::vector<std::thread::id> (tickThreads.size(), std::this_thread::get_id()));
    EXPECT_EQ (std::count (tickThreads.begin(), tickThreads.end(), audioThreadId), 0);
    EXPECT_EQ (processor->getLatencySamples(), 128);
}

TEST_F (EditorTest, CurtainCoversTheFirstTicks)
{
    auto& e = openStill();
    e.setTopLeftPosition (0, 0);
    const auto probe = e.helpButton.getBounds().getCentre();

    const auto pixel = [&]
    { return e.createComponentSnapshot (e.getLocalBounds()).getPixelAt (probe.x, probe.y); };

    EXPECT_EQ (e.curtain.getParentComponent(), &e);
    EXPECT_TRUE (e.curtain.isAlwaysOnTop());
    EXPECT_EQ (e.curtain.getBounds(), e.getLocalBounds());

    // By the tick count, whichever ticks the clock ran before it stopped.
    while (e.getTickCount() < 6)
    {
        tick();
        SCOPED_TRACE (e.getTickCount());

        switch (e.getTickCount())
        {
            case 1:
            case 2:
                EXPECT_EQ (e.curtain.getAlpha(), 1.0f);
                EXPECT_EQ (pixel(), juce::Colour (0xff000000));
                break;
            case 3:
                EXPECT_NEAR (e.curtain.getAlpha(), 0.5f, 0.01f);
                EXPECT_EQ (e.curtain.getParentComponent(), &e);
                break;
            default:
                EXPECT_EQ (e.curtain.getParentComponent(), nullptr);
                EXPECT_NE (pixel(), juce::Colour (0xff000000));
                break;
        }
    }

    tick (60);
    EXPECT_EQ (e.getTickCount(), QuendrelLabsEditor::tickCountLimit);
}

// A host may exit with an editor open: a tick still queued, or a clock thread, looks the
// editor up while exit() destroys the statics. The lookup registered here runs after every
// static made later is gone; the address checker reports a lookup in a destroyed registry.
TEST (EditorClockDeathTest, ATickLookupDuringExitFindsTheRegistryWhole)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_EXIT (
        {
            std::atexit ([]
                         {
                             for (juce::uint64 serial = 1; serial <= 8; ++serial)
                                 if (QuendrelLabsEditor::tryBeginTick (serial) != nullptr)
                                     QuendrelLabsEditor::endTick (serial); });

            // Left open, as the exiting host leaves them; reachable, so no leak is reported.
            static auto* home = new TemporaryHome();
            static auto* processor = new TestProcessor();
            static auto* editor = new TestEditor (*processor);
            editor->stopClock();
            juce::ignoreUnused (home);
            std::exit (0);
        },
        testing::ExitedWithCode (0),
        "");
}
