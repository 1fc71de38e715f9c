/*
 * Runs both walls through their tracers at twice the lathe rate and returns decimated mid and
 * side. Each frame passes through up, the two WallTracers and down; the single and block forms
 * share these and held, so calls to one can follow calls to the other. prepare fixes parity from
 * the summed delays, and most setters hand one setting to both walls.
 */
#include "dsp/pickup/GrooveTracer.h"

#include "dsp/core/MathConstants.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

GrooveTracer::GrooveTracer() = default;

void GrooveTracer::reserve (double maxLatheRate)
{
    left.reserve (factor * maxLatheRate);
    right.reserve (factor * maxLatheRate);
}

void GrooveTracer::prepare (double latheRate)
{
    left.prepare (factor * latheRate);
    right.prepare (factor * latheRate);
    // Only after the tracers are prepared, since delaySum reads the left one's ring length.
    parity = delaySum() % 2 != 0;
}

uint32_t GrooveTracer::latencyFor (double latheRate) const noexcept
{
    // The same sum as delaySum, with the ring length this rate would give. A sum of 40 yields 19
    // frames, 41 yields 20.
    return latencyOf (WallTracer::ringLengthFor (factor * latheRate) / 2 + down.getBranchLength() + up.getBranchLength());
}

void GrooveTracer::reset() noexcept
{
    left.reset();
    right.reset();
    up.reset();
    down.reset();
    held = {};
}

StereoFrame GrooveTracer::trace (double leftWall, double rightWall, double radius) noexcept
{
    StereoFrame doubled[2];
    up.process ({ leftWall, rightWall }, doubled[0], doubled[1]);

    double l[2], r[2];

    for (int i = 0; i < 2; ++i)
    {
        l[i] = left.trace (doubled[i].left, radius);
        r[i] = right.trace (doubled[i].right, radius);
    }

    return decimate (l, r);
}

void GrooveTracer::trace (const StereoFrame* walls, const double* radii, StereoFrame* midSide, int count) noexcept
{
    // The walls' tracers run over the whole chunk: they share nothing, so the order of each
    // one's samples is the only order that matters.
    for (int done = 0; done < count; done += chunk)
    {
        const int n = std::min (chunk, count - done);
        up.process (walls + done, chunkWalls, n);
        doubleRadii (radii + done, n);

        // An odd delay holds the newest sample back for the next pair.
        chunkTraced[0] = held;

        WallTracer::traceWallsMidSide (left, right, chunkWalls, chunkRadii, chunkTraced + 1, 2 * n);
        // For n = 1 the traced samples lie at 1 and 2: with parity the decimator gets 0 and 1, and
        // sample 2 becomes held.
        down.process (parity ? chunkTraced : chunkTraced + 1, midSide + done, n);

        if (parity)
            held = chunkTraced[2 * n];
    }
}

void GrooveTracer::doubleRadii (const double* radii, int count) noexcept
{
    int i = 0;

#if defined(__SSE2__)
    for (; i + 2 <= count; i += 2)
    {
        const __m128d r = _mm_loadu_pd (radii + i);
        _mm_storeu_pd (chunkRadii + 2 * i, _mm_unpacklo_pd (r, r));
        _mm_storeu_pd (chunkRadii + 2 * i + 2, _mm_unpackhi_pd (r, r));
    }
#endif

    // Takes the last radius of an odd count, or all of them without SSE2.
    for (; i < count; ++i)
        chunkRadii[2 * i] = chunkRadii[2 * i + 1] = radii[i];
}

StereoFrame GrooveTracer::decimate (const double* l, const double* r) noexcept
{
    StereoFrame traced[2];

    for (int i = 0; i < 2; ++i)
        traced[i] = { (l[i] + r[i]) / 2.0, (l[i] - r[i]) / 2.0 };

    if (parity)
    {
        // Saved first, because the shift overwrites traced[1]: held and the earlier sample go down
        // now, the newest waits for the next frame.
        const StereoFrame newest = traced[1];
        traced[1] = traced[0];
        traced[0] = held;
        held = newest;
    }

    return down.process (traced[0], traced[1]);
}

// Advances only the interpolator and the tracers' windows; down and held stay as they were. Each
// wall must get its earlier doubled sample first.
void GrooveTracer::feedIdle (StereoFrame walls) noexcept
{
    StereoFrame doubled[2];
    up.process (walls, doubled[0], doubled[1]);
    left.write (doubled[0].left);
    right.write (doubled[0].right);
    left.write (doubled[1].left);
    right.write (doubled[1].right);
}

void GrooveTracer::setRpm (double rpm) noexcept
{
    left.setRpm (rpm);
    right.setRpm (rpm);
}

void GrooveTracer::setStylusRadii (double minor, double major, bool spherical) noexcept
{
    left.setStylusRadii (minor, major, spherical);
    right.setStylusRadii (minor, major, spherical);
}

void GrooveTracer::setArmGeometry (double armLength, double overhang, double offsetDegrees) noexcept
{
    left.setArmGeometry (armLength, overhang, offsetDegrees);
    right.setArmGeometry (armLength, overhang, offsetDegrees);
}

void GrooveTracer::setAccelerationLimits (double a, double frequencyHz, double k) noexcept
{
    // k moves the limit from one wall to the other: k = 2 doubles the left and halves the right,
    // their product unchanged. It must not be 0.
    const double omega = 2.0 * pi * frequencyHz;
    left.setAccelerationLimit (omega * omega * a * k);
    right.setAccelerationLimit (omega * omega * a / k);
}

void GrooveTracer::setTrackingAngle (bool automatic, double manualDegrees) noexcept
{
    left.setTrackingAngle (automatic, manualDegrees);
    right.setTrackingAngle (automatic, manualDegrees);
}

void GrooveTracer::setQuality (Quality quality) noexcept
{
    left.setQuality (quality);
    right.setQuality (quality);
}
