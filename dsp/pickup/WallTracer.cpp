#include "dsp/pickup/WallTracer.h"

#include "dsp/filters/FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double widestContactHalfWidth = 1.6970562748477143e-05; // 12 sqrt (2) um
constexpr double slowestRpm = 50.0 / 3.0;
constexpr double slowestRevolutionSeconds = 3.5999999999999996; // 60 / 16 2/3 in doubles
constexpr double radiusStep = 1.0e-4;
constexpr double lowPassHz = 462.0;

} // namespace

int WallTracer::ringLengthFor (double rate) noexcept
{
    const double half = std::ceil (widestContactHalfWidth / (2.0 * pi * innermostRadius) * (slowestRevolutionSeconds * rate));
    return 2 * (int) half + 1;
}

WallTracer::WallTracer (Wall wall)
    : wallSide (wall)
{
}

void WallTracer::reserve (double maxRate)
{
    const int length = ringLengthFor (maxRate);

    if ((size_t) (2 * length) > ring.getCapacity() || (size_t) length > tip.getCapacity())
        reallocate (length);
}

void WallTracer::prepare (double newRate)
{
    resizeRing (ringLengthFor (newRate));
    rate = newRate;
    setRpm (rpm);
    lowPass.setCoefficients (lowPass2 (lowPassHz / rate, 1.0 / std::sqrt (2.0)));
}

void WallTracer::reallocate (int capacity)
{
    AlignedBuffer<double> largerRing ((size_t) (2 * capacity));
    std::copy (ring.data(), ring.data() + 2 * ringLength, largerRing.data());
    ring = std::move (largerRing);

    AlignedBuffer<TipPoint> largerTip ((size_t) capacity);
    std::copy (tip.data(), tip.data() + ringLength, largerTip.data());
    tip = std::move (largerTip);
}

void WallTracer::resizeRing (int newLength)
{
    if (newLength == ringLength)
        return;

    if ((size_t) (2 * newLength) > ring.getCapacity() || (size_t) newLength > tip.getCapacity())
        reallocate (newLength);

    // The newest min (old, new) values are kept, in order, at the end of the new ring; the
    // older slots are silent. Works in place, so a prepare within the reserved room on the
    // audio thread allocates nothing.
    auto* values = ring.data();
    std::rotate (values, values + writeIndex, values + ringLength);

    if (newLength < ringLength)
    {
        std::move (values + (ringLength - newLength), values + ringLength, values);
    }
    else
    {
        std::move_backward (values, values + ringLength, values + newLength);
        std::fill (values, values + (newLength - ringLength), 0.0);
    }

    std::copy (values, values + newLength, values + newLength);
    ringLength = newLength;
    writeIndex = 0;
    window = 0;
    geometryDirty = true;
}

void WallTracer::reset() noexcept
{
    std::fill (ring.data(), ring.data() + 2 * ringLength, 0.0);
    writeIndex = 0;
    previous = secondPrevious = 0.0;
    flightPosition = flightVelocity = 0.0;
    inContact = true;
    lowPass.reset();
}

void WallTracer::setRpm (double newRpm) noexcept
{
    rpm = std::max (slowestRpm, newRpm);
    samplesPerRevolution = rate * 60.0 / rpm;
    geometryDirty = true;
}

void WallTracer::setStylusRadii (double minor, double major, bool spherical) noexcept
{
    const double a = minor;
    const double b = spherical ? minor : major;
    const double e = 2.0 * b * a * a / (a * a + b * b);
    const double f = e * std::sqrt (2.0) * b / std::sqrt (a * a + b * b);

    scanRadius = e;
    verticalRadius = f;
    contactHalfWidth = std::min (e * e / std::sqrt (f * f + e * e), widestContactHalfWidth);
    geometryDirty = true;
}

void WallTracer::setArmGeometry (double armLengthMetres, double overhangMetres, double offsetDegrees) noexcept
{
    arm = { armLengthMetres, overhangMetres, offsetDegrees };
    geometryDirty = true;
}

void WallTracer::setTrackingAngle (bool automatic, double manualDegrees) noexcept
{
    if (automatic == autoTracking && automatic)
        return;

    autoTracking = automatic;

    if (! automatic)
    {
        errorDegrees = std::clamp (manualDegrees, -Tonearm::maxErrorDegrees, Tonearm::maxErrorDegrees);
        cosError = std::cos (errorDegrees * pi / 180.0);
        sinError = std::sin (errorDegrees * pi / 180.0);
    }

    geometryDirty = true;
}

void WallTracer::updateGeometry (double radius) noexcept
{
    if (! (std::abs (radius - lastRadius) >= radiusStep || geometryDirty))
        return;

    if (autoTracking)
    {
        errorDegrees = arm.trackingErrorDegrees (radius);
        cosError = std::cos (errorDegrees * pi / 180.0);
        sinError = std::sin (errorDegrees * pi / 180.0);
    }

    geometryDirty = false;

    const double travel = radius * 2.0 * pi / samplesPerRevolution; // groove length per sample
    const auto m = (int) std::ceil (contactHalfWidth / travel);
    const int centre = (ringLength - 1) / 2;
    window = std::min (scanRadius < m * travel ? m - 1 : m, centre);

    for (int k = -window; k <= window; ++k)
    {
        const double along = k * travel;
        tip[(size_t) (centre + k)] = { along * sinError / cosError, std::sqrt (1.0 - along * along / (scanRadius * scanRadius)) * verticalRadius };
    }

    lastRadius = radius;
}

void WallTracer::write (double wall) noexcept
{
    ring[(size_t) writeIndex] = wall;
    ring[(size_t) (writeIndex + ringLength)] = wall;

    if (++writeIndex == ringLength)
        writeIndex = 0;
}

double WallTracer::trace (double wall, double radius) noexcept
{
    write (wall);
    updateGeometry (std::max (innermostRadius, radius));

    const int centre = (ringLength - 1) / 2;

    if (window == 0)
        return wallAt (centre);

    const bool right = wallSide == Wall::right;

    // The tip rests where it first touches the wall: the lowest point of wall minus tip height
    // for the right wall, the highest of wall plus tip height for the left one.
    const auto contact = [this, centre, right] (int k) noexcept
    {
        const auto& point = tip[(size_t) (centre + k)];
        const double p = wallAt (centre + k) + point.position;
        return right ? p - point.height : p + point.height;
    };

    int best = -window;
    double bestValue = contact (best);

    for (int k = -window + 1; k <= window; ++k)
    {
        const double value = contact (k);

        if (right ? value < bestValue : value > bestValue)
        {
            best = k;
            bestValue = value;
        }
    }

    double t = right ? bestValue + verticalRadius : bestValue - verticalRadius;

    // Between two samples: the extreme of the parabola through the contact and its neighbours.
    if (window > 2 && best > -window && best < window)
    {
        const double before = contact (best - 1);
        const double after = contact (best + 1);
        const double curvature = after + before - 2.0 * bestValue;

        if (curvature != 0.0)
        {
            const double delta = -(after - before) / (2.0 * curvature);

            if (delta >= -1.0 && delta <= 1.0)
                t += (after - before) * delta / 4.0;
        }
    }

    const double slow = lowPass.tick (t);
    return t - slow + followWithFlight (slow);
}

double WallTracer::followWithFlight (double position) noexcept
{
    const double step = (wallSide == Wall::left ? -accelerationLimit : accelerationLimit) / rate;
    double stylus = position;

    if (inContact)
    {
        const double velocity = (position - secondPrevious) * rate / 2.0;
        const double freePath = previous + velocity / rate + step / (2.0 * rate);
        const bool leaves = wallSide == Wall::left ? position < freePath : position > freePath;

        if (leaves)
        {
            flightPosition = freePath;
            flightVelocity = velocity;
            inContact = false;
            stylus = freePath;
        }
    }
    else
    {
        flightVelocity += step;
        flightPosition += flightVelocity / rate + step / (2.0 * rate);
        stylus = flightPosition;

        const bool lands = wallSide == Wall::left ? position > stylus : position < stylus;

        if (lands)
        {
            inContact = true;
            stylus = position;
        }
    }

    secondPrevious = previous;
    previous = position;
    return stylus;
}
