#pragma once

#include "dsp/filters/BiquadLanes.h"

#include <type_traits>
#include <utility>

/** The two-lane sections of a cascade, a pair of sections to each four-lane vector, each
    section a frame behind the one before it: section k runs in lanes 2 (k % 2) and
    2 (k % 2) + 1 of quads[k / 2] on frame t - k while section 0 takes frame t. A cascade has
    no feedback between its sections, so the sections of one step are independent, and a
    cascade of 2m sections takes m four-lane ticks a frame instead of 2m two-lane ones. Every
    lane does the arithmetic of BiquadLanes::tick: the results are those of the sections one
    after another, to the bit. An odd last section leaves the upper lanes of the last vector
    idle.

    For block loops built for AVX, where a four-lane vector is one register; load takes the
    sections, store puts their state back.
*/
template <size_t sections>
struct SkewedLanes
{
    static_assert (sections >= 1);
    static constexpr size_t quadCount = (sections + 1) / 2;

    /** Frames that the last section lags the first. */
    static constexpr int lag = (int) sections - 1;

    BiquadLanes<DoubleLanes4> quads[quadCount];
};

namespace detail
{
template <typename Step, typename Int, Int... steps>
[[gnu::always_inline]] inline void unrolled (Step& step, std::integer_sequence<Int, steps...>) noexcept
{
    (step (std::integral_constant<Int, steps> {}), ...);
}
} // namespace detail

/** Section k of each cascade into section k of the lanes, as load does for two lanes: two mono
    cascades (one per lane) or one stereo cascade. */
template <size_t sections, typename... Cascades>
[[gnu::always_inline]] inline void load (SkewedLanes<sections>& lanes, const Cascades&... cascades) noexcept
{
    auto quad = [&](auto j) __attribute__ ((always_inline))
    {
        constexpr size_t lower = 2 * decltype (j)::value, upper = lower + 1;
        BiquadLanes<DoubleLanes2> a, b {};
        load (a, cascades[(int) lower]...);

        if constexpr (upper < sections)
            load (b, cascades[(int) upper]...);

        auto& q = lanes.quads[lower / 2];
        q.b0 = __builtin_shufflevector (a.b0, b.b0, 0, 1, 2, 3);
        q.b1 = __builtin_shufflevector (a.b1, b.b1, 0, 1, 2, 3);
        q.b2 = __builtin_shufflevector (a.b2, b.b2, 0, 1, 2, 3);
        q.a1 = __builtin_shufflevector (a.a1, b.a1, 0, 1, 2, 3);
        q.a2 = __builtin_shufflevector (a.a2, b.a2, 0, 1, 2, 3);
        q.x1 = __builtin_shufflevector (a.x1, b.x1, 0, 1, 2, 3);
        q.x2 = __builtin_shufflevector (a.x2, b.x2, 0, 1, 2, 3);
        q.y1 = __builtin_shufflevector (a.y1, b.y1, 0, 1, 2, 3);
        q.y2 = __builtin_shufflevector (a.y2, b.y2, 0, 1, 2, 3);
    };

    detail::unrolled (quad, std::make_index_sequence<SkewedLanes<sections>::quadCount> {});
}

template <size_t sections, typename... Cascades>
[[gnu::always_inline]] inline void store (const SkewedLanes<sections>& lanes, Cascades&... cascades) noexcept
{
    auto quad = [&](auto j) __attribute__ ((always_inline))
    {
        constexpr size_t lower = 2 * decltype (j)::value, upper = lower + 1;
        const auto& q = lanes.quads[lower / 2];
        BiquadLanes<DoubleLanes2> a, b;
        a.x1 = __builtin_shufflevector (q.x1, q.x1, 0, 1);
        a.x2 = __builtin_shufflevector (q.x2, q.x2, 0, 1);
        a.y1 = __builtin_shufflevector (q.y1, q.y1, 0, 1);
        a.y2 = __builtin_shufflevector (q.y2, q.y2, 0, 1);
        store (a, cascades[(int) lower]...);

        if constexpr (upper < sections)
        {
            b.x1 = __builtin_shufflevector (q.x1, q.x1, 2, 3);
            b.x2 = __builtin_shufflevector (q.x2, q.x2, 2, 3);
            b.y1 = __builtin_shufflevector (q.y1, q.y1, 2, 3);
            b.y2 = __builtin_shufflevector (q.y2, q.y2, 2, 3);
            store (b, cascades[(int) upper]...);
        }
    };

    detail::unrolled (quad, std::make_index_sequence<SkewedLanes<sections>::quadCount> {});
}

/** count frames through the skewed sections. read (f) gives frame f as two lanes and is called
    once a frame, in order. feed (j, in) may change in, the inputs of quads[j] (lanes 0 and 1
    from section 2j - 1, or the frame read for j = 0; lanes 2 and 3 from section 2j), into what
    those sections take. write (f, y) takes the last section's output for frame f, in order.
    The first and last lag steps, where some sections have no frame, keep those sections' state
    as it is. */
template <size_t sections, typename Read, typename Feed, typename Write>
[[gnu::always_inline]] inline void runSkewed (SkewedLanes<sections>& lanes, int count, Read&& read, Feed&& feed, Write&& write) noexcept
{
    using Quad = DoubleLanes4;
    constexpr size_t quadCount = SkewedLanes<sections>::quadCount;
    constexpr int lag = SkewedLanes<sections>::lag;

    // Every input from the outputs of the step before, before any section ticks.
    auto inputs = [&](int t, bool reads, Quad (&in)[quadCount]) __attribute__ ((always_inline))
    {
        const DoubleLanes2 x = reads ? read (t) : DoubleLanes2 {};
        in[0] = __builtin_shufflevector (__builtin_shufflevector (x, x, 0, 1, -1, -1), lanes.quads[0].y1, 0, 1, 4, 5);

        for (size_t j = 1; j < quadCount; ++j)
            in[j] = __builtin_shufflevector (lanes.quads[j - 1].y1, lanes.quads[j].y1, 2, 3, 4, 5);

        for (size_t j = 0; j < quadCount; ++j)
            feed (j, in[j]);
    };

    auto output = [&](int t) __attribute__ ((always_inline))
    {
        const Quad& last = lanes.quads[quadCount - 1].y1;

        if constexpr (sections % 2 == 1)
            write (t - lag, __builtin_shufflevector (last, last, 0, 1));
        else
            write (t - lag, __builtin_shufflevector (last, last, 2, 3));
    };

    // A step in which sections first..last have a frame, known at compile time.
    auto step = [&](int t, auto firstActive, auto lastActive) __attribute__ ((always_inline))
    {
        constexpr int first = decltype (firstActive)::value, last = decltype (lastActive)::value;
        Quad in[quadCount];
        inputs (t, first == 0, in);

        for (size_t j = 0; j < quadCount; ++j)
        {
            const int lower = 2 * (int) j, upper = lower + 1;
            const bool lowerOn = first <= lower && lower <= last, upperOn = first <= upper && upper <= last;

            if (! lowerOn && ! upperOn)
                continue;

            auto& q = lanes.quads[j];
            const Quad y = q.b0 * in[j] + q.b1 * q.x1 + q.b2 * q.x2 + q.a1 * q.y1 + q.a2 * q.y2;

            if (lowerOn && upperOn)
            {
                q.x2 = q.x1;
                q.x1 = in[j];
                q.y2 = q.y1;
                q.y1 = y;
            }
            else if (lowerOn)
            {
                q.x2 = __builtin_shufflevector (q.x1, q.x2, 0, 1, 6, 7);
                q.x1 = __builtin_shufflevector (in[j], q.x1, 0, 1, 6, 7);
                q.y2 = __builtin_shufflevector (q.y1, q.y2, 0, 1, 6, 7);
                q.y1 = __builtin_shufflevector (y, q.y1, 0, 1, 6, 7);
            }
            else
            {
                q.x2 = __builtin_shufflevector (q.x2, q.x1, 0, 1, 6, 7);
                q.x1 = __builtin_shufflevector (q.x1, in[j], 0, 1, 6, 7);
                q.y2 = __builtin_shufflevector (q.y2, q.y1, 0, 1, 6, 7);
                q.y1 = __builtin_shufflevector (q.y1, y, 0, 1, 6, 7);
            }
        }
    };

    // The same for blocks shorter than the lag, where which sections have a frame is known only
    // at run time.
    auto maskedStep = [&](int t) __attribute__ ((always_inline))
    {
        Quad in[quadCount];
        inputs (t, t < count, in);

        for (size_t j = 0; j < quadCount; ++j)
        {
            auto& q = lanes.quads[j];
            const Quad y = q.b0 * in[j] + q.b1 * q.x1 + q.b2 * q.x2 + q.a1 * q.y1 + q.a2 * q.y2;

            // Section k has a frame at step t when t - count < k <= t.
            const double lower = (double) (2 * j), upper = lower + 1.0;
            const Quad index { lower, lower, upper, upper };
            const Quad now = Quad {} + (double) t;
            const auto active = (index <= now) & (index > now - (double) count);
            q.x2 = active ? q.x1 : q.x2;
            q.x1 = active ? in[j] : q.x1;
            q.y2 = active ? q.y1 : q.y2;
            q.y1 = active ? y : q.y1;
        }

        if (t >= lag)
            output (t);
    };

    if (count <= 0)
        return;

    if (count < lag)
    {
        for (int t = 0; t < count + lag; ++t)
            maskedStep (t);

        return;
    }

    using Last = std::integral_constant<int, lag>;
    auto prologue = [&](auto t) __attribute__ ((always_inline)) { step (t, std::integral_constant<int, 0> {}, t); };
    auto epilogue = [&](auto e) __attribute__ ((always_inline))
    {
        const int t = count + e;
        step (t, std::integral_constant<int, decltype (e)::value + 1> {}, Last {});
        output (t);
    };

    detail::unrolled (prologue, std::make_integer_sequence<int, lag> {});

    for (int t = lag; t < count; ++t)
    {
        step (t, std::integral_constant<int, 0> {}, Last {});
        output (t);
    }

    detail::unrolled (epilogue, std::make_integer_sequence<int, lag> {});
}
