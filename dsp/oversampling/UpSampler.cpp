/*
 * Raises the sample rate by splitting one windowed-sinc low pass into factor branches, each
 * producing one output phase. The constructor decides whether branch 0 can be a scaled copy and
 * sizes the shared history. After that, process pushes the input in chunks of at most headRoom
 * frames and interleaves the phases in the output.
 */
#include "dsp/oversampling/UpSampler.h"

#include "dsp/oversampling/WindowedSinc.h"

#include <algorithm>
#include <cmath>

namespace
{
// Taps this small count as zero when deciding that branch 0 is a pure delay.
constexpr double negligibleTap = 1.0e-10;
} // namespace

UpSampler::UpSampler (int factorToUse, int tapsToUse, SincWindow window)
    : factor (std::max (factorToUse, 1))
    , taps (std::max (tapsToUse, 1))
{
    const auto h = designWindowedSinc (taps, factor, window);
    std::vector<std::vector<double>> filtered;
    int longest = 0;

    for (int i = 0; i < factor; ++i)
    {
        // Zero stuffing loses a factor of gain, which the branches put back.
        std::vector<double> branch;
        for (int k = i; k < taps; k += factor)
            branch.push_back (h[(std::size_t) k] * factor);

        // With 33 taps and factor 4, branch 0 holds taps 0, 4 up to 32, and the last is exactly 0.
        // Dropping it leaves 8, and index 8 / 2 = 4 is still the centre tap, 16.
        if (branch.size() % 2 == 1 && branch.back() == 0.0)
            branch.pop_back();

        if (i == 0 && ! branch.empty())
        {
            const std::size_t middle = branch.size() / 2;
            bool single = true;

            for (std::size_t k = 0; k < branch.size(); ++k)
                single = single && (k == middle || std::abs (branch[k]) <= negligibleTap);

            if (single)
            {
                branchZeroIsDelay = true;
                branchZeroGain = branch[middle];
                branchZeroDelay = (int) middle;

                for (auto& c : branch)
                    if (std::abs (c) < negligibleTap)
                        c = 0.0;
            }
        }

        longest = std::max (longest, (int) branch.size());
        branches.emplace_back (branch);

        // Without branch 0 the bank starts at phase 1, which is why processChunk then offsets the
        // bank's output by one frame.
        if (i > 0 || ! branchZeroIsDelay)
            filtered.push_back (std::move (branch));
    }

    bank = FirBank (filtered);
    // The division rounds up: 33 taps at factor 4 need 9 frames, even where branch 0 was shortened
    // to 8.
    history.setLength (std::max ({ (taps + factor - 1) / factor, longest, bank.getLength() }));
}

void UpSampler::process (const StereoFrame* input, StereoFrame* output, int count) noexcept
{
    for (int done = 0; done < count; done += FrameHistory::headRoom)
    {
        const int n = std::min (FrameHistory::headRoom, count - done);
        processChunk (input + done, output + done * factor, n);
    }
}

void UpSampler::processChunk (const StereoFrame* input, StereoFrame* output, int count) noexcept
{
    // Frame j's history starts at oldest - j.
    const StereoFrame* oldest = history.push (input, count) + (count - 1);

    if (branchZeroIsDelay)
        for (int j = 0; j < count; ++j)
            output[j * factor] = oldest[branchZeroDelay - j] * branchZeroGain;

    bank.applyEach (oldest, count, output + (branchZeroIsDelay ? 1 : 0), factor);
}

void UpSampler::reset() noexcept
{
    history.reset();
}
