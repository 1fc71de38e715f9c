#pragma once

#include "framework/state/StateChunk.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/** The sides' long statistics that a restore held back in their saved text, waiting to be
    decoded off the host's thread and installed, and what decides whether they still apply.

    A job is void once the sides are restored or laid out anew after it (the generation moves
    on), and a side cleared for a new cut since the restore takes none of its part. The job
    itself is handed over under a lock of its own, never held with another lock.
*/
class HeldAnalysis
{
public:
    static constexpr int maxSides = 8;

    /** One restore's held statistics. */
    struct Job
    {
        juce::uint32 generation = 0;
        std::vector<StateChunk::HeldBack::Value> text; // per side; null where none was held back
        std::vector<int> blockCounts; // per side, at the restore
        std::array<juce::uint32, maxSides> clears {}; // the sides' clear counts at the restore
        std::atomic<bool> started { false };
        bool installed = false; // under the processor's callback and engine locks
    };

    /** Under the processor's callback and engine locks: the sides are restored or laid out
        anew, and any job made before is void. */
    void advanceGeneration() noexcept { ++generation; }

    /** Under the engine lock: a side's statistics were cleared for a new cut. */
    void noteSideCleared (int side) noexcept;

    /** A job for the current generation and clear counts. Under the engine lock. */
    std::shared_ptr<Job> makeJob (std::vector<StateChunk::HeldBack::Value> text, std::vector<int> blockCounts) const;

    /** Whether no restore or layout came since the job was made. */
    bool isCurrent (const Job& job) const noexcept { return job.generation == generation.load(); }

    /** Whether a side was cleared for a new cut since the job was made; engine lock held. */
    bool isSideCleared (const Job& job, int side) const noexcept;

    /** Makes a job (or none) the one waiting; the one waiting before is void already. */
    void hold (std::shared_ptr<Job> job);

    /** The job waiting, begun or not; null for none. */
    std::shared_ptr<Job> current();

    /** The job waiting if no one has begun it yet (the caller then has), with the gate to pass
        first; null otherwise. */
    std::shared_ptr<Job> begin (std::function<void()>& gate);

    /** The job is installed or void: it waits no longer, and waiters are told. */
    void finish (const std::shared_ptr<Job>& job);

    /** Whether a job is waiting; any thread. */
    bool isPending();

    /** Waits until no job is waiting, up to the bound. */
    void waitUntilDone (std::chrono::milliseconds bound);

    /** Runs before a job is read on the analysis thread: tests hold the thread there. */
    void setGate (std::function<void()> gate);

private:
    // Moved on under the callback and engine locks whenever the sides are restored or laid out.
    std::atomic<juce::uint32> generation { 0 };
    std::array<juce::uint32, maxSides> sideClears {}; // under the engine lock
    std::mutex lock; // the job and the gate
    std::shared_ptr<Job> waiting;
    std::function<void()> readGate;
    std::condition_variable done; // each time a job is installed or void
};
