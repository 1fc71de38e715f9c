#pragma once

/** The one-channel form of a StereoBlock; the pre-processors carry mid and side in it. */
struct MonoBlock
{
    static constexpr int maxFrames = 33;

    /** A copy whose samples are multiplied one by one by the gains'. */
    MonoBlock multiply (const double* gains) const noexcept;

    double* data() noexcept { return samples; }
    const double* data() const noexcept { return samples; }

    double samples[maxFrames] = {};
    int count = 0;
};
