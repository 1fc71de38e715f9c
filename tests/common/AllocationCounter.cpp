/*
 * Replaces the global operators new and delete for the whole executable and tallies what they do
 * on a thread that has a counter alive. The new forms lead to allocate(), the delete forms to
 * release(), and both touch the tallies only while the thread's counting flag is set. The counter
 * object holds no numbers itself: it resets and switches thread-local state, so a thread should
 * have one at a time. Direct calls of malloc or free bypass the tallies.
 */
#include "common/AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local int count = 0;
thread_local long long bytes = 0;
thread_local int releases = 0;

// Alignments up to max_align_t, and the 0 that the plain forms pass, go to malloc. Larger ones
// round the size up: 100 bytes at alignment 64 become (100 + 63) / 64 * 64 = 128.
void* allocate (std::size_t size, std::size_t alignment) noexcept
{
    // malloc (0) may return null, which allocateOrThrow() would take for a failure.
    size = size == 0 ? 1 : size;

    // aligned_alloc wants a size that is a multiple of the alignment.
    void* p = alignment <= alignof (std::max_align_t)
                  ? std::malloc (size)
                  : std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment);

    if (counting)
    {
        // A failed attempt counts as an allocation too, but adds no bytes.
        ++count;

        if (p != nullptr)
            bytes += (long long) malloc_usable_size (p);
    }

    return p;
}

void release (void* p) noexcept
{
    if (counting && p != nullptr)
    {
        // The size has to be read before the block is freed. It is the same measure that
        // allocate() added, so a block made and freed under one counter cancels out.
        bytes -= (long long) malloc_usable_size (p);
        ++releases;
    }

    std::free (p);
}

void* allocateOrThrow (std::size_t size, std::size_t alignment)
{
    if (auto* p = allocate (size, alignment))
        return p;

    throw std::bad_alloc();
}
} // namespace

AllocationCounter::AllocationCounter() noexcept
{
    // The tallies are cleared before counting starts, and they stay readable until the next
    // counter on this thread.
    count = 0;
    bytes = 0;
    releases = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter() { counting = false; }

int AllocationCounter::get() const noexcept { return count; }

long long AllocationCounter::getBytes() const noexcept { return bytes; }

int AllocationCounter::getReleases() const noexcept { return releases; }

//==============================================================================
void* operator new (std::size_t size) { return allocateOrThrow (size, 0); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size, 0); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateOrThrow (size, (std::size_t) alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateOrThrow (size, (std::size_t) alignment); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size, 0); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size, 0); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocate (size, (std::size_t) alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return allocate (size, (std::size_t) alignment); }

// One release() serves every form, since free() takes blocks from malloc and aligned_alloc alike
// and the heap knows their sizes.
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
