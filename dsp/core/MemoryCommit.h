#pragma once

#include <cstddef>
#include <vector>

/** Commits memory that the audio thread writes later.

    The kernel maps a page of fresh memory only when it is first touched, and that touch is a
    page fault: on the audio thread as costly as an allocation. Owners of rings and of room
    reserved for later growth commit it where they allocate it, off the audio thread.
*/

/** Whether this build runs under a sanitizer that shadows every byte of memory: the race
    detector or the address checker. Either takes the page faults of the memory it watches in
    its own shadow regardless of a commit, and writes that shadow for every byte of a large heap
    block when the block is obtained and again when it is released. */
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
inline constexpr bool underShadowingSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
inline constexpr bool underShadowingSanitizer = true;
#else
inline constexpr bool underShadowingSanitizer = false;
#endif
#else
inline constexpr bool underShadowingSanitizer = false;
#endif

/** The system's page size in bytes. */
std::size_t memoryPageBytes() noexcept;

/** Makes every page holding a byte of [data, data + bytes) resident and writable, keeping its
    content. Large rings are also given huge pages, which take fewer faults to commit and fewer
    TLB misses where the ring is walked. Under a shadowing sanitizer it does nothing. */
void commitMemory (void* data, std::size_t bytes) noexcept;

/** Commits a vector's whole capacity, so that growing within it touches no new page. */
template <typename Element>
void commitCapacity (std::vector<Element>& v) noexcept
{
    commitMemory (v.data(), v.capacity() * sizeof (Element));
}
