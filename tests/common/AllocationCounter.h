#pragma once

/** Counts the heap allocations that the thread which made it performs while it lives.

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

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;
};
