#pragma once

#include "dsp/core/StereoFrame.h"

#include <atomic>

/** A meter pair that the audio thread writes and another thread reads without a lock. A reader
    may see the two channels from different blocks. */
class PublishedFrame
{
public:
    void store (StereoFrame value) noexcept
    {
        left.store (value.left, std::memory_order_relaxed);
        right.store (value.right, std::memory_order_relaxed);
    }

    StereoFrame load() const noexcept { return { left.load (std::memory_order_relaxed), right.load (std::memory_order_relaxed) }; }

private:
    std::atomic<double> left { 0.0 }, right { 0.0 };
};
