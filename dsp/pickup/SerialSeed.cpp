/*
 * Hands out generator states from one shared atomic counter and fills blocks with random doubles
 * in [-1, 1]. The compile-time jump table lets several draws be computed from one state instead of
 * one after another. signedUniforms runs the AVX2 loop first where allowed, then groups of four,
 * then single draws, each stage continuing from the state the last one left. Every path yields the
 * same sequence, so a seed plays alike on any processor.
 */
#include "dsp/pickup/SerialSeed.h"

#include "dsp/core/WideVectors.h"

#include <array>
#include <atomic>

#include <immintrin.h>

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
    // Relaxed order is enough, since callers need distinct numbers and no other data is published
    // through the counter. From 0, take (3) returns 1 and reserves 1 to 3, so the next call gets
    // 4.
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
    // Wraps modulo 2^32 without the mask; 2^31 divides 2^32, so masking once in ahead gives the
    // same state.
    return { jump.multiplier * 1103515245u, jump.increment * 1103515245u + 12345u };
}

// jumps[k] takes k + 1 steps.
constexpr auto jumps = []
{
    std::array<Jump, 8> table {};
    Jump jump { 1u, 0u };

    for (auto& entry : table)
        entry = jump = jumpAfter (jump);

    return table;
}();

constexpr uint32_t ahead (uint32_t state, Jump jump) noexcept { return (jump.multiplier * state + jump.increment) & 0x7fffffffu; }

// One step then three must equal four, and four then four must equal eight.
static_assert (ahead (ahead (1u, jumps[0]), jumps[2]) == ahead (1u, jumps[3]));
static_assert (ahead (ahead (1u, jumps[3]), jumps[3]) == ahead (1u, jumps[7]));

// Eight states to a vector from the first, each by its own jump ahead, while the next first state
// comes from the scalar jump. States stay below 2^31, so they convert as signed integers; the
// division and subtraction are signedUniform's.
__attribute__ ((target ("avx2"))) int signedUniformsWide (uint32_t& state, double* out, int count) noexcept
{
    const __m256i multipliers = _mm256_setr_epi32 ((int) jumps[0].multiplier, (int) jumps[1].multiplier, (int) jumps[2].multiplier, (int) jumps[3].multiplier, (int) jumps[4].multiplier, (int) jumps[5].multiplier, (int) jumps[6].multiplier, (int) jumps[7].multiplier);
    const __m256i increments = _mm256_setr_epi32 ((int) jumps[0].increment, (int) jumps[1].increment, (int) jumps[2].increment, (int) jumps[3].increment, (int) jumps[4].increment, (int) jumps[5].increment, (int) jumps[6].increment, (int) jumps[7].increment);
    const __m256i mask = _mm256_set1_epi32 (0x7fffffff);
    const __m256d scale = _mm256_set1_pd (1073741823.5), one = _mm256_set1_pd (1.0);
    uint32_t first = state;
    int i = 0;

    for (; i + 8 <= count; i += 8)
    {
        const __m256i states = _mm256_and_si256 (_mm256_add_epi32 (_mm256_mullo_epi32 (_mm256_set1_epi32 ((int) first), multipliers), increments), mask);
        // Eight steps on is also the last lane of states, so state ends at the last value drawn.
        first = ahead (first, jumps[7]);
        _mm256_storeu_pd (out + i, _mm256_sub_pd (_mm256_div_pd (_mm256_cvtepi32_pd (_mm256_castsi256_si128 (states)), scale), one));
        _mm256_storeu_pd (out + i + 4, _mm256_sub_pd (_mm256_div_pd (_mm256_cvtepi32_pd (_mm256_extracti128_si256 (states, 1)), scale), one));
    }

    state = first;
    return i;
}
} // namespace

void SerialSeed::signedUniforms (double* out, int count) noexcept
{
    // With count 15 the wide loop fills 8, the next loop 4 and the last 3.
    int i = wide && processorHasWideVectors() ? signedUniformsWide (state, out, count) : 0;
    const __m128d scale = _mm_set1_pd (1073741823.5), one = _mm_set1_pd (1.0);

    for (; i + 4 <= count; i += 4)
    {
        const uint32_t s[] { ahead (state, jumps[0]), ahead (state, jumps[1]), ahead (state, jumps[2]), ahead (state, jumps[3]) };
        state = s[3];
        // _mm_set_pd takes the high lane first, so s[0] lands in out[i].
        _mm_storeu_pd (out + i, _mm_sub_pd (_mm_div_pd (_mm_set_pd ((double) s[1], (double) s[0]), scale), one));
        _mm_storeu_pd (out + i + 2, _mm_sub_pd (_mm_div_pd (_mm_set_pd ((double) s[3], (double) s[2]), scale), one));
    }

    for (; i < count; ++i)
        out[i] = signedUniform();
}
