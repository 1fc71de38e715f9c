#include "dsp/lathe/CutterDrive.h"

#include "dsp/filters/FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double halfPi = 1.5707963267948966192313216916398;

// The fitted current curve I = (a u - b u^2) pi/2 (u in cm/s) and its peak at u = a / 2b.
constexpr double currentLinear = 0.082;
constexpr double currentQuadratic = 5.863e-5;
constexpr double peakCentimetresPerSecond = currentLinear / (2.0 * currentQuadratic);

constexpr double currentMeterHz = 2.1;
constexpr double currentMeterQ = 1.1;
constexpr double currentLimitAmperes = 100.0;

constexpr double ambientCelsius = 25.0;
constexpr double heatingGain = 125.0;
constexpr double coolingSeconds = 0.4;
constexpr double heatingSeconds = 2.0;
constexpr double temperatureLimitCelsius = 1000.0;

constexpr double overloadAmperes = 1.5;
constexpr double overloadSettlingSeconds = 3.0;
constexpr double overloadTripLevel = 0.99;
constexpr double tripCelsius = 200.0;
} // namespace

double cutterCurrent (double velocityMetresPerSecond) noexcept
{
    const double u = std::min (std::abs (velocityMetresPerSecond) * 100.0, peakCentimetresPerSecond);
    return (currentLinear * u - currentQuadratic * u * u) * halfPi;
}

StereoFrame cutterCurrents (StereoFrame velocityMetresPerSecond) noexcept
{
    return { cutterCurrent (velocityMetresPerSecond.left), cutterCurrent (velocityMetresPerSecond.right) };
}

CutterDrive::CutterDrive()
{
    prepare (44100.0);
}

void CutterDrive::prepare (double rate) noexcept
{
    currentMeter.setCoefficients (lowPass2 (currentMeterHz / rate, currentMeterQ));
    overloadSmoother.setCoefficients (settlingLowPass (overloadSettlingSeconds, rate));
    coolingPerFrame = 1.0 / (coolingSeconds * rate);
    heatingPerFrame = 1.0 / (heatingSeconds * rate);
    temperature = ambientCelsius;
    publish();
}

void CutterDrive::reset() noexcept
{
    currentMeter.reset();
    publish();
}

void CutterDrive::setBreakerMode (BreakerMode mode) noexcept
{
    enabled = mode != BreakerMode::off;
    action = mode == BreakerMode::action;
}

CutterDrive::BreakerMode CutterDrive::getBreakerMode() const noexcept
{
    if (! enabled)
        return BreakerMode::off;

    return action ? BreakerMode::action : BreakerMode::indication;
}

void CutterDrive::resetBreaker() noexcept
{
    tripped = false;
    overloadSmoother.reset();
    temperature = ambientCelsius;
    publish();
}

void CutterDrive::meterCurrents (StereoFrame velocity) noexcept
{
    currentMeter.tick (stopsTheCut() ? StereoFrame {} : cutterCurrents (velocity));
}

bool CutterDrive::update (StereoFrame velocity, StereoFrame heldRmsVelocity) noexcept
{
    return heat (cutterCurrents (velocity), heldRmsVelocity);
}

int CutterDrive::process (const VelocityMeter::Frame* measured, int count) noexcept
{
    int stopFrame = stopsTheCut() ? 0 : count;

    for (int i = 0; i < count; ++i)
    {
        const auto current = cutterCurrents (measured[i].velocity);
        currentMeter.tick (stopsTheCut() ? StereoFrame {} : current);

        if (i < stopFrame)
            heat (current, measured[i].heldRmsVelocity);
        else
            heat ({}, {});

        if (stopFrame == count && stopsTheCut())
            stopFrame = i + 1;
    }

    return stopFrame;
}

bool CutterDrive::heat (StereoFrame current, StereoFrame heldRmsVelocity) noexcept
{
    if (! action)
    {
        current.left = std::min (current.left, currentLimitAmperes);
        current.right = std::min (current.right, currentLimitAmperes);
    }

    const double target = 0.5 * (current.left * current.left + current.right * current.right) * heatingGain;
    temperature += (ambientCelsius - temperature) * coolingPerFrame + std::max (0.0, target - temperature) * heatingPerFrame;

    if (! action)
        temperature = std::min (temperature, temperatureLimitCelsius);

    if (enabled)
    {
        const double overload = cutterCurrent (std::max (heldRmsVelocity.left, heldRmsVelocity.right)) > overloadAmperes ? 1.0 : 0.0;

        if (overloadSmoother.tick (overload) > overloadTripLevel || temperature > tripCelsius)
            tripped = true;
    }

    return tripped;
}

void CutterDrive::publish() noexcept
{
    publishedCurrents.store (currentMeter.y1);
    publishedTemperature.store (temperature, std::memory_order_relaxed);
    publishedTripped.store (tripped, std::memory_order_relaxed);
}
