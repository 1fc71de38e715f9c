#include "TestProcessor.h"
#include "common/MessageLoop.h"
#include "common/Watchdog.h"

#include "framework/host/HostStepReports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace
{
/** Whether the thread of this process is asleep in a wait of its own (not merely waiting for
    a CPU), as the system's scheduler has it. */
bool isAsleep (pid_t thread)
{
    std::ifstream file ("/proc/self/task/" + std::to_string (thread) + "/stat");
    const std::string stat { std::istreambuf_iterator<char> (file), {} };

    // The state follows the command name, which is in brackets and may hold anything.
    const auto nameEnd = stat.rfind (')');
    return nameEnd != std::string::npos && nameEnd + 2 < stat.size() && stat[nameEnd + 2] == 'S';
}

/** Counts the sends and notes whether each came on the message thread and before the
    flushing thread had returned. */
struct Sends
{
    std::atomic<int> count { 0 };
    std::atomic<bool> offMessageThread { false };
    std::atomic<bool> afterFlushReturned { false };
    std::atomic<bool> flushReturned { false };

    std::function<void()> sender()
    {
        return [this]
        {
            ++count;
            offMessageThread = offMessageThread || ! juce::MessageManager::existsAndIsCurrentThread();
            afterFlushReturned = afterFlushReturned || flushReturned;
        };
    }
};
} // namespace

TEST (HostStepReports, SendOnlyWhatIsPendingAndOnlyOnce)
{
    Sends sends;
    HostStepReports reports (sends.sender());

    EXPECT_TRUE (reports.flush (0));
    EXPECT_EQ (sends.count, 0) << "nothing was marked";

    reports.markPending();
    reports.markPending();
    EXPECT_TRUE (reports.flush (0));
    EXPECT_TRUE (reports.flush (0));
    EXPECT_EQ (sends.count, 1);

    reports.markPending();
    reports.clearPending();
    EXPECT_TRUE (reports.flush (0));
    EXPECT_EQ (sends.count, 1) << "cleared marks are not sent";
}

TEST (HostStepReports, AFlushOnAnotherThreadSendsOnTheMessageThreadBeforeItReturns)
{
    const Watchdog watchdog;
    Sends sends;
    HostStepReports reports (sends.sender());
    reports.markPending();

    std::atomic<bool> answer { false };
    std::thread saver ([&]
                       {
                           answer = reports.flush (600000);
                           sends.flushReturned = true; });

    EXPECT_TRUE (runMessagesUntil ([&]
                                   { return sends.flushReturned.load(); }));
    saver.join();

    EXPECT_TRUE (answer);
    EXPECT_EQ (sends.count, 1);
    EXPECT_FALSE (sends.offMessageThread);
    EXPECT_FALSE (sends.afterFlushReturned);
}

TEST (HostStepReports, AReportTheMessageThreadTakesLateIsSentThenOrNotAtAllOnceItsOwnerIsGone)
{
    for (const bool ownerLeavesFirst : { false, true })
    {
        Sends sends;
        auto reports = std::make_unique<HostStepReports> (sends.sender());
        reports->markPending();

        // The message thread is busy in this test: the flush gives up at once.
        bool answer = true;
        std::thread saver ([&]
                           { answer = reports->flush (0); });
        saver.join();
        EXPECT_FALSE (answer);
        EXPECT_EQ (sends.count, 0);

        if (ownerLeavesFirst)
            reports.reset();

        dispatchPendingMessages();
        EXPECT_EQ (sends.count, ownerLeavesFirst ? 0 : 1) << "owner leaves first: " << ownerLeavesFirst;
    }
}

TEST (HostStepReports, AProgramsReportsGoOutBeforeTheCallReturnsOrNeverUntilTheNextFlush)
{
    const Watchdog watchdog;
    Sends sends;
    HostStepReports reports (sends.sender());

    EXPECT_TRUE (reports.sendBeforeReturning (0));
    EXPECT_EQ (sends.count, 1) << "on the message thread it sends at once";

    // From another thread, while the message thread runs: sent before the call returns, so that
    // the host holds the values before it writes its next ones.
    std::atomic<bool> answer { false };
    std::thread host ([&]
                      {
                          answer = reports.sendBeforeReturning (600000);
                          sends.flushReturned = true; });
    EXPECT_TRUE (runMessagesUntil ([&]
                                   { return sends.flushReturned.load(); }));
    host.join();
    EXPECT_TRUE (answer);
    EXPECT_EQ (sends.count, 2);
    EXPECT_FALSE (sends.afterFlushReturned);

    // The message thread is busy here: the call gives up, and what it posted never lands after
    // what the host does next. The marks wait for the next flush.
    std::thread late ([&]
                      { answer = reports.sendBeforeReturning (0); });
    late.join();
    EXPECT_FALSE (answer);
    dispatchPendingMessages();
    EXPECT_EQ (sends.count, 2);
    EXPECT_TRUE (reports.isPending());
    EXPECT_TRUE (reports.flush (0));
    EXPECT_EQ (sends.count, 3);
    EXPECT_FALSE (sends.offMessageThread);
}

TEST (HostStepReports, AFlushWaitsForAReportPostedBeforeItAndARestoreVoidsOneStillOnItsWay)
{
    const auto postFromAnotherThread = [] (HostStepReports& reports)
    {
        reports.markPending();
        std::thread host ([&]
                          { reports.flush (0); });
        host.join();
    };

    const auto flushFromAnotherThread = [] (HostStepReports& reports)
    {
        bool answer = false;
        std::thread saver ([&]
                           { answer = reports.flush (0); });
        saver.join();
        return answer;
    };

    Sends sends;
    HostStepReports reports (sends.sender());

    // The program's report is on its way, its marks taken: a save still waits for it. The
    // message thread is busy here, so the flush gives up at once and says so.
    postFromAnotherThread (reports);
    EXPECT_FALSE (flushFromAnotherThread (reports));
    dispatchPendingMessages();
    EXPECT_EQ (sends.count, 2);
    EXPECT_TRUE (flushFromAnotherThread (reports)) << "nothing is on its way any more";

    // A restore comes between the post and its arrival: it sends nothing; later ones do.
    postFromAnotherThread (reports);
    reports.voidPosted();
    dispatchPendingMessages();
    EXPECT_EQ (sends.count, 2);

    postFromAnotherThread (reports);
    dispatchPendingMessages();
    EXPECT_EQ (sends.count, 3);
    EXPECT_FALSE (sends.offMessageThread);
}

TEST (HostStepReports, ARestoreReturnsOnlyOnceAReportBeingSentHasGone)
{
    const Watchdog watchdog;
    std::atomic<pid_t> restorerId { 0 };
    std::atomic<bool> restoring { false }, voidReturned { false }, voidReturnedDuringSend { false };
    juce::WaitableEvent sending;
    std::thread restorer;

    HostStepReports reports ([&]
                             {
                                 // The host restores while the report goes out. The send ends
                                 // only once the restorer sleeps inside voidPosted, which nothing
                                 // else on its way there does, or once voidPosted has returned.
                                 sending.signal();

                                 while (! restoring)
                                     std::this_thread::yield();

                                 while (! voidReturned && ! isAsleep (restorerId))
                                     std::this_thread::yield();

                                 voidReturnedDuringSend = voidReturned.load(); });

    restorer = std::thread ([&]
                            {
                                restorerId = (pid_t) syscall (SYS_gettid);
                                sending.wait();
                                restoring = true;
                                reports.voidPosted (600000);
                                voidReturned = true; });

    reports.markPending();
    EXPECT_TRUE (reports.flush (0)); // on the message thread: sends now
    restorer.join();

    EXPECT_TRUE (voidReturned);
    EXPECT_FALSE (voidReturnedDuringSend);
}
