/*
 * Doubles the sample rate of stereo frames. Both process forms feed one history, so single frames
 * and blocks can be mixed mid-stream; the constructor sizes that history to the branch.
 */
#include "dsp/oversampling/HalfBandUpSampler.h"

#include "dsp/oversampling/HalfBandDesign.h"

#include <algorithm>

HalfBandUpSampler::HalfBandUpSampler (int taps, double gain)
{
    const auto design = designHalfBand (taps, gain);
    centre = design.centre;
    branch = FirBranch (design.branch);
    history.setLength (branch.getCount());
}

void HalfBandUpSampler::process (StereoFrame input, StereoFrame& first, StereoFrame& second) noexcept
{
    const StereoFrame* newest = history.push (input);
    first = newest[branch.getCount() / 2] * centre;
    second = branch.apply (newest);
}

void HalfBandUpSampler::process (const StereoFrame* input, StereoFrame* output, int count) noexcept
{
    const int middle = branch.getCount() / 2;

    for (int done = 0; done < count;)
    {
        const int n = std::min (FrameHistory::headRoom, count - done);
        // Index 0 here is the chunk's first frame and higher indices go back in time, so frame f's
        // history starts at oldest - f: with n = 4, frame 3 is the newest.
        const StereoFrame* oldest = history.push (input + done, n) + (n - 1);
        StereoFrame* out = output + 2 * done;

        for (int f = 0; f < n; ++f)
            out[2 * f] = oldest[middle - f] * centre;

        branch.applyEach (oldest, n, out + 1, 2);
        done += n;
    }
}

void HalfBandUpSampler::reset() noexcept
{
    history.reset();
}
