#include "dsp/pickup/SerialSeed.h"

#include <atomic>

namespace
{
std::atomic<uint32_t> counter { 0 };
} // namespace

SerialSeed SerialSeed::next (double value) noexcept
{
    return { value, take (1) };
}

uint32_t SerialSeed::take (uint32_t count) noexcept
{
    return counter.fetch_add (count, std::memory_order_relaxed) + 1;
}
