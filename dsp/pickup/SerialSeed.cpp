#include "dsp/pickup/SerialSeed.h"

#include <atomic>

SerialSeed SerialSeed::next (double value) noexcept
{
    static std::atomic<uint32_t> counter { 0 };
    return { value, counter.fetch_add (1, std::memory_order_relaxed) + 1 };
}
