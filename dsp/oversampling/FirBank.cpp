#include "dsp/oversampling/FirBank.h"

#include "dsp/core/WideVectors.h"

#include <algorithm>

namespace
{
// Four doubles (two taps of both channels) and two (one tap). History frames sit on 16-byte
// boundaries only: their loads go through the types of lesser alignment.
typedef double Wide __attribute__ ((vector_size (32)));
typedef double Narrow __attribute__ ((vector_size (16)));
typedef Wide WideUnaligned __attribute__ ((aligned (16)));

template <typename V>
struct Unaligned
{
    using Type = V;
};

template <>
struct Unaligned<Wide>
{
    using Type = WideUnaligned;
};

// The most branches one pass keeps sums for: two per branch and frame must fit the sixteen
// vector registers with the loaded values.
constexpr int maxBranchesPerPass = 7;

template <typename V>
constexpr int lanes = (int) (sizeof (V) / sizeof (double));

// The vector is not returned by value: that would change the ABI of the non-AVX instances.
template <typename V>
[[gnu::always_inline]] inline void loadUnaligned (V& v, const double* p) noexcept
{
    v = *reinterpret_cast<const typename Unaligned<V>::Type*> (p);
}

template <typename V>
[[gnu::always_inline]] inline StereoFrame sumOfLanes (const V& a, const V& b) noexcept
{
    const V s = a + b;

    if constexpr (lanes<V> == 4)
    {
        // Both halves in one add: (s0 + s2, s1 + s3).
        const Narrow sum = __builtin_shufflevector (s, s, 0, 1) + __builtin_shufflevector (s, s, 2, 3);
        return { sum[0], sum[1] };
    }
    else
    {
        return { s[0], s[1] };
    }
}

// The loops over frames, branches and the two partial sums have constant bounds: the compiler
// unrolls them and keeps every sum in a register.
template <typename V, int frames, int branches>
[[gnu::always_inline]] inline void applyEachPass (const double* c, int doubles, const double* h, StereoFrame* out, int stride) noexcept
{
    constexpr int w = lanes<V>;
    V sums[(std::size_t) frames][(std::size_t) branches][2];

    for (int f = 0; f < frames; ++f)
        for (int b = 0; b < branches; ++b)
            sums[f][b][0] = sums[f][b][1] = V {};

    // The callers leave out empty banks, so the taps come in groups of four at least: a loop
    // known to run keeps the sums in registers to the end, where one that may not run leaves
    // them in memory.
    int d = 0;

    do
    {
        for (int a = 0; a < 2; ++a)
        {
            V x[(std::size_t) frames];

            for (int f = 0; f < frames; ++f)
                loadUnaligned (x[f], h - 2 * f + d + a * w);

            for (int b = 0; b < branches; ++b)
            {
                const V coefficient = *reinterpret_cast<const V*> (c + b * doubles + d + a * w);

                for (int f = 0; f < frames; ++f)
                    sums[f][b][a] += coefficient * x[f];
            }
        }

        d += 2 * w;
    } while (d < doubles);

    for (int f = 0; f < frames; ++f)
        for (int b = 0; b < branches; ++b)
            out[f * stride + b] = sumOfLanes (sums[f][b][0], sums[f][b][1]);
}

template <typename V, int frames>
[[gnu::always_inline]] inline void applySumPass (const double* c, int doubles, int branches, const StereoFrame* const* histories, int first, StereoFrame* out) noexcept
{
    constexpr int w = lanes<V>;
    V sums[(std::size_t) frames][2];

    for (int f = 0; f < frames; ++f)
        sums[f][0] = sums[f][1] = V {};

    // As in applyEachPass: loops known to run, over one branch at least.
    int b = 0;

    do
    {
        const double* cb = c + b * doubles;
        const double* h = &histories[b][-first].left;
        int d = 0;

        do
        {
            for (int a = 0; a < 2; ++a)
            {
                const V coefficient = *reinterpret_cast<const V*> (cb + d + a * w);

                for (int f = 0; f < frames; ++f)
                {
                    V x;
                    loadUnaligned (x, h - 2 * f + d + a * w);
                    sums[f][a] += coefficient * x;
                }
            }

            d += 2 * w;
        } while (d < doubles);
    } while (++b < branches);

    for (int f = 0; f < frames; ++f)
        out[f] = sumOfLanes (sums[f][0], sums[f][1]);
}

// Built for AVX2 and FMA alone and called only where the processor has both, so the rest of
// the binary still runs on any x86-64.
template <int frames, int branches>
__attribute__ ((target ("avx2,fma"))) void applyEachWide (const double* c, int doubles, const double* h, StereoFrame* out, int stride) noexcept
{
    applyEachPass<Wide, frames, branches> (c, doubles, h, out, stride);
}

template <int frames, int branches>
void applyEachNarrow (const double* c, int doubles, const double* h, StereoFrame* out, int stride) noexcept
{
    applyEachPass<Narrow, frames, branches> (c, doubles, h, out, stride);
}

template <int frames>
__attribute__ ((target ("avx2,fma"))) void applySumWide (const double* c, int doubles, int branches, const StereoFrame* const* histories, int first, StereoFrame* out) noexcept
{
    applySumPass<Wide, frames> (c, doubles, branches, histories, first, out);
}

template <int frames>
void applySumNarrow (const double* c, int doubles, int branches, const StereoFrame* const* histories, int first, StereoFrame* out) noexcept
{
    applySumPass<Narrow, frames> (c, doubles, branches, histories, first, out);
}

// Frames per pass for a number of branches, so that one pass keeps eight to fourteen sums.
template <int branches>
void applyEachFrames (bool wide, const double* c, int doubles, const StereoFrame* oldest, int frames, StereoFrame* out, int stride) noexcept
{
    constexpr int perPass = branches == 1 ? 4 : (branches <= 3 ? 2 : 1);
    const auto pass = wide ? applyEachWide<perPass, branches> : applyEachNarrow<perPass, branches>;
    const auto single = wide ? applyEachWide<1, branches> : applyEachNarrow<1, branches>;
    int f = 0;

    for (; f + perPass <= frames; f += perPass)
        pass (c, doubles, &oldest[-f].left, out + f * stride, stride);

    for (; f < frames; ++f)
        single (c, doubles, &oldest[-f].left, out + f * stride, stride);
}

// By number of branches, one to maxBranchesPerPass.
constexpr decltype (&applyEachFrames<1>) passesFor[maxBranchesPerPass] {
    applyEachFrames<1>,
    applyEachFrames<2>,
    applyEachFrames<3>,
    applyEachFrames<4>,
    applyEachFrames<5>,
    applyEachFrames<6>,
    applyEachFrames<7>
};
} // namespace

FirBank::FirBank (const std::vector<std::vector<double>>& branches)
    : branchCount ((int) branches.size())
    , wide (processorHasWideVectors())
{
    std::size_t longest = 0;

    for (const auto& branch : branches)
        longest = std::max (longest, branch.size());

    length = (int) (longest + 3) / 4 * 4;
    paired.allocate ((std::size_t) (2 * length * branchCount));

    for (std::size_t b = 0; b < branches.size(); ++b)
        for (std::size_t k = 0; k < branches[b].size(); ++k)
            paired[2 * ((std::size_t) length * b + k)] = paired[2 * ((std::size_t) length * b + k) + 1] = branches[b][k];
}

void FirBank::applyEach (const StereoFrame* oldest, int frames, StereoFrame* output, int stride) const noexcept
{
    const int doubles = 2 * length;

    if (length == 0)
    {
        for (int f = 0; f < frames; ++f)
            std::fill (output + f * stride, output + f * stride + branchCount, StereoFrame {});

        return;
    }

    for (int first = 0; first < branchCount; first += maxBranchesPerPass)
    {
        const double* c = paired.data() + first * doubles;
        StereoFrame* out = output + first;
        const int branches = std::min (branchCount - first, maxBranchesPerPass);
        passesFor[branches - 1](wide, c, doubles, oldest, frames, out, stride);
    }
}

void FirBank::applySum (const StereoFrame* const* histories, int frames, StereoFrame* output) const noexcept
{
    constexpr int perPass = 4;
    const auto pass = wide ? applySumWide<perPass> : applySumNarrow<perPass>;
    const auto single = wide ? applySumWide<1> : applySumNarrow<1>;

    if (length == 0 || branchCount == 0)
    {
        std::fill (output, output + frames, StereoFrame {});
        return;
    }

    int f = 0;

    for (; f + perPass <= frames; f += perPass)
        pass (paired.data(), 2 * length, branchCount, histories, f, output + f);

    for (; f < frames; ++f)
        single (paired.data(), 2 * length, branchCount, histories, f, output + f);
}
