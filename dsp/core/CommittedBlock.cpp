#include "dsp/core/CommittedBlock.h"

#include "dsp/core/MemoryCommit.h"

#include <new>
#include <utility>

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

namespace
{
// A mapped block: a guard page, the block rounded up to whole pages, and another guard page.
std::size_t mappingBytes (std::size_t numBytes) noexcept
{
    const auto page = memoryPageBytes();
    return (numBytes + page - 1) / page * page + 2 * page;
}

// The guards either side of the block in a mapping, as (start, size) pairs. Only their shadow
// is written, so the block's own pages of shadow stay untouched.
struct Guards
{
    char *head, *tail;
    std::size_t headBytes, tailBytes;
};

Guards guardsOf (void* mapping, std::size_t numBytes) noexcept
{
    auto* const head = static_cast<char*> (mapping);
    const auto page = memoryPageBytes();
    return { head, head + page + numBytes, page, mappingBytes (numBytes) - page - numBytes };
}
} // namespace

CommittedBlock::CommittedBlock (std::size_t numBytes, std::size_t alignmentInBytes)
    : bytes (numBytes)
    , alignment (alignmentInBytes)
{
    if (numBytes == 0)
        return;

    // The heap keeps a released block for the next one, where a fresh mapping costs a fault per
    // page again, so blocks come from it. A shadowing sanitizer's heap maps each large block
    // afresh anyway, and a block mapped here has its shadow written only for the guard pages.
    if (underShadowingSanitizer && numBytes >= mappedFrom && alignment <= memoryPageBytes())
    {
        const auto total = mappingBytes (numBytes);
        auto* const mapping = mmap (nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

        if (mapping == MAP_FAILED)
            throw std::bad_alloc();

        memory = static_cast<char*> (mapping) + memoryPageBytes();
        mapped = true;

        // Redzones as the heap's, for the address checker; no-ops in any other build.
        [[maybe_unused]] const auto guards = guardsOf (mapping, numBytes);
        ASAN_POISON_MEMORY_REGION (guards.head, guards.headBytes);
        ASAN_POISON_MEMORY_REGION (guards.tail, guards.tailBytes);
    }
    else
    {
        memory = ::operator new (numBytes, std::align_val_t (alignment));
    }

    commitMemory (memory, numBytes);
}

CommittedBlock::~CommittedBlock() { release(); }

CommittedBlock::CommittedBlock (CommittedBlock&& other) noexcept { swap (other); }

CommittedBlock& CommittedBlock::operator= (CommittedBlock&& other) noexcept
{
    CommittedBlock taken (std::move (other));
    swap (taken);
    return *this;
}

void CommittedBlock::swap (CommittedBlock& other) noexcept
{
    std::swap (memory, other.memory);
    std::swap (bytes, other.bytes);
    std::swap (alignment, other.alignment);
    std::swap (mapped, other.mapped);
}

void CommittedBlock::release() noexcept
{
    if (memory != nullptr)
    {
        if (mapped)
        {
            auto* const mapping = static_cast<char*> (memory) - memoryPageBytes();
            [[maybe_unused]] const auto guards = guardsOf (mapping, bytes);
            ASAN_UNPOISON_MEMORY_REGION (guards.head, guards.headBytes);
            ASAN_UNPOISON_MEMORY_REGION (guards.tail, guards.tailBytes);
            munmap (mapping, mappingBytes (bytes));
        }
        else
            ::operator delete (memory, std::align_val_t (alignment));
    }

    memory = nullptr;
    bytes = 0;
    alignment = 0;
    mapped = false;
}
