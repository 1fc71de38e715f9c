/*
 * Arithmetic on a pair of doubles, with left and right computed separately; operands are taken by
 * value, so only += and *= change a frame in place.
 */
#pragma once

#include <cmath>

/** One stereo sample; arrays of frames are interleaved left/right, one 128-bit lane per frame. */
struct alignas (16) StereoFrame
{
    double left = 0.0;
    double right = 0.0;

    StereoFrame& operator+= (StereoFrame other) noexcept
    {
        left += other.left;
        right += other.right;
        return *this;
    }

    StereoFrame& operator*= (double gain) noexcept
    {
        left *= gain;
        right *= gain;
        return *this;
    }

    /* Exact comparison: 0.0 equals -0.0, and a frame holding NaN differs even from itself. */
    bool operator== (StereoFrame other) const noexcept { return left == other.left && right == other.right; }
    bool operator!= (StereoFrame other) const noexcept { return ! operator== (other); }
};

inline StereoFrame operator+ (StereoFrame a, StereoFrame b) noexcept { return { a.left + b.left, a.right + b.right }; }
inline StereoFrame operator- (StereoFrame a, StereoFrame b) noexcept { return { a.left - b.left, a.right - b.right }; }
inline StereoFrame operator* (double g, StereoFrame a) noexcept { return { g * a.left, g * a.right }; }
inline StereoFrame operator* (StereoFrame a, double g) noexcept { return { a.left * g, a.right * g }; }
/* Channel by channel, neither a dot nor a complex product: { 2, 3 } * { 4, 5 } gives { 8, 15 }. */
inline StereoFrame operator* (StereoFrame a, StereoFrame b) noexcept { return { a.left * b.left, a.right * b.right }; }

inline StereoFrame abs (StereoFrame a) noexcept { return { std::abs (a.left), std::abs (a.right) }; }
