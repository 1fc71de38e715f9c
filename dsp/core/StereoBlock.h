#pragma once

#include "dsp/core/StereoFrame.h"

/** The unit in which audio travels through the engine: up to 33 stereo frames by value.

    The processor hands the engine at most 32 frames at a time; the spare frame gives filters
    that work in pairs a little head room.
*/
struct StereoBlock
{
    static constexpr int maxFrames = 33;

    /** Copies count samples per channel, then silences the whole block if any sample is NaN or
        has a magnitude of blockGuardLimit or more, so host garbage never reaches filter states. */
    void fillFromChannels (const double* left, const double* right) noexcept;

    void copyToChannels (double* left, double* right) const noexcept;
    void applyGain (double gain) noexcept;

    StereoFrame* data() noexcept { return frames; }
    const StereoFrame* data() const noexcept { return frames; }

    static constexpr double blockGuardLimit = 100000.0;

    StereoFrame frames[maxFrames];
    int count = 0;
};
