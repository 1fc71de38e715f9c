#include "dsp/core/CommittedBlock.h"

#include "dsp/core/MemoryCommit.h"

#include <new>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

CommittedBlock::CommittedBlock (std::size_t numBytes, std::size_t alignmentInBytes)
    : bytes (numBytes)
    , alignment (alignmentInBytes)
{
    if (numBytes == 0)
        return;

    // The heap keeps a released block for the next one, where a fresh mapping costs a fault per
    // page again, so blocks come from it. The race detector's heap maps each large block afresh
    // anyway, and an unmapped range is dropped from its bookkeeping whole.
    if (underRaceDetector && numBytes >= mappedFrom && alignment <= (std::size_t) sysconf (_SC_PAGESIZE))
    {
        memory = mmap (nullptr, numBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

        if (memory == MAP_FAILED)
        {
            memory = nullptr;
            throw std::bad_alloc();
        }

        mapped = true;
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
            munmap (memory, bytes);
        else
            ::operator delete (memory, std::align_val_t (alignment));
    }

    memory = nullptr;
    bytes = 0;
    alignment = 0;
    mapped = false;
}
