#pragma once

#include "dsp/oversampling/HalfBandDownSampler.h"
#include "dsp/oversampling/HalfBandUpSampler.h"
#include "dsp/pickup/WallTracer.h"

/** The playback stylus on both groove walls, traced at twice the lathe rate between a
    half-band interpolator and decimator. Takes and gives lathe-rate frames; the traced result
    comes out as mid and side.

    The tracing latency is a whole number of lathe-rate frames: when the half-band and window
    delays add up to an odd number of doubled-rate samples, one more sample is held back.
*/
class GrooveTracer
{
public:
    static constexpr int taps = 25;
    static constexpr int factor = 2;

    GrooveTracer();

    void reserve (double maxLatheRate);
    void prepare (double latheRate);
    void reset() noexcept;

    /** One lathe-rate frame of left and right wall (m) at a radius (m); returns (mid, side). */
    StereoFrame trace (double leftWall, double rightWall, double radius) noexcept;

    /** count frames at once, walls (left, right) in metres and a radius each: the (mid, side)
        that count single frames give, to the bit. */
    void trace (const StereoFrame* walls, const double* radii, StereoFrame* midSide, int count) noexcept;

    /** Fills the tracers' windows without tracing, so a switch to playback starts warm. */
    void feedIdle (StereoFrame walls) noexcept;

    /** Lathe-rate frames from the walls to the traced result. */
    uint32_t getLatency() const noexcept { return latencyOf (delaySum()); }

    /** The latency that a prepare for this lathe rate gives. */
    uint32_t latencyFor (double latheRate) const noexcept;

    WallTracer& getLeft() noexcept { return left; }
    WallTracer& getRight() noexcept { return right; }
    const WallTracer& getLeft() const noexcept { return left; }
    const WallTracer& getRight() const noexcept { return right; }

    void setRpm (double rpm) noexcept;
    void setStylusRadii (double minor, double major, bool spherical) noexcept;
    void setArmGeometry (double armLength, double overhang, double offsetDegrees) noexcept;

    /** Left limit omega^2 x a x k, right omega^2 x a / k, with omega = 2 pi f. */
    void setAccelerationLimits (double a, double frequencyHz, double k) noexcept;
    void setTrackingAngle (bool automatic, double manualDegrees) noexcept;
    void setQuality (Quality quality) noexcept;

private:
    /** Each of count radii twice, for the doubled rate, into chunkRadii. */
    void doubleRadii (const double* radii, int count) noexcept;

    /** The doubled-rate samples of both walls, traced, into one lathe-rate frame. */
    StereoFrame decimate (const double* left, const double* right) noexcept;

    int delaySum() const noexcept { return left.getRingLength() / 2 + down.getBranchLength() + up.getBranchLength(); }

    /** An odd sum of doubled-rate delays holds back one more sample, so the total is whole. */
    static uint32_t latencyOf (int sum) noexcept { return (uint32_t) (sum - (sum % 2 != 0 ? 1 : 2)) / 2; }

    HalfBandUpSampler up { taps, 2.0 };
    HalfBandDownSampler down { taps, 1.0 };
    StereoFrame held;
    bool parity = false;
    WallTracer left { WallTracer::Wall::left }, right { WallTracer::Wall::right };

    // The block form's working space, members so that no call clears it: the doubled walls and
    // their radii, and the traced (mid, side) after the held sample.
    static constexpr int chunk = 32;
    StereoFrame chunkWalls[2 * chunk], chunkTraced[2 * chunk + 1];
    double chunkRadii[2 * chunk];
};
