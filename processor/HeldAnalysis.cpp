/*
 * Passes one restore's undecoded statistics to whichever thread decodes them, and tells whether
 * they still apply. makeJob stamps a job with the generation and the clear counts, hold puts it in
 * the single waiting slot, begin gives it to one taker, and finish empties the slot and wakes the
 * waiters. The clear counts rest on the caller's engine lock, the slot and the gate on the lock
 * here.
 */
#include "processor/HeldAnalysis.h"

void HeldAnalysis::noteSideCleared (int side) noexcept
{
    if (juce::isPositiveAndBelow (side, maxSides))
        ++sideClears[(size_t) side];
}

std::shared_ptr<HeldAnalysis::Job> HeldAnalysis::makeJob (std::vector<StateChunk::HeldBack::Value> text, std::vector<int> blockCounts) const
{
    auto job = std::make_shared<Job>();
    job->generation = generation.load();
    job->text = std::move (text);
    job->blockCounts = std::move (blockCounts);
    job->clears = sideClears;
    return job;
}

bool HeldAnalysis::isSideCleared (const Job& job, int side) const noexcept
{
    return juce::isPositiveAndBelow (side, maxSides) && sideClears[(size_t) side] != job.clears[(size_t) side];
}

void HeldAnalysis::hold (std::shared_ptr<Job> job)
{
    const std::lock_guard<std::mutex> hold (lock);
    waiting = std::move (job);
}

std::shared_ptr<HeldAnalysis::Job> HeldAnalysis::current()
{
    const std::lock_guard<std::mutex> hold (lock);
    return waiting;
}

std::shared_ptr<HeldAnalysis::Job> HeldAnalysis::begin (std::function<void()>& gate)
{
    std::shared_ptr<Job> job;

    {
        const std::lock_guard<std::mutex> hold (lock);
        job = waiting;
        gate = readGate;
    }

    // The exchange lets one caller win. The job stays in the slot while it is decoded, so
    // isPending reports it until finish.
    if (job == nullptr || job->started.exchange (true))
        return nullptr;

    return job;
}

void HeldAnalysis::finish (const std::shared_ptr<Job>& job)
{
    {
        const std::lock_guard<std::mutex> hold (lock);

        // A newer restore may have put its own job here meanwhile, which must stay.
        if (waiting == job)
            waiting.reset();
    }

    done.notify_all();
}

bool HeldAnalysis::isPending()
{
    const std::lock_guard<std::mutex> hold (lock);
    return waiting != nullptr;
}

void HeldAnalysis::waitUntilDone (std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> hold (lock);
    done.wait_for (hold, bound, [this]
                   { return waiting == nullptr; });
}

void HeldAnalysis::setGate (std::function<void()> gate)
{
    const std::lock_guard<std::mutex> hold (lock);
    readGate = std::move (gate);
}
