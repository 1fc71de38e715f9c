#pragma once

#include <cstddef>

/** Raw memory for a buffer that the audio thread writes later, every page committed when it is
    obtained (see commitMemory). Obtained and released off the audio thread.

    Blocks come from the heap, except large ones under a shadowing sanitizer (see
    underShadowingSanitizer), which are mapped from the system on their own (zeroed and
    page-aligned) and go back whole when released: the sanitizer's heap writes its shadow for
    every byte of a large block as it is obtained and as it is released, which costs more than
    the block's whole use in a short test. Under the address checker a mapped block lies between
    two poisoned pages, so a read or write past either end is still reported.
*/
class CommittedBlock
{
public:
    /** From this size on a block may be mapped on its own. */
    static constexpr std::size_t mappedFrom = std::size_t { 1 } << 20;

    CommittedBlock() = default;

    /** Throws std::bad_alloc where the memory cannot be had. */
    CommittedBlock (std::size_t numBytes, std::size_t alignment);
    ~CommittedBlock();

    CommittedBlock (CommittedBlock&& other) noexcept;
    CommittedBlock& operator= (CommittedBlock&& other) noexcept;

    void* data() const noexcept { return memory; }

    /** Whether every byte is known to read as zero without being written: a fresh mapping. */
    bool isZeroed() const noexcept { return mapped; }

    void swap (CommittedBlock& other) noexcept;
    void release() noexcept;

private:
    void* memory = nullptr;
    std::size_t bytes = 0, alignment = 0;
    bool mapped = false;
};
