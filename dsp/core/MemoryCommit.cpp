#include "dsp/core/MemoryCommit.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
// From this size on a ring holds whole 2 MiB pages worth asking for.
constexpr std::size_t hugePageThreshold = std::size_t { 4 } << 20;
} // namespace

std::size_t memoryPageBytes() noexcept
{
    static const auto size = (std::size_t) sysconf (_SC_PAGESIZE);
    return size;
}

// Under a shadowing sanitizer nothing is committed: the commit keeps page faults off the audio
// thread, which the sanitizer's shadow takes there regardless, and it has no access to check
// (it writes back bytes already there, on memory no other thread has seen yet). The tests
// prepare engines by the thousand, and their commits cost an eighth of the DSP tests' time
// under the race detector and a tenth under the address checker.
void commitMemory (void* data, std::size_t bytes) noexcept
{
    if (underShadowingSanitizer || data == nullptr || bytes == 0)
        return;

    const auto page = (std::uintptr_t) memoryPageBytes();
    const auto begin = reinterpret_cast<std::uintptr_t> (data);
    const auto first = begin & ~(page - 1);
    const auto end = (begin + bytes + page - 1) & ~(page - 1);

    if (bytes >= hugePageThreshold)
        madvise (reinterpret_cast<void*> (first), end - first, MADV_HUGEPAGE);

    // Maps every page in one call, sparing a fault per page (kernels from 5.14 on).
    madvise (reinterpret_cast<void*> (first), end - first, MADV_POPULATE_WRITE);

    // Then one write per page, of the byte already there: under a virtual machine a page the
    // guest kernel has mapped may still lack its host memory, which the first write from the
    // program brings in at about the cost of a fault; and before 5.14 this write maps it.
    auto* const bytesAt = static_cast<volatile char*> (data);

    for (std::uintptr_t offset = 0; offset < bytes; offset = (begin + offset + page) / page * page - begin)
        bytesAt[offset] = bytesAt[offset];
}
