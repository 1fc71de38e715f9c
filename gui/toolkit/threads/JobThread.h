#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

/** One thread running jobs in the order they were added. Stopping waits for the thread for as
    long as it takes: juce::ThreadPool kills a thread that has not ended within half a second
    of being told to, which on a loaded machine happens to an idle thread not yet scheduled,
    and the kill takes the process down.
*/
class JobThread : private juce::Thread
{
public:
    explicit JobThread (const juce::String& name);

    /** Asks the running job to end (juce::Thread::currentThreadShouldExit), drops the jobs not
        begun, then waits for the running one and for the thread to end, however long they take.
    */
    ~JobThread() override;

    /** Runs the job after those added before it; the job is also destroyed on the thread. */
    void addJob (std::function<void()> job);

    /** Drops the jobs not begun (on the calling thread) and waits for the running one. */
    void removeAllJobs();

    /** The jobs waiting and the one running. */
    int getNumJobs() const;

private:
    void run() override;
    void dropWaitingJobs();

    mutable std::mutex lock;
    std::condition_variable jobEnded;
    std::deque<std::function<void()>> jobs;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE (JobThread)
};
