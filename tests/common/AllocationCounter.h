#pragma once

/** Counts the heap allocations that the thread which made it performs while it lives, and the
    bytes that thread holds on the heap: what it allocated less what it freed meanwhile.

    Every form of the global operator new (single and array, aligned, nothrow) is replaced
    in AllocationCounter.cpp; a test executable counts allocations by linking that file.
    Allocations made by other threads (JUCE's, a refresh thread's) are not counted.
*/
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    /** The allocations counted so far. */
    int get() const noexcept;

    /** Bytes allocated less bytes freed so far, each block by its usable size (a little more
        than was asked for). Freeing a block allocated before the counter counts as negative. */
    long long getBytes() const noexcept;

    /** The blocks freed so far, whoever allocated them. */
    int getReleases() const noexcept;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;
};
