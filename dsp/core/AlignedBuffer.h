#pragma once

#include "dsp/core/CommittedBlock.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

/** A zero-filled heap array whose first element sits on an Alignment-byte boundary.

    The allocation is rounded up to a whole number of eight elements, so SIMD loops that run a
    few elements past the end read zeros. Sized on the message thread or in prepare, never on
    the audio path; every page is committed when it is allocated.
*/
template <typename Element, std::size_t Alignment = 16>
class AlignedBuffer
{
public:
    static_assert (std::is_trivially_copyable_v<Element>, "the buffer copies and zeroes raw memory");
    static_assert (Alignment >= alignof (Element) && (Alignment & (Alignment - 1)) == 0);

    AlignedBuffer() = default;
    explicit AlignedBuffer (std::size_t numElements) { allocate (numElements); }

    AlignedBuffer (AlignedBuffer&&) noexcept = default;
    AlignedBuffer& operator= (AlignedBuffer&&) noexcept = default;

    /** Replaces the content with numElements zeros. */
    void allocate (std::size_t numElements)
    {
        allocateStorage (numElements);

        if (! storage.isZeroed())
            clear();
    }

    /** Replaces the content with numElements of undefined value, for an owner that writes each
        element before it reads it. The pages are committed all the same: a ring reserved for
        the largest rate is written that far on the audio thread later. */
    void allocateUninitialised (std::size_t numElements) { allocateStorage (numElements); }

    void clear() noexcept
    {
        if (storage.data() != nullptr)
            std::memset (storage.data(), 0, allocated * sizeof (Element));
    }

    Element* data() noexcept { return static_cast<Element*> (storage.data()); }
    const Element* data() const noexcept { return static_cast<const Element*> (storage.data()); }
    std::size_t getSize() const noexcept { return size; }

    /** Elements usable without a new allocation (the size rounded up to eight). */
    std::size_t getCapacity() const noexcept { return allocated; }

    Element& operator[] (std::size_t i) noexcept { return data()[i]; }
    const Element& operator[] (std::size_t i) const noexcept { return data()[i]; }

private:
    void allocateStorage (std::size_t numElements)
    {
        const auto capacity = (numElements + 7) / 8 * 8;
        storage.release();
        size = 0;
        allocated = 0;

        if (capacity == 0)
            return;

        storage = CommittedBlock (capacity * sizeof (Element), Alignment);
        size = numElements;
        allocated = capacity;
    }

    CommittedBlock storage;
    std::size_t size = 0, allocated = 0;
};
