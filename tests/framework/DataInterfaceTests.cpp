#include "framework/DataInterface.h"

#include <gtest/gtest.h>

#include <deque>
#include <thread>

namespace
{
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

        if (slot == voidSlot)
            return {};

        if (slot == trackedSlot)
            return juce::var (new TrackedAnswer (*freeingThreads));

        // A torn read of the DSP state would break first == -second.
        return juce::Array<juce::var> { slot, dspFirst, dspSecond };
    }

    void setData (int slot, const juce::var& value) override { commands.push_back ({ slot, value }); }

    /** One sub-block of "processing": the editor must never see the state half written. */
    void processSubBlock()
    {
        ++dspFirst;
        dspSecond = -dspFirst;
        serveFlushRequest();
    }

    int dspFirst = 0, dspSecond = 0;
    int voidSlot = -1, trackedSlot = -1;
    std::vector<std::thread::id>* freeingThreads = nullptr; // outlives the channel's table
    std::vector<std::thread::id> answeringThreads;
    std::vector<std::pair<int, juce::var>> commands;
};

/** Holds the processor lock on its own thread, as an audio thread does during a block. */
struct BusyAudioThread
{
    BusyAudioThread (ToyChannel& c, bool serves)
        : channel (c)
        , serving (serves)
    {
        thread = std::thread ([this]
                              {
                                  const juce::ScopedLock sl (channel.lock);
                                  locked = true;

                                  while (! stop)
                                  {
                                      if (serving)
                                          channel.processSubBlock();

                                      std::this_thread::yield();
                                  } });

        while (! locked)
            std::this_thread::yield();
    }

    ~BusyAudioThread()
    {
        release();

        if (releaser.joinable())
            releaser.join();
    }

    /** Ends the block after a while, from yet another thread. */
    void releaseAfter (int milliseconds)
    {
        releaser = std::thread ([this, milliseconds]
                                {
                                    juce::Thread::sleep (milliseconds);
                                    stop = true; });
    }

    void release()
    {
        stop = true;

        if (thread.joinable())
            thread.join();
    }

    ToyChannel& channel;
    bool serving;
    std::atomic<bool> locked { false }, stop { false };
    std::thread thread, releaser;
};

double millisecondsOf (const std::function<void()>& f)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    f();
    return juce::Time::getMillisecondCounterHiRes() - start;
}
} // namespace

TEST (DataInterface, WithNothingPendingPollReturnsAtOnceWithoutTheLock)
{
    ToyChannel channel;
    BusyAudioThread audio (channel, false);

    EXPECT_LT (millisecondsOf ([&]
                               { EXPECT_TRUE (channel.pollReplies()); }),
               50.0);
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
    ToyChannel channel;
    BusyAudioThread audio (channel, true);
    const auto audioThread = audio.thread.get_id();

    channel.markPending (7);
    channel.pollReplies();

    EXPECT_TRUE (channel.isSlotValid (7));
    ASSERT_EQ (channel.answeringThreads.size(), 1u);
    EXPECT_EQ (channel.answeringThreads[0], audioThread);
    const auto& answer = channel.getSlotValue (7);
    EXPECT_EQ ((int) answer[1], -(int) answer[2]);
}

TEST (DataInterface, AnswersReplacedOnTheAudioThreadAreFreedOnTheEditorsThread)
{
    std::vector<std::thread::id> freeingThreads;
    ToyChannel channel;
    channel.trackedSlot = 6;
    channel.freeingThreads = &freeingThreads;

    {
        BusyAudioThread audio (channel, true);

        for (int tick = 0; tick < 4; ++tick)
        {
            channel.markPending (6);
            channel.pollReplies();
            ASSERT_TRUE (channel.isSlotValid (6));
        }

        EXPECT_EQ (channel.answeringThreads, std::vector<std::thread::id> (4, audio.thread.get_id()));
    }

    ASSERT_FALSE (freeingThreads.empty());

    for (auto thread : freeingThreads)
        EXPECT_EQ (thread, std::this_thread::get_id());
}

TEST (DataInterface, WithoutAnAnswerIn10msTheEditorServesItselfUnderTheLock)
{
    ToyChannel channel;
    BusyAudioThread audio (channel, false);
    channel.markPending (1);

    audio.releaseAfter (60);

    const auto elapsed = millisecondsOf ([&]
                                         { channel.pollReplies(); });

    EXPECT_GE (elapsed, 50.0); // it waited for the lock rather than reading beside the block
    EXPECT_TRUE (channel.isSlotValid (1));
    ASSERT_EQ (channel.answeringThreads.size(), 1u);
    EXPECT_EQ (channel.answeringThreads[0], std::this_thread::get_id());
}

TEST (DataInterface, AFlushServedAfterTheEditorGaveUpIsNotTakenForTheNextAnswer)
{
    ToyChannel channel;

    {
        // The audio thread wakes only after the editor has withdrawn its request.
        BusyAudioThread audio (channel, false);
        channel.markPending (1);

        std::thread late ([&]
                          {
                              juce::Thread::sleep (100);
                              channel.serveFlushRequest();
                              audio.stop = true; });

        channel.pollReplies();
        late.join();
    }

    EXPECT_EQ (channel.answeringThreads.size(), 1u);
    EXPECT_EQ (channel.answeringThreads[0], std::this_thread::get_id());

    // The next request, with a silent audio thread, must wait for the lock again.
    channel.answeringThreads.clear();
    BusyAudioThread audio (channel, false);
    channel.markPending (2);

    audio.releaseAfter (40);

    EXPECT_GE (millisecondsOf ([&]
                               { channel.pollReplies(); }),
               30.0);
    EXPECT_TRUE (channel.isSlotValid (2));
}

TEST (DataInterface, CommandsRunUnderTheProcessorLock)
{
    ToyChannel channel;

    {
        BusyAudioThread audio (channel, false);
        audio.releaseAfter (30);

        EXPECT_GE (millisecondsOf ([&]
                                   { channel.sendControl (4, "go"); }),
                   20.0);
    }

    ASSERT_EQ (channel.commands.size(), 1u);
    EXPECT_EQ (channel.commands[0].first, 4);
    EXPECT_EQ (channel.commands[0].second.toString(), "go");
}

TEST (DataInterface, StressAudioThreadProcessesWhileTheEditorPolls)
{
    ToyChannel channel;
    std::atomic<bool> stop { false };

    std::thread audio ([&]
                       {
                           while (! stop)
                           {
                               {
                                   const juce::ScopedLock sl (channel.lock);

                                   for (int subBlock = 0; subBlock < 16; ++subBlock)
                                       channel.processSubBlock();
                               }

                               std::this_thread::yield();
                           } });

    int answers = 0;
    const auto end = juce::Time::getMillisecondCounter() + 500;

    while (juce::Time::getMillisecondCounter() < end)
    {
        channel.pollReplies();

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
    }

    stop = true;
    const auto audioThread = audio.get_id();
    audio.join();
    EXPECT_GT (answers, 0);

    // Both ways of answering ran: by the audio thread inside its block, and by the editor.
    const auto byAudio = std::count (channel.answeringThreads.begin(), channel.answeringThreads.end(), audioThread);
    EXPECT_GT (byAudio, 0);
    EXPECT_LT (byAudio, (long) channel.answeringThreads.size());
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
