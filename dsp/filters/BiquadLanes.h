#pragma once

#include "dsp/filters/BiquadCascade.h"

#include <cstddef>
#include <cstring>

/** Vectors of two and four doubles in GCC's generic vector form: the compiler lowers them to
    whatever the function they are inlined into is built for (two SSE2 registers for four
    lanes, or one AVX register), so one block loop serves both. Only inline code takes them by
    value; nothing passes them across a call.
*/
using DoubleLanes2 = double __attribute__ ((vector_size (16)));
using DoubleLanes4 = double __attribute__ ((vector_size (32)));
using LaneIndices4 = long long __attribute__ ((vector_size (32)));

/** Second-order sections side by side, one channel per lane, each lane with its own
    coefficients: the arithmetic of Biquad::tick in every lane. For block loops that hold
    sections in locals; load takes the sections' state, store puts it back.
*/
template <typename Lanes>
struct BiquadLanes
{
    Lanes b0, b1, b2, a1, a2, x1, x2, y1, y2;

    /** In place. */
    [[gnu::always_inline]] void tick (Lanes& x) noexcept
    {
        const Lanes y = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        x = y;
    }
};

/** A mono section in each lane. */
[[gnu::always_inline]] inline void load (BiquadLanes<DoubleLanes2>& s, const MonoBiquad& a, const MonoBiquad& b) noexcept
{
    s.b0 = DoubleLanes2 { a.b0, b.b0 };
    s.b1 = DoubleLanes2 { a.b1, b.b1 };
    s.b2 = DoubleLanes2 { a.b2, b.b2 };
    s.a1 = DoubleLanes2 { a.A1, b.A1 };
    s.a2 = DoubleLanes2 { a.A2, b.A2 };
    s.x1 = DoubleLanes2 { a.x1, b.x1 };
    s.x2 = DoubleLanes2 { a.x2, b.x2 };
    s.y1 = DoubleLanes2 { a.y1, b.y1 };
    s.y2 = DoubleLanes2 { a.y2, b.y2 };
}

[[gnu::always_inline]] inline void store (const BiquadLanes<DoubleLanes2>& s, MonoBiquad& a, MonoBiquad& b) noexcept
{
    a.x1 = s.x1[0];
    b.x1 = s.x1[1];
    a.x2 = s.x2[0];
    b.x2 = s.x2[1];
    a.y1 = s.y1[0];
    b.y1 = s.y1[1];
    a.y2 = s.y2[0];
    b.y2 = s.y2[1];
}

/** Both channels of a stereo section. */
[[gnu::always_inline]] inline void load (BiquadLanes<DoubleLanes2>& s, const StereoBiquad& a) noexcept
{
    s.b0 = DoubleLanes2 { a.b0, a.b0 };
    s.b1 = DoubleLanes2 { a.b1, a.b1 };
    s.b2 = DoubleLanes2 { a.b2, a.b2 };
    s.a1 = DoubleLanes2 { a.A1, a.A1 };
    s.a2 = DoubleLanes2 { a.A2, a.A2 };
    s.x1 = DoubleLanes2 { a.x1.left, a.x1.right };
    s.x2 = DoubleLanes2 { a.x2.left, a.x2.right };
    s.y1 = DoubleLanes2 { a.y1.left, a.y1.right };
    s.y2 = DoubleLanes2 { a.y2.left, a.y2.right };
}

[[gnu::always_inline]] inline void store (const BiquadLanes<DoubleLanes2>& s, StereoBiquad& a) noexcept
{
    a.x1 = { s.x1[0], s.x1[1] };
    a.x2 = { s.x2[0], s.x2[1] };
    a.y1 = { s.y1[0], s.y1[1] };
    a.y2 = { s.y2[0], s.y2[1] };
}

/** Two stereo sections: a in lanes 0 and 1, b in lanes 2 and 3. */
[[gnu::always_inline]] inline void load (BiquadLanes<DoubleLanes4>& s, const StereoBiquad& a, const StereoBiquad& b) noexcept
{
    s.b0 = DoubleLanes4 { a.b0, a.b0, b.b0, b.b0 };
    s.b1 = DoubleLanes4 { a.b1, a.b1, b.b1, b.b1 };
    s.b2 = DoubleLanes4 { a.b2, a.b2, b.b2, b.b2 };
    s.a1 = DoubleLanes4 { a.A1, a.A1, b.A1, b.A1 };
    s.a2 = DoubleLanes4 { a.A2, a.A2, b.A2, b.A2 };
    s.x1 = DoubleLanes4 { a.x1.left, a.x1.right, b.x1.left, b.x1.right };
    s.x2 = DoubleLanes4 { a.x2.left, a.x2.right, b.x2.left, b.x2.right };
    s.y1 = DoubleLanes4 { a.y1.left, a.y1.right, b.y1.left, b.y1.right };
    s.y2 = DoubleLanes4 { a.y2.left, a.y2.right, b.y2.left, b.y2.right };
}

[[gnu::always_inline]] inline void store (const BiquadLanes<DoubleLanes4>& s, StereoBiquad& a, StereoBiquad& b) noexcept
{
    a.x1 = { s.x1[0], s.x1[1] };
    a.x2 = { s.x2[0], s.x2[1] };
    a.y1 = { s.y1[0], s.y1[1] };
    a.y2 = { s.y2[0], s.y2[1] };
    b.x1 = { s.x1[2], s.x1[3] };
    b.x2 = { s.x2[2], s.x2[3] };
    b.y1 = { s.y1[2], s.y1[3] };
    b.y2 = { s.y2[2], s.y2[3] };
}

/** The first length sections of cascades run one after another in the same lanes, as the
    cascades run them. With shared history a section's input history is the output history of
    the section before it, as it is in a cascade whose state only its own running has set
    (sharesHistory tells); the lanes then keep it once, which spares registers and moves.
*/
template <typename Lanes, size_t length, bool sharedHistory>
struct CascadeLanes
{
    BiquadLanes<Lanes> sections[length];

    /** In place. */
    [[gnu::always_inline]] void tick (Lanes& x) noexcept
    {
        if constexpr (sharedHistory)
        {
            Lanes in1 = sections[0].x1, in2 = sections[0].x2;
            sections[0].x2 = in1;
            sections[0].x1 = x;

            for (auto& s : sections)
            {
                const Lanes y = s.b0 * x + s.b1 * in1 + s.b2 * in2 + s.a1 * s.y1 + s.a2 * s.y2;
                in1 = s.y1;
                in2 = s.y2;
                s.y2 = s.y1;
                s.y1 = y;
                x = y;
            }
        }
        else
        {
            for (auto& s : sections)
                s.tick (x);
        }
    }
};

/** Section k of each cascade into sections[k] of the lanes, as load does with single sections. */
template <typename Lanes, size_t length, bool sharedHistory, typename... Cascades>
[[gnu::always_inline]] inline void load (CascadeLanes<Lanes, length, sharedHistory>& lanes, const Cascades&... cascades) noexcept
{
    for (size_t k = 0; k < length; ++k)
        load (lanes.sections[k], cascades[(int) k]...);
}

template <typename Lanes, size_t length, bool sharedHistory, typename... Cascades>
[[gnu::always_inline]] inline void store (CascadeLanes<Lanes, length, sharedHistory>& lanes, Cascades&... cascades) noexcept
{
    for (size_t k = 0; k < length; ++k)
    {
        if constexpr (sharedHistory)
        {
            if (k > 0)
            {
                lanes.sections[k].x1 = lanes.sections[k - 1].y1;
                lanes.sections[k].x2 = lanes.sections[k - 1].y2;
            }
        }

        store (lanes.sections[k], cascades[(int) k]...);
    }
}

/** Whether each of the first length sections' input history is, to the bit, the output
    history of the section before it: true unless something other than running the cascade
    has set a section's state (a section added by setCount, say). */
template <typename Sample>
bool sharesHistory (const BiquadCascade<Sample>& cascade, int length) noexcept
{
    for (int k = 1; k < length; ++k)
        if (std::memcmp (&cascade[k].x1, &cascade[k - 1].y1, sizeof (Sample)) != 0 || std::memcmp (&cascade[k].x2, &cascade[k - 1].y2, sizeof (Sample)) != 0)
            return false;

    return true;
}
