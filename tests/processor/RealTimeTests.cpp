#include "DiscSideRig.h"
#include "common/AllocationCounter.h"
#include "common/LockHeldElsewhere.h"
#include "common/TemporaryHome.h"
#include "framework/settings/SettingsStore.h"
#include "processor/ParameterTable.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>

#include <sys/resource.h>

namespace
{
/** A processor run as a wrapper runs it: every block under the callback lock. */
class HostedProcessor
{
public:
    HostedProcessor (double sampleRate, int blockSize, int quality = 1)
        : buffer (2, blockSize)
    {
        processor.getParamController().setParameterFromHost (qualityIndex, (float) quality);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    /** Host automation arrives on the audio thread inside the callback lock, and the adaptor
        dispatches it there at once; a change the adaptor could not dispatch waits for the
        rotating poll between sub-blocks instead. */
    void change (int index, float normalised, bool fromTheHostsAudioThread)
    {
        if (fromTheHostsAudioThread)
        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.getParameters()[index]->setValue (normalised);
        }
        else
        {
            processor.getParamController().setParameterFromHost (index, normalised);
        }
    }

    /** Enough blocks for the poll to visit every parameter (43 x 32 frames) and then some. */
    void processRound()
    {
        for (int frames = 0; frames < 3 * parameterCount * 32; frames += buffer.getNumSamples())
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, 0.25f * std::sin (0.05f * (float) (phase + i)));

            phase += buffer.getNumSamples();

            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (buffer, midi);
        }
    }

    TemporaryHome home;
    QvnCorvantaVmAudioProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    int phase = 0;
};

/** Page faults the calling thread has taken that needed no disk: its first touches of memory. */
long minorFaultsOfThisThread()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

/** Touches this much of the calling thread's stack, as a host's long-running audio thread has
    long since done. */
__attribute__ ((noinline)) void touchStack()
{
    volatile char stack[256 * 1024];

    for (size_t i = 0; i < sizeof (stack); i += 64)
        stack[i] = 0;
}
} // namespace

// A quality change automated by the host reaches the engine on the audio thread: the engine
// is prepared again there, so prepare must have sized the buffers of every quality.
TEST (RealTime, AQualityChangeOnTheAudioThreadAllocatesNothingAndRequestsTheNewLatency)
{
    {
        // Every form of new is counted, and only on the counting thread.
        struct alignas (64) Aligned
        {
            char bytes[64];
        };

        std::atomic<bool> go { false };
        std::thread other ([&go]
                           {
                               while (! go)
                                   std::this_thread::yield();

                               delete new int (0); });

        // Kept in volatile pointers, so that the compiler cannot drop a pair of new and delete.
        const AllocationCounter counted;
        int* volatile single = new int (1);
        int* volatile array = new int[2];
        int* volatile nothrow = new (std::nothrow) int (3);
        Aligned* volatile aligned = new Aligned;
        Aligned* volatile alignedArray = new (std::nothrow) Aligned[2];
        delete single;
        delete[] array;
        delete nothrow;
        delete aligned;
        delete[] alignedArray;
        go = true;
        other.join();
        ASSERT_EQ (counted.get(), 5) << "the counter misses allocations or counts another thread's";
    }

    for (const auto rate : { 44100.0, 48000.0, 88200.0, 96000.0 })
    {
        for (const auto first : { 0, 1 })
        {
            HostedProcessor hosted (rate, 100, first);
            auto& engine = hosted.processor.getEngine();
            ASSERT_EQ ((int) engine.getQuality(), first);
            hosted.processRound();

            for (const auto quality : { 1 - first, first, 1 - first, first })
            {
                const auto requestedBefore = hosted.processor.getRequestedLatency();
                const auto fromTheAudioThread = quality == first;
                int allocations = 0;

                {
                    const AllocationCounter counted;
                    hosted.change (qualityIndex, (float) quality, fromTheAudioThread);
                    hosted.processRound();
                    allocations = counted.get();
                }

                const auto latency = (int) engine.getLatencySamples();
                EXPECT_EQ (allocations, 0) << rate << " Hz, quality " << first << " to " << quality << (fromTheAudioThread ? " by the host" : " by the poll");
                EXPECT_EQ ((int) engine.getQuality(), quality);
                EXPECT_EQ (hosted.processor.getRequestedLatency(), latency);
                EXPECT_EQ (hosted.processor.takePendingLatencyChange (true), latency != requestedBefore) << rate << " Hz";
            }
        }
    }
}

// Every parameter the audio thread dispatches, each moved away from its default and back.
TEST (RealTime, ParameterChangesDispatchedOnTheAudioThreadAllocateNothing)
{
    HostedProcessor hosted (48000.0, 512);
    hosted.processRound();
    auto& params = hosted.processor.getParamController();

    for (int index = 0; index < parameterCount; ++index)
    {
        const auto initial = params.getNormalisedValue (index);

        for (const auto fromTheAudioThread : { true, false })
        {
            for (const auto value : { initial < 0.5f ? 1.0f : 0.0f, 0.3f, initial })
            {
                int allocations = 0;

                {
                    const AllocationCounter counted;
                    hosted.change (index, value, fromTheAudioThread);
                    hosted.processRound();
                    allocations = counted.get();
                }

                EXPECT_EQ (allocations, 0) << params.getParameter (index).getID() << " at " << value
                                           << (fromTheAudioThread ? " by the host" : " by the poll");
            }
        }
    }
}

// The locks other threads hold for long (the engine lock during a restore or the model refresh,
// the controller lock during preset loads, the settings locks during file writes) never stop a
// block; only a quality change enters the engine lock. The locks are taken afresh for each
// parameter, so that the holder's watchdog bounds one parameter's rounds, not the whole sweep
// (which takes minutes under a sanitizer on a loaded machine).
TEST (RealTime, BlocksAndParameterChangesRunWhileOtherThreadsHoldTheirLocks)
{
    HostedProcessor hosted (48000.0, 512);
    hosted.processRound();
    auto& params = hosted.processor.getParamController();

    for (int index = 0; index < parameterCount; ++index)
    {
        if (index == qualityIndex)
            continue;

        const auto initial = params.getNormalisedValue (index);
        const LockHeldElsewhere others ({ &hosted.processor.getEngineLock(),
                                          &params.getLock(),
                                          &SettingsStore::getStoreLock(),
                                          &SettingsStore::getFileLock() });

        for (const auto fromTheAudioThread : { true, false })
        {
            hosted.change (index, initial < 0.5f ? 1.0f : 0.0f, fromTheAudioThread);
            hosted.processRound();
            hosted.change (index, initial, fromTheAudioThread);
            hosted.processRound();
        }

        ASSERT_TRUE (others.isHeld()) << "a block waited for a lock another thread held, "
                                      << params.getParameter (index).getID();
    }
}

// The play head crosses into side B while other threads hold the engine and controller locks:
// the audio thread only notes the side, allocating nothing and waiting for nothing; the message
// thread makes B live afterwards.
TEST (RealTime, CrossingIntoAnotherSideAllocatesAndWaitsOnNothing)
{
    DiscSideRig rig;
    rig.layOutSides ({ { 0.0, 60.0 }, { 61.0, 120.0 } });
    rig.processor.selectSide (1);
    rig.setText (discSpeedRPMIndex, "45");
    rig.processor.selectSide (0);

    rig.playHead.seconds = 30.0;
    rig.process (8, 0.2f);

    LockHeldElsewhere others ({ &rig.processor.getEngineLock(), &rig.params.getLock() });
    int allocations = -1;

    {
        const AllocationCounter counted;

        for (int block = 0; block < 400; ++block)
        {
            rig.playHead.seconds = 58.0 + block * DiscSideRig::blockSize / DiscSideRig::sampleRate;
            rig.process (1, 0.2f);
        }

        allocations = counted.get();
    }

    EXPECT_TRUE (others.isHeld()) << "a block waited for a lock another thread held";
    others.release();

    EXPECT_EQ (allocations, 0);
    EXPECT_GT (rig.playHead.seconds.load(), 61.0);
    EXPECT_EQ (rig.processor.getSelectedSide(), 0) << "the audio thread switched sides itself";

    rig.processor.followPendingSide();
    EXPECT_EQ (rig.processor.getSelectedSide(), 1);
    EXPECT_EQ (rig.params.getCurrentValueText (discSpeedRPMIndex), "45");
}

// A side may span hours: playing on from anywhere in it, the audio thread finds room for the
// block statistics there without allocating.
TEST (RealTime, PlayingIntoTheUnplayedHoursOfALongSideAllocatesNothing)
{
    DiscSideRig rig;
    rig.setLiveSpan (0.0, 7200.0);
    rig.playHead.seconds = 1.0;
    rig.process (8, 0.2f);

    const double starts[] = { 1800.0, 3600.0, 5400.0 };
    const int blocks = 40;
    int allocations = -1;

    {
        const AllocationCounter counted;

        for (const double start : starts)
        {
            for (int block = 0; block < blocks; ++block)
            {
                rig.playHead.seconds = start + block * DiscSideRig::blockSize / DiscSideRig::sampleRate;
                rig.process (1, 0.2f);
            }
        }

        allocations = counted.get();
    }

    EXPECT_EQ (allocations, 0);

    SideBlockStatistics statistics;
    rig.processor.getEngine().getLathe().getSide (0).copyStatisticsInto (statistics);

    // Each stretch, less the lathe's lead and settling after the jump, is analysed.
    for (const double start : starts)
    {
        int analysed = 0;

        for (auto k = (int) ((start - 1.0) * 195.0); k < (int) ((start + 1.0) * 195.0); ++k)
            analysed += statistics.hasData (k) ? 1 : 0;

        EXPECT_GT (analysed, 0) << start << " s";
    }
}

// Prepare commits every page the audio thread writes: the groove record, the rings and the room
// reserved for the quality it may switch to. A page the audio thread touched first would cost it
// a page fault, an allocation in all but name. The audio thread is a fresh thread, so its own
// stack is touched first, as a host's long-running audio thread has.
TEST (RealTime, TheAudioThreadTouchesNoFreshPageAfterPrepare)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory takes its own faults on first access";
#endif
    HostedProcessor hosted (48000.0, 512, 0);
    auto& params = hosted.processor.getParamController();
    float hifi = 0.0f;
    ASSERT_TRUE (params.getNormalisedForText (pickupTypeIndex, "Pickup: Hifi", hifi));
    params.setParameterFromHost (pickupTypeIndex, hifi);
    hosted.processor.dispatchAllParameterChanges();

    long faults = -1;

    std::thread audio ([&]
                       {
                           touchStack();
                           const auto before = minorFaultsOfThisThread();

                           // About 3.4 s: "Eco" fills part of the groove record, then
                           // "Precise", switched to on this thread, runs the lathe at twice the
                           // rate through the room reserved for it.
                           for (int round = 0; round < 40; ++round)
                           {
                               if (round == 10)
                                   hosted.change (qualityIndex, 1.0f, true);

                               hosted.processRound();
                           }

                           faults = minorFaultsOfThisThread() - before; });
    audio.join();

    ASSERT_EQ ((int) hosted.processor.getEngine().getQuality(), 1);
    EXPECT_LE (faults, 16);
    RecordProperty ("minor_faults", std::to_string (faults));
}
