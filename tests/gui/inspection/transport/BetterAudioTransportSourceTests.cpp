/*
 * Drives the transport by hand: play() stands for an audio callback, timerCallback() for a timer
 * tick, and dispatchPendingMessages() delivers the change messages. Stopping takes two steps.
 * stop() returns at once, and the listeners hear of it on a later tick, once an audio callback has
 * acknowledged the stop or a countdown has run out. The tests follow both ways, a restart in
 * between, the end of the source and resampling, and finish with a real audio thread running
 * against the message thread.
 */
#include <gtest/gtest.h>

#include "common/MessageLoop.h"
#include "common/Watchdog.h"
#include "gui/inspection/transport/BetterAudioTransportSource.h"

#include <atomic>
#include <thread>

namespace
{
// Counts messages delivered, not changes made: several changes before one dispatch arrive as a
// single message. A test that wants each of them counted has to dispatch in between.
struct TransportChangeCount : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    std::atomic<int> count { 0 };
};

/** A prepared transport over one second of a constant 0.5 at 1 kHz, listened to. */
class Transport : public ::testing::Test
{
protected:
    Transport()
    {
        material.clear();

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (material.getWritePointer (c), 0.5f, material.getNumSamples());

        // Setting the source and preparing must not announce anything, because the tests count
        // messages from zero.
        transport.addChangeListener (&changes);
        transport.setSource (&source);
        transport.prepareToPlay (blockSize, 1000.0);
    }

    ~Transport() override
    {
        // The listener goes first, so nothing sent while the source is detached can reach it. The
        // dispatch then empties the queue for the next test.
        transport.removeChangeListener (&changes);
        transport.setSource (nullptr);
        dispatchPendingMessages();
    }

    /** Runs one audio callback and returns its block. */
    juce::AudioBuffer<float> play()
    {
        juce::AudioBuffer<float> block (2, blockSize);
        block.clear();
        transport.getNextAudioBlock (juce::AudioSourceChannelInfo (block));
        return block;
    }

    /** Runs the message loop until the listener heard `expected` messages; the watchdog ends a hang. */
    void waitForChanges (int expected)
    {
        while (changes.count < expected)
        {
            dispatchPendingMessages();
            juce::Thread::sleep (1);
        }
    }

    // At 1 kHz a block lasts 0.4 s, so the material fills two and a half blocks. A block is also
    // longer than the fade of 256 samples, so one block shows both the fade and the silence after
    // it.
    static constexpr int blockSize = 400;
    juce::AudioBuffer<float> material { 2, 1000 };
    // The first false makes the source refer to material instead of copying it, so it plays what
    // the constructor body fills in later. material must therefore be declared before it. The
    // second false turns looping off.
    juce::MemoryAudioSource source { material, false, false };
    BetterAudioTransportSource transport;
    TransportChangeCount changes;
};
} // namespace

TEST_F (Transport, StopWhileStoppedDoesNothing)
{
    transport.stop();
    EXPECT_FALSE (transport.isTimerRunning());

    dispatchPendingMessages();
    EXPECT_EQ (changes.count, 0);
}

TEST_F (Transport, WithNoAudioCallbackTheStopIsAnnouncedAfterTheCountdown)
{
    transport.start();
    dispatchPendingMessages();
    ASSERT_EQ (changes.count, 1) << "start announces itself";

    transport.stop();
    EXPECT_FALSE (transport.isPlaying()) << "stop returned without any audio callback";
    EXPECT_TRUE (transport.isTimerRunning());
    transport.stopTimer(); // the test ticks by hand from here

    for (int tick = 0; tick < BetterAudioTransportSource::stopTimeoutTicks; ++tick)
        transport.timerCallback();

    dispatchPendingMessages();
    EXPECT_EQ (changes.count, 1) << "499 ticks of 2 ms wait for the audio callback";

    // The loop above used up the countdown of 499 ticks in silence. This tick, number 500, makes
    // the announcement, which at 2 ms a tick is one second after the stop.
    transport.timerCallback();
    dispatchPendingMessages();
    EXPECT_EQ (changes.count, 2);

    // Announced once: later ticks only count down.
    for (int tick = 0; tick < 10; ++tick)
        transport.timerCallback();

    dispatchPendingMessages();
    EXPECT_EQ (changes.count, 2);

    // The real timer does the same on its own, about a second later.
    const Watchdog watchdog;
    // The count stands at 2, so the start is message 3 and the stop message 4. Waiting for the
    // start's message before stopping keeps the two from folding into one.
    transport.start();
    waitForChanges (3);
    transport.stop();
    waitForChanges (4);
    // The timer has ended itself after the announcement.
    EXPECT_FALSE (transport.isTimerRunning());
}

TEST_F (Transport, TheAudioCallbackAcknowledgesAStopWithAFadeAndTheNextTickAnnouncesIt)
{
    transport.start();
    auto block = play();
    EXPECT_EQ (block.getSample (0, 300), 0.5f);

    transport.stop();
    transport.stopTimer();
    block = play();

    // The first 256 samples fade out, the rest is silence.
    EXPECT_EQ (block.getSample (0, 0), 0.5f);
    // Halfway through the fade the gain is about one half: 0.5 x 0.5 = 0.25.
    EXPECT_NEAR (block.getSample (1, 128), 0.25f, 0.01f);
    EXPECT_EQ (block.getSample (0, 256), 0.0f);
    EXPECT_EQ (block.getMagnitude (300, 100), 0.0f);
    // The silence is not the end of the material: two blocks use at most 800 of its 1000 samples.
    EXPECT_EQ (play().getMagnitude (0, blockSize), 0.0f);

    dispatchPendingMessages();
    // The start's own message has been delivered by now. Counting from zero again leaves only what
    // the next tick announces.
    changes.count = 0;
    transport.timerCallback();
    dispatchPendingMessages();
    EXPECT_EQ (changes.count, 1);
}

TEST_F (Transport, AStartBeforeTheAnnouncementReplacesIt)
{
    transport.start();
    transport.stop();
    transport.start();
    EXPECT_FALSE (transport.isTimerRunning());

    // These 499 + 2 = 501 ticks go past the point where a countdown left over from the stop would
    // run out at tick 500.
    for (int tick = 0; tick < BetterAudioTransportSource::stopTimeoutTicks + 2; ++tick)
        transport.timerCallback();

    dispatchPendingMessages();
    EXPECT_EQ (changes.count, 1) << "ChangeBroadcaster folds the two starts into one message";
    EXPECT_TRUE (transport.isPlaying());
}

TEST_F (Transport, TheEndOfANonLoopingSourceStopsPlaybackAndTellsTheListeners)
{
    // A reader that moves on past its end, as a file reader does.
    struct Reader : juce::PositionableAudioSource
    {
        void prepareToPlay (int, double) override {}
        void releaseResources() override {}
        // Gives silence and moves on by the block size without any limit, so the position can pass
        // the total length of 1000.
        void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override
        {
            info.clearActiveBufferRegion();
            position += info.numSamples;
        }
        void setNextReadPosition (juce::int64 newPosition) override { position = newPosition; }
        juce::int64 getNextReadPosition() const override { return position; }
        juce::int64 getTotalLength() const override { return 1000; }
        bool isLooping() const override { return false; }

        juce::int64 position = 0;
    } reader;

    transport.setSource (&reader);
    transport.start();
    dispatchPendingMessages();
    changes.count = 0;

    // The position goes to 400, 800, 1200 and 1600. It passes the end in the third block, and the
    // fourth gives the transport another callback in which to notice.
    for (int i = 0; i < 4; ++i)
        play();

    EXPECT_FALSE (transport.isPlaying());
    EXPECT_TRUE (transport.hasStreamFinished());
    dispatchPendingMessages();
    EXPECT_EQ (changes.count, 1);

    transport.setSource (nullptr); // before the reader goes
}

TEST_F (Transport, PositionsAndLengthsFollowTheResamplingRatio)
{
    // Material at 500 Hz played at 1 kHz: twice as many samples, the same seconds.
    transport.setSource (&source, 0, nullptr, 500.0);
    transport.prepareToPlay (blockSize, 1000.0);

    // 1000 source samples x 1000 / 500 = 2000 output samples, and 2000 / 1000 Hz = 2 s.
    EXPECT_EQ (transport.getTotalLength(), 2000);
    EXPECT_DOUBLE_EQ (transport.getLengthInSeconds(), 2.0);

    transport.setPosition (1.5);
    // 1.5 s is 1500 samples at the output, which is 1500 x 500 / 1000 = 750 in the source.
    EXPECT_EQ (source.getNextReadPosition(), 750);
    EXPECT_DOUBLE_EQ (transport.getCurrentPosition(), 1.5);
}

TEST_F (Transport, StopsFromTheMessageThreadWhileAudioRunsAreEachAnnouncedOnce)
{
    const Watchdog watchdog;
    // A looping source does not run out, so the only stops are those the test asks for.
    source.setLooping (true);
    std::atomic<bool> running { true };
    std::atomic<int> callbacks { 0 };

    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> block (2, blockSize);

                           while (running)
                           {
                               transport.getNextAudioBlock (juce::AudioSourceChannelInfo (block));
                               ++callbacks;
                               std::this_thread::yield();
                           } });

    int expected = 0;

    for (int round = 0; round < 20; ++round)
    {
        transport.start();
        // Each message is awaited before the next change, so a start and a stop cannot fold into
        // one.
        waitForChanges (++expected);

        // Stop only once the audio thread has played: its next block acknowledges.
        for (const auto seen = callbacks.load(); callbacks.load() < seen + 2;)
            std::this_thread::yield();

        // Two more callbacks were awaited because the first may have begun before start(); the
        // second surely began after it.
        transport.stop();
        waitForChanges (++expected);
        EXPECT_FALSE (transport.isPlaying());
    }

    // The thread uses the transport and these locals by reference, so it must be joined before
    // they go.
    running = false;
    audio.join();

    dispatchPendingMessages();
    // 20 rounds of one start and one stop make 40 messages, and no late one may follow.
    EXPECT_EQ (changes.count, expected);
}
