#pragma once

#include "dsp/filters/BiquadCascade.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

/** Vectors of two and four doubles in GCC's generic vector form: the compiler lowers them to
    whatever the function they are inlined into is built for (two SSE2 registers for four
    lanes, or one AVX register), so one block loop serves both. Only inline code takes them by
    value; nothing passes them across a call.
*/
using DoubleLanes2 = double __attribute__ ((vector_size (16)));
using DoubleLanes4 = double __attribute__ ((vector_size (32)));

/** A stereo frame as two lanes, left in lane 0: one load. */
[[gnu::always_inline]] inline DoubleLanes2 toLanes (const StereoFrame& frame) noexcept
{
    DoubleLanes2 lanes;
    std::memcpy (&lanes, &frame, sizeof (lanes));
    return lanes;
}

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

    /** n frames in turn, in place: n ticks, with the state in locals so that a loop that takes
        two frames at a time renames it instead of moving it. */
    template <size_t n>
    [[gnu::always_inline]] void ticks (Lanes (&x)[n]) noexcept
    {
        Lanes h1 = x1, h2 = x2, g1 = y1, g2 = y2;

        for (auto& v : x)
        {
            const Lanes y = b0 * v + b1 * h1 + b2 * h2 + a1 * g1 + a2 * g2;
            h2 = h1;
            h1 = v;
            g2 = g1;
            g1 = y;
            v = y;
        }

        x1 = h1;
        x2 = h2;
        y1 = g1;
        y2 = g2;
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

    /** n frames in turn, in place, as BiquadLanes::ticks. */
    template <size_t n>
    [[gnu::always_inline]] void ticks (Lanes (&x)[n]) noexcept
    {
        if constexpr (sharedHistory)
        {
            // The input history of the section at hand.
            Lanes h1 = sections[0].x1, h2 = sections[0].x2;

            for (auto& s : sections)
            {
                const Lanes nextH1 = s.y1, nextH2 = s.y2;
                Lanes g1 = s.y1, g2 = s.y2;

                for (auto& v : x)
                {
                    const Lanes y = s.b0 * v + s.b1 * h1 + s.b2 * h2 + s.a1 * g1 + s.a2 * g2;
                    h2 = h1;
                    h1 = v;
                    g2 = g1;
                    g1 = y;
                    v = y;
                }

                s.x1 = h1;
                s.x2 = h2;
                s.y1 = g1;
                s.y2 = g2;
                h1 = nextH1;
                h2 = nextH2;
            }
        }
        else
        {
            for (auto& s : sections)
                s.ticks (x);
        }
    }

    /** In place. */
    [[gnu::always_inline]] void tick (Lanes& x) noexcept
    {
        Lanes frame[1] { x };
        ticks (frame);
        x = frame[0];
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

/** Calls step (i, frames) over count frames, two at a time from i = 0 and then the odd last
    one, with frames a std::integral_constant of 2 or 1: for block loops that tick lanes two
    frames at a time. */
template <typename Step>
[[gnu::always_inline]] inline void inTwos (int count, Step&& step) noexcept
{
    int i = 0;

    for (; i + 1 < count; i += 2)
        step (i, std::integral_constant<size_t, 2> {});

    if (i < count)
        step (i, std::integral_constant<size_t, 1> {});
}

/** count frames through a section or cascade, two at a time: read (f) gives frame f as lanes,
    write (f, lanes) takes the result back. */
template <typename Lanes, typename Sections, typename Read, typename Write>
[[gnu::always_inline]] inline void tickEach (Sections& sections, int count, Read&& read, Write&& write) noexcept
{
    inTwos (
        count, [&](int i, auto pair) __attribute__ ((always_inline)) {
            Lanes x[pair.value];

            for (size_t j = 0; j < pair.value; ++j)
                x[j] = read (i + (int) j);

            sections.ticks (x);

            for (size_t j = 0; j < pair.value; ++j)
                write (i + (int) j, x[j]);
        });
}

/** Lanes through a section, in place, two frames at a time. Written out rather than through
    tickEach, whose read would return four-lane vectors by value outside AVX code. */
template <typename Lanes>
[[gnu::always_inline]] inline void tickInPlace (BiquadLanes<Lanes>& section, Lanes* frames, int count) noexcept
{
    inTwos (
        count, [&](int i, auto pair) __attribute__ ((always_inline)) {
            Lanes x[pair.value];

            for (size_t j = 0; j < pair.value; ++j)
                x[j] = frames[i + (int) j];

            section.ticks (x);

            for (size_t j = 0; j < pair.value; ++j)
                frames[i + (int) j] = x[j];
        });
}
