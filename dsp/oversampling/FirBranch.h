#pragma once

#include "dsp/core/AlignedBuffer.h"
#include "dsp/core/StereoFrame.h"

#include <vector>

/** One set of FIR coefficients applied to a frame history, both channels at once.

    The coefficients live in a 16-byte aligned array; the dot product broadcasts each
    coefficient to both lanes of a frame and accumulates four taps per step.
*/
class FirBranch
{
public:
    FirBranch() = default;
    explicit FirBranch (const std::vector<double>& taps);

    /** Sum of coefficient k times history[k], where history[k] is the frame k steps older than
        history[0]. Audio thread. */
    StereoFrame apply (const StereoFrame* history) const noexcept;

    int getCount() const noexcept { return count; }
    double operator[] (int k) const noexcept { return coefficients[(std::size_t) k]; }
    double& operator[] (int k) noexcept { return coefficients[(std::size_t) k]; }

private:
    AlignedBuffer<double> coefficients;
    int count = 0;
};
