/*
 * Deals the taps of one FIR design out to factor branches and, by their count of nonzero taps,
 * sends each to the bank (several), to a single delayed multiply (one) or nowhere (none). process
 * cuts a block into chunks. Each chunk goes into the phase histories first, then the bank writes
 * the output and the single taps add to it.
 */
#include "dsp/oversampling/DownSampler.h"

#include "dsp/oversampling/WindowedSinc.h"

#include <algorithm>
#include <array>

namespace
{
std::vector<double> decimationFilter (int taps, int factor, SincWindow window)
{
    auto h = designWindowedSinc (taps, factor, window);

    // The latency stays the same: getTaps() / 2 is 12 for 25 taps and for 24.
    if (h.size() % 2 == 1 && h.size() > 1 && h.back() == 0.0)
        h.pop_back();

    return h;
}
} // namespace

// The upper limit keeps every phase inside processChunk's arrays of headRoom entries.
DownSampler::DownSampler (int factorToUse, int taps, SincWindow window)
    : factor (std::clamp (factorToUse, 1, FrameHistory::headRoom))
{
    const auto h = decimationFilter (std::max (taps, 1), factor, window);
    filter = FirBranch (h);

    // Output k sums h[m] x[factor k - m]. With m = factor q + r, branch r reads input phase
    // (factor - r) mod factor, q frames back from group k, or q + 1 for r above 0.
    std::vector<std::vector<double>> branches;
    int longestDelay = 0;

    for (int r = 0; r < factor; ++r)
    {
        std::vector<double> branch;
        int nonZero = 0, last = 0;

        for (std::size_t m = (std::size_t) r; m < h.size(); m += (std::size_t) factor)
        {
            if (h[m] != 0.0)
            {
                ++nonZero;
                last = (int) branch.size();
            }

            branch.push_back (h[m]);
        }

        // With factor 4, r = 1 reads phase 3 one group back, which is x[4k - 1].
        const Input input { (factor - r) % factor, r > 0 ? 1 : 0 };

        if (nonZero == 1)
        {
            singleTaps.push_back ({ { input.phase, input.delay + last }, branch[(std::size_t) last] });
            longestDelay = std::max (longestDelay, input.delay + last);
        }
        else if (nonZero > 1)
        {
            bankInputs.push_back (input);
            branches.push_back (std::move (branch));
        }
    }

    bank = FirBank (branches);
    phases.resize ((std::size_t) factor);

    // Room for the farthest single tap, or for the bank's length read one group back.
    for (auto& phase : phases)
        phase.setLength (std::max (longestDelay + 1, 1 + bank.getLength()));
}

void DownSampler::process (const StereoFrame* input, StereoFrame* output, int count) noexcept
{
    for (int done = 0; done < count; done += FrameHistory::headRoom)
    {
        const int n = std::min (FrameHistory::headRoom, count - done);
        processChunk (input + done * factor, output + done, n);
    }
}

void DownSampler::processChunk (const StereoFrame* input, StereoFrame* output, int count) noexcept
{
    // Each phase's history, from the frame of the chunk's oldest group; a frame f groups newer
    // sits f slots lower.
    std::array<const StereoFrame*, FrameHistory::headRoom> oldest {};

    // Each phase is pushed once per chunk, since another push could move the frames these pointers
    // refer to.
    for (int p = 0; p < factor; ++p)
        oldest[(std::size_t) p] = phases[(std::size_t) p].push (input + p, count, factor) + (count - 1);

    std::array<const StereoFrame*, FrameHistory::headRoom> histories {};

    for (std::size_t b = 0; b < bankInputs.size(); ++b)
        histories[b] = oldest[(std::size_t) bankInputs[b].phase] + bankInputs[b].delay;

    // Has to run before the single taps: it overwrites the output, with silence where the bank is
    // empty.
    bank.applySum (histories.data(), count, output);

    for (const auto& tap : singleTaps)
        for (int f = 0; f < count; ++f)
            output[f] += oldest[(std::size_t) tap.input.phase][tap.input.delay - f] * tap.gain;
}

void DownSampler::reset() noexcept
{
    for (auto& phase : phases)
        phase.reset();
}
