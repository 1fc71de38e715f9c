#include <gtest/gtest.h>

#include "common/Watchdog.h"
#include "gui/toolkit/threads/JobThread.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
/** Runs on the thread that destroys it. */
struct DestructionThread
{
    std::atomic<std::thread::id>& where;
    ~DestructionThread() { where = std::this_thread::get_id(); }
};
} // namespace

TEST (JobThread, RunsJobsInOrderAndDestroysThemOnItsThread)
{
    const Watchdog watchdog;
    std::vector<int> order;
    std::atomic<std::thread::id> ranOn, destroyedOn;
    juce::WaitableEvent lastDone;

    {
        JobThread thread ("jobs");

        for (int i = 0; i < 5; ++i)
            thread.addJob ([i, &order]
                           { order.push_back (i); });

        thread.addJob ([&ranOn, held = std::make_shared<DestructionThread> (DestructionThread { destroyedOn })]
                       { ranOn = std::this_thread::get_id(); });
        thread.addJob ([&lastDone]
                       { lastDone.signal(); });
        lastDone.wait (-1);
        thread.removeAllJobs();
        EXPECT_EQ (thread.getNumJobs(), 0);
    }

    EXPECT_EQ (order, (std::vector<int> { 0, 1, 2, 3, 4 }));
    EXPECT_NE (ranOn.load(), std::this_thread::get_id());
    EXPECT_EQ (destroyedOn.load(), ranOn.load());
}

TEST (JobThread, RemovingDropsWaitingJobsAndWaitsForTheRunningOne)
{
    const Watchdog watchdog;
    JobThread thread ("jobs");
    juce::WaitableEvent started, gate;
    std::atomic<bool> runningEnded { false }, droppedRan { false };

    thread.addJob ([&]
                   {
                       started.signal();
                       gate.wait (-1);
                       runningEnded = true; });
    thread.addJob ([&droppedRan]
                   { droppedRan = true; });
    started.wait (-1);
    EXPECT_EQ (thread.getNumJobs(), 2);

    std::thread remover ([&thread]
                         { thread.removeAllJobs(); });

    // The waiting job is dropped first; only then may the running one end.
    while (thread.getNumJobs() != 1)
        juce::Thread::sleep (1);

    gate.signal();
    remover.join();

    EXPECT_TRUE (runningEnded.load()) << "returned before the running job ended";
    EXPECT_EQ (thread.getNumJobs(), 0);
    EXPECT_FALSE (droppedRan.load());
}

// A loaded machine may leave the thread unscheduled for longer than any time-out; here its job
// holds it past JUCE's kill limits (0.5 s in a pool, 2 s elsewhere) after it was told to stop.
// A kill would let the destruction return first, or end the process. Only atomics are shared
// with the job: a killed thread leaves the locks it held taken.
TEST (JobThread, DestructionWaitsForASlowThreadWithoutAKill)
{
    const Watchdog watchdog;
    auto thread = std::make_unique<JobThread> ("jobs");
    std::atomic<bool> started { false }, told { false }, open { false };
    std::atomic<int> step { 0 }, jobEndedAt { 0 }, destroyedAt { 0 };

    thread->addJob ([&]
                    {
                        started = true;

                        while (! juce::Thread::currentThreadShouldExit())
                            juce::Thread::sleep (1);

                        told = true;

                        while (! open)
                            juce::Thread::sleep (1);

                        jobEndedAt = ++step; });

    // A job not begun would be dropped.
    while (! started)
        juce::Thread::sleep (1);

    std::thread destroyer ([&]
                           {
                               thread.reset();
                               destroyedAt = ++step; });

    while (! told)
        juce::Thread::sleep (1);

    // Longer than the longest kill limit, unless a kill ends it; the order alone decides.
    for (int i = 0; i < 2500 && destroyedAt == 0; ++i)
        juce::Thread::sleep (1);

    open = true;
    destroyer.join();

    EXPECT_EQ (jobEndedAt.load(), 1);
    EXPECT_EQ (destroyedAt.load(), 2);
}
