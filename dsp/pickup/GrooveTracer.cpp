#include "dsp/pickup/GrooveTracer.h"

#include <algorithm>

namespace
{
constexpr double pi = 3.14159265358979323846;
}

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
    parity = delaySum() % 2 != 0;
}

uint32_t GrooveTracer::latencyFor (double latheRate) const noexcept
{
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
    constexpr int chunk = 32;
    StereoFrame doubled[2 * chunk], positions[2 * chunk], traced[2 * chunk + 1];
    double doubledRadii[2 * chunk];

    for (int done = 0; done < count; done += chunk)
    {
        const int n = std::min (chunk, count - done);
        up.process (walls + done, doubled, n);

        for (int i = 0; i < n; ++i)
            doubledRadii[2 * i] = doubledRadii[2 * i + 1] = radii[done + i];

        WallTracer::traceWalls (left, right, doubled, doubledRadii, positions, 2 * n);

        // An odd delay holds the newest sample back for the next pair.
        traced[0] = held;

        for (int i = 0; i < 2 * n; ++i)
            traced[i + 1] = { (positions[i].left + positions[i].right) / 2.0, (positions[i].left - positions[i].right) / 2.0 };

        down.process (parity ? traced : traced + 1, midSide + done, n);

        if (parity)
            held = traced[2 * n];
    }
}

StereoFrame GrooveTracer::decimate (const double* l, const double* r) noexcept
{
    StereoFrame traced[2];

    for (int i = 0; i < 2; ++i)
        traced[i] = { (l[i] + r[i]) / 2.0, (l[i] - r[i]) / 2.0 };

    if (parity)
    {
        const StereoFrame newest = traced[1];
        traced[1] = traced[0];
        traced[0] = held;
        held = newest;
    }

    return down.process (traced[0], traced[1]);
}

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
