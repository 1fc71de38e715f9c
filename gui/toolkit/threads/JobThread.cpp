#include "gui/toolkit/threads/JobThread.h"

JobThread::JobThread (const juce::String& name)
    : juce::Thread (name)
{
    startThread();
}

JobThread::~JobThread()
{
    // A running job may end early on juce::Thread::currentThreadShouldExit(); none begins after.
    signalThreadShouldExit();
    dropWaitingJobs();
    // No time-out: the job ends on its own, and the loop as soon as the thread is scheduled.
    stopThread (-1);
}

void JobThread::addJob (std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        jobs.push_back (std::move (job));
    }

    notify();
}

void JobThread::dropWaitingJobs()
{
    std::deque<std::function<void()>> dropped;
    const std::lock_guard<std::mutex> guard (lock);
    dropped.swap (jobs);
}

void JobThread::removeAllJobs()
{
    std::deque<std::function<void()>> dropped;
    std::unique_lock<std::mutex> guard (lock);
    dropped.swap (jobs);
    jobEnded.wait (guard, [this]
                   { return ! running; });
    guard.unlock();
}

int JobThread::getNumJobs() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) jobs.size() + (running ? 1 : 0);
}

void JobThread::run()
{
    while (! threadShouldExit())
    {
        std::function<void()> job;

        {
            const std::lock_guard<std::mutex> guard (lock);

            if (! jobs.empty())
            {
                job = std::move (jobs.front());
                jobs.pop_front();
                running = true;
            }
        }

        if (job == nullptr)
        {
            // A notify between the look and the wait is kept for the wait.
            wait (-1);
            continue;
        }

        job();
        job = nullptr;

        {
            const std::lock_guard<std::mutex> guard (lock);
            running = false;
        }

        jobEnded.notify_all();
    }
}
