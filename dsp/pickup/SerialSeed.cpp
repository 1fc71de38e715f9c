#include "dsp/pickup/SerialSeed.h"

#include <atomic>

#include <emmintrin.h>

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

namespace
{
// k steps of ansiRandom in one: state x multiplier + increment, modulo 2^31 as each step is.
struct Jump
{
    uint32_t multiplier, increment;
};

constexpr Jump jumpAfter (Jump jump) noexcept
{
    return { jump.multiplier * 1103515245u, jump.increment * 1103515245u + 12345u };
}

constexpr Jump jumps[] { jumpAfter ({ 1u, 0u }), jumpAfter (jumpAfter ({ 1u, 0u })), jumpAfter (jumpAfter (jumpAfter ({ 1u, 0u }))), jumpAfter (jumpAfter (jumpAfter (jumpAfter ({ 1u, 0u })))) };

constexpr uint32_t ahead (uint32_t state, Jump jump) noexcept { return (jump.multiplier * state + jump.increment) & 0x7fffffffu; }

static_assert (ahead (ahead (1u, jumps[0]), jumps[2]) == ahead (1u, jumps[3]));
} // namespace

void SerialSeed::signedUniforms (double* out, int count) noexcept
{
    const __m128d scale = _mm_set1_pd (1073741823.5), one = _mm_set1_pd (1.0);
    int i = 0;

    for (; i + 4 <= count; i += 4)
    {
        const uint32_t s[] { ahead (state, jumps[0]), ahead (state, jumps[1]), ahead (state, jumps[2]), ahead (state, jumps[3]) };
        state = s[3];
        _mm_storeu_pd (out + i, _mm_sub_pd (_mm_div_pd (_mm_set_pd ((double) s[1], (double) s[0]), scale), one));
        _mm_storeu_pd (out + i + 2, _mm_sub_pd (_mm_div_pd (_mm_set_pd ((double) s[3], (double) s[2]), scale), one));
    }

    for (; i < count; ++i)
        out[i] = signedUniform();
}
