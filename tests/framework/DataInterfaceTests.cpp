#include "common/LockHeldElsewhere.h"
#include "common/Watchdog.h"
#include "framework/DataInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <thread>

namespace
{
// True on the thread that plays the audio thread, which answers inside its own block.
thread_local bool playsAudio = false;

struct ProcessorLock
{
    juce::CriticalSection lock;
};

/** A DataInterface over a toy DSP state that the "audio thread" rewrites under the lock. */
class ToyChannel : public ProcessorLock, public DataInterface
{
public:
    ToyChannel()
        : DataInterface (&lock, {})
    {
    }

    /** An answer that notes the thread that frees it. */
    struct TrackedAnswer : juce::DynamicObject
    {
        explicit TrackedAnswer (std::vector<std::thread::id>& t)
            : freeingThreads (t)
        {
        }

        ~TrackedAnswer() override { freeingThreads.push_back (std::this_thread::get_id()); }

        std::vector<std::thread::id>& freeingThreads;
    };

    juce::var getData (int slot) override
    {
        answeringThreads.push_back (std::this_thread::get_id());
        noteIfBesideABlock();

        if (slot == voidSlot)
            return {};

        if (slot == trackedSlot)
            return juce::var (new TrackedAnswer (*freeingThreads));

        // A torn read of the DSP state would break first == -second.
        return juce::Array<juce::var> { slot, dspFirst, dspSecond };
    }

    void setData (int slot, const juce::var& value) override
    {
        noteIfBesideABlock();
        commands.push_back ({ slot, value });
    }

    /** One sub-block of "processing": the editor must never see the state half written. */
    void processSubBlock()
    {
        ++dspFirst;
        dspSecond = -dspFirst;
        serveFlushRequest();
    }

    /** Counts answers and commands carried out by another thread while a block runs. */
    void noteIfBesideABlock()
    {
        const auto blockRunning = inBlock.load() || (stuckBlock != nullptr && stuckBlock->isHeld());

        if (blockRunning && ! playsAudio)
            ++besideABlock;
    }

    int dspFirst = 0, dspSecond = 0;
    int voidSlot = -1, trackedSlot = -1;
    std::vector<std::thread::id>* freeingThreads = nullptr; // outlives the channel's table
    std::vector<std::thread::id> answeringThreads;
    std::vector<std::pair<int, juce::var>> commands;

    std::atomic<bool> inBlock { false };
    const LockHeldElsewhere* stuckBlock = nullptr; // a block that never serves, while it lasts
    int besideABlock = 0;
};

/** The audio thread as the product runs it: blocks of sub-blocks under the processor lock,
    a flush served between sub-blocks, the lock released after every block. */
class AudioThread
{
public:
    explicit AudioThread (ToyChannel& c)
        : channel (c)
        , thread ([this]
                  { run(); })
        , id (thread.get_id())
    {
    }

    /** Returns once a block runs, so that a poll made now meets it unless it ends first. */
    void waitForABlock() const
    {
        while (! channel.inBlock)
            std::this_thread::yield();
    }

    /** Returns once no block runs, so that a poll made now finds the lock free unless the
        next block starts first. */
    void waitForAGap() const
    {
        while (channel.inBlock)
            std::this_thread::yield();
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    std::thread::id getId() const noexcept { return id; }

private:
    void run()
    {
        playsAudio = true;

        while (running)
        {
            {
                // Long blocks and short gaps, so that most requests meet a running block.
                const juce::ScopedLock sl (channel.lock);
                channel.inBlock = true;
                const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds (500);

                while (std::chrono::steady_clock::now() < end)
                {
                    channel.processSubBlock();
                    std::this_thread::yield();
                }

                channel.inBlock = false;
            }

            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
    }

    ToyChannel& channel;
    std::atomic<bool> running { true };
    std::thread thread;
    std::thread::id id;
};

/** Ends a stuck block from another thread after a while. The time only chooses which way the
    editor gets its answer (its own try of the lock, or waiting for it); no outcome rests on it. */
std::thread releaseAfter (LockHeldElsewhere& block, int milliseconds)
{
    return std::thread ([&block, milliseconds]
                        {
                            juce::Thread::sleep (milliseconds);
                            block.release(); });
}

// A poll whose block ends before the request is seen, or whose 10 ms window the audio thread
// misses on a loaded machine, is answered by the editor itself: the tests ask again until the
// audio thread has answered, at most this often.
constexpr int maxAttempts = 1000;
} // namespace

TEST (DataInterface, WithNothingPendingPollReturnsAtOnceWithoutTheLock)
{
    const Watchdog watchdog;
    ToyChannel channel;
    const LockHeldElsewhere block (channel.lock);

    EXPECT_TRUE (channel.pollReplies());
    EXPECT_TRUE (block.isHeld()) << "the poll waited for the lock";
    EXPECT_TRUE (channel.answeringThreads.empty());
}

TEST (DataInterface, SlotsRequestedInOneTickAreValidAfterThePollAndStaleAfterSendRequests)
{
    ToyChannel channel;
    channel.markPending (3);
    channel.markPending (5);
    channel.markPending (27); // not a slot: ignored
    EXPECT_TRUE (channel.hasPendingRequests());

    EXPECT_TRUE (channel.pollReplies());
    EXPECT_FALSE (channel.hasPendingRequests());
    EXPECT_TRUE (channel.isSlotValid (3));
    EXPECT_TRUE (channel.isSlotValid (5));
    EXPECT_FALSE (channel.isSlotValid (4));
    EXPECT_EQ ((int) channel.getSlotValue (5)[0], 5);

    EXPECT_TRUE (channel.sendRequests());
    EXPECT_FALSE (channel.isSlotValid (3));
    EXPECT_FALSE (channel.isSlotValid (5));
    EXPECT_EQ ((int) channel.getSlotValue (5)[0], 5); // the table keeps the old answer
}

TEST (DataInterface, AVoidAnswerKeepsTheOldEntryButClearsPending)
{
    ToyChannel channel;
    ASSERT_TRUE (channel.requestData (2));

    channel.voidSlot = 2;
    channel.markPending (2);
    channel.pollReplies();

    EXPECT_FALSE (channel.hasPendingRequests());
    EXPECT_FALSE (channel.isSlotValid (2));
    EXPECT_EQ ((int) channel.getSlotValue (2)[0], 2);
    EXPECT_FALSE (channel.requestData (2));
}

TEST (DataInterface, AudioThreadInsideABlockAnswersBetweenSubBlocks)
{
    const Watchdog watchdog;
    ToyChannel channel;
    AudioThread audio (channel);
    int byAudio = 0;

    for (int attempt = 0; attempt < maxAttempts && byAudio == 0; ++attempt)
    {
        audio.waitForABlock();
        channel.markPending (7);
        channel.pollReplies();

        ASSERT_TRUE (channel.isSlotValid (7));
        const auto& answer = channel.getSlotValue (7);
        EXPECT_EQ ((int) answer[1], -(int) answer[2]);

        if (channel.answeringThreads.back() == audio.getId())
            ++byAudio;
    }

    audio.stop();
    EXPECT_EQ (byAudio, 1);
    EXPECT_EQ (channel.besideABlock, 0) << "the editor answered beside a running block";
}

TEST (DataInterface, AnswersReplacedOnTheAudioThreadAreFreedOnTheEditorsThread)
{
    const Watchdog watchdog;
    std::vector<std::thread::id> freeingThreads;
    ToyChannel channel;
    channel.trackedSlot = 6;
    channel.freeingThreads = &freeingThreads;

    {
        AudioThread audio (channel);
        int byAudio = 0;

        for (int attempt = 0; attempt < maxAttempts && byAudio < 4; ++attempt)
        {
            audio.waitForABlock();
            channel.markPending (6);
            channel.pollReplies();
            ASSERT_TRUE (channel.isSlotValid (6));

            if (channel.answeringThreads.back() == audio.getId())
                ++byAudio;
        }

        audio.stop();
        EXPECT_EQ (byAudio, 4);
    }

    ASSERT_FALSE (freeingThreads.empty());

    for (auto thread : freeingThreads)
        EXPECT_EQ (thread, std::this_thread::get_id());
}

TEST (DataInterface, WithoutAnAnswerIn10msTheEditorServesItselfUnderTheLock)
{
    const Watchdog watchdog;
    ToyChannel channel;
    LockHeldElsewhere block (channel.lock); // a block that never serves
    channel.stuckBlock = &block;
    channel.markPending (1);

    auto releaser = releaseAfter (block, 60);
    channel.pollReplies();
    releaser.join();

    EXPECT_TRUE (channel.isSlotValid (1));
    ASSERT_EQ (channel.answeringThreads.size(), 1u);
    EXPECT_EQ (channel.answeringThreads[0], std::this_thread::get_id());
    EXPECT_EQ (channel.besideABlock, 0) << "the editor read the state beside the running block";
    channel.stuckBlock = nullptr;
}

TEST (DataInterface, AFlushServedAfterTheEditorGaveUpIsNotTakenForTheNextAnswer)
{
    const Watchdog watchdog;
    ToyChannel channel;
    bool servedAfterTheEditorGaveUp = false;

    // The audio thread wakes only after the editor has withdrawn its request; on a loaded
    // machine it may wake before, and then it answers, as it should: the scene is played again.
    for (int attempt = 0; attempt < 20 && ! servedAfterTheEditorGaveUp; ++attempt)
    {
        channel.answeringThreads.clear();
        LockHeldElsewhere block (channel.lock);
        channel.markPending (1);

        std::thread late ([&]
                          {
                              playsAudio = true;
                              juce::Thread::sleep (100);
                              channel.serveFlushRequest();
                              block.release(); });

        channel.pollReplies();
        late.join();

        ASSERT_EQ (channel.answeringThreads.size(), 1u);
        servedAfterTheEditorGaveUp = channel.answeringThreads[0] == std::this_thread::get_id();
    }

    ASSERT_TRUE (servedAfterTheEditorGaveUp);

    // The next request, with a silent audio thread, must be answered after the block, not
    // taken as answered by the late flush.
    channel.answeringThreads.clear();
    LockHeldElsewhere block (channel.lock);
    channel.stuckBlock = &block;
    channel.markPending (2);

    auto releaser = releaseAfter (block, 40);
    channel.pollReplies();
    releaser.join();

    EXPECT_TRUE (channel.isSlotValid (2));
    ASSERT_EQ (channel.answeringThreads.size(), 1u);
    EXPECT_EQ (channel.answeringThreads[0], std::this_thread::get_id());
    EXPECT_EQ (channel.besideABlock, 0);
    channel.stuckBlock = nullptr;
}

TEST (DataInterface, CommandsRunUnderTheProcessorLock)
{
    const Watchdog watchdog;
    ToyChannel channel;

    {
        LockHeldElsewhere block (channel.lock);
        channel.stuckBlock = &block;
        auto releaser = releaseAfter (block, 30);
        channel.sendControl (4, "go");
        releaser.join();
        channel.stuckBlock = nullptr;
    }

    EXPECT_EQ (channel.besideABlock, 0) << "the command ran beside the running block";
    ASSERT_EQ (channel.commands.size(), 1u);
    EXPECT_EQ (channel.commands[0].first, 4);
    EXPECT_EQ (channel.commands[0].second.toString(), "go");
}

TEST (DataInterface, StressAudioThreadProcessesWhileTheEditorPolls)
{
    const Watchdog watchdog;
    ToyChannel channel;
    AudioThread audio (channel);
    int answers = 0;
    long byAudio = 0, byEditor = 0;

    const auto tick = [&]
    {
        const auto answersBefore = channel.answeringThreads.size();
        channel.pollReplies();

        for (auto i = answersBefore; i < channel.answeringThreads.size(); ++i)
            ++(channel.answeringThreads[i] == audio.getId() ? byAudio : byEditor);

        for (int slot = 0; slot < 4; ++slot)
        {
            if (channel.isSlotValid (slot))
            {
                const auto& answer = channel.getSlotValue (slot);
                ASSERT_EQ ((int) answer[0], slot);
                ASSERT_EQ ((int) answer[1], -(int) answer[2]);
                ++answers;
            }
        }

        for (int slot = 0; slot < 4; ++slot)
            channel.markPending (slot);

        channel.sendRequests();
    };

    for (int i = 0; i < 500; ++i)
        tick();

    // Both ways of answering must have run. On a loaded machine one of them may not have yet:
    // the editor then polls at the moments that favour it, inside a block or between two.
    for (int attempt = 0; attempt < maxAttempts && byAudio == 0; ++attempt)
    {
        audio.waitForABlock();
        tick();
    }

    for (int attempt = 0; attempt < maxAttempts && byEditor == 0; ++attempt)
    {
        audio.waitForAGap();
        tick();
    }

    audio.stop();
    EXPECT_GT (answers, 0);
    EXPECT_GT (byAudio, 0);
    EXPECT_GT (byEditor, 0);
    EXPECT_EQ (channel.besideABlock, 0) << "the editor answered beside a running block";
}

namespace
{
/** A peer that answers every accepted message through the DSP side's handleMessage. */
struct LoopbackPeer : AudioProcessorRemoteDSP::PeerChannel
{
    explicit LoopbackPeer (ToyChannel& d)
        : dsp (d)
    {
    }

    bool send (juce::int32 id, const juce::var& data) override
    {
        if (refusals > 0)
        {
            --refusals;
            return false;
        }

        auto copy = data;

        if (dsp.handleMessage (id, copy) && id != 0)
            inbox.push_back ({ id, copy });

        return true;
    }

    bool receive (juce::int32& id, juce::var& data) override
    {
        if (inbox.empty())
            return false;

        std::tie (id, data) = inbox.front();
        inbox.pop_front();
        return true;
    }

    ToyChannel& dsp;
    int refusals = 0;
    std::deque<std::pair<juce::int32, juce::var>> inbox;
};
} // namespace

TEST (DataInterface, HandleMessageAnswersRequestsAndCommands)
{
    ToyChannel dsp;

    juce::int32 id = AudioProcessorRemoteDSP::requestMessage;
    juce::var data (juce::Array<juce::var> { 3, "x", 27, 5 });
    ASSERT_TRUE (dsp.handleMessage (id, data));
    EXPECT_EQ (id, AudioProcessorRemoteDSP::replyMessage);
    ASSERT_EQ (data.size(), 4);
    EXPECT_EQ ((int) data[0], 3);
    EXPECT_EQ ((int) data[1][0], 3);
    EXPECT_EQ ((int) data[2], 5);
    EXPECT_EQ ((int) data[3][0], 5);

    struct Case
    {
        juce::int32 id;
        juce::var data;
        bool accepted;
    };

    const Case cases[] = {
        { AudioProcessorRemoteDSP::controlMessage, juce::Array<juce::var> { juce::var (6), juce::var (1.5) }, true },
        { AudioProcessorRemoteDSP::controlMessage, juce::Array<juce::var> { juce::var ("6"), juce::var (1.5) }, false },
        { AudioProcessorRemoteDSP::controlMessage, juce::Array<juce::var> { 6 }, false },
        { AudioProcessorRemoteDSP::controlMessage, juce::Array<juce::var> { juce::var (27), juce::var (1.5) }, false },
        { AudioProcessorRemoteDSP::controlMessage, juce::Array<juce::var> { juce::var (-1), juce::var (1.5) }, false },
        { AudioProcessorRemoteDSP::requestMessage, 3, false },
        { 0x61626364, juce::Array<juce::var> { 1, 2 }, false },
    };

    for (auto& c : cases)
    {
        auto caseId = c.id;
        auto caseData = c.data;
        EXPECT_EQ (dsp.handleMessage (caseId, caseData), c.accepted);

        if (c.accepted)
        {
            EXPECT_EQ (caseId, 0);
            EXPECT_TRUE (caseData.isVoid());
        }
        else
        {
            EXPECT_EQ (caseId, c.id); // a refused message is left as it was
            EXPECT_TRUE (caseData.equalsWithSameType (c.data) || caseData.isArray());
        }
    }

    dsp.sendControl (27, 1); // not a slot: never reaches the DSP
    dsp.sendControl (-1, 1);

    ASSERT_EQ (dsp.commands.size(), 1u);
    EXPECT_EQ (dsp.commands[0].first, 6);
}

TEST (DataInterface, PeerModeCarriesRequestsRepliesAndCommands)
{
    ToyChannel editor, dsp;
    LoopbackPeer peer (dsp);
    editor.setPeerChannel (&peer);

    peer.refusals = 3; // retried 1 ms apart
    EXPECT_TRUE (editor.requestData (9));
    EXPECT_TRUE (editor.isSlotValid (9));
    EXPECT_EQ ((int) editor.getSlotValue (9)[0], 9);
    EXPECT_TRUE (editor.answeringThreads.empty()); // answered by the other side

    editor.sendControl (2, 7);
    ASSERT_EQ (dsp.commands.size(), 1u);
    EXPECT_TRUE (editor.commands.empty());

    // A reply for a slot nobody asked for is ignored.
    peer.inbox.push_back ({ AudioProcessorRemoteDSP::replyMessage, juce::Array<juce::var> { 11, 1, 12 } });
    EXPECT_TRUE (editor.pollReplies());
    EXPECT_FALSE (editor.isSlotValid (11));
    EXPECT_FALSE (editor.pollReplies()); // nothing waiting

    peer.refusals = 1000;
    EXPECT_FALSE (editor.requestData (4));
}
