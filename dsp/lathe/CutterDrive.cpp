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
    // The mode holds for the block: one loop for each, the head's state in locals.
    if (action)
        return enabled ? processBlock<true, true> (measured, count) : processBlock<true, false> (measured, count);

    return enabled ? processBlock<false, true> (measured, count) : processBlock<false, false> (measured, count);
}

template <bool Action, bool Enabled>
int CutterDrive::processBlock (const VelocityMeter::Frame* measured, int count) noexcept
{
    Head head { temperature, tripped, overloadSmoother };
    StereoBiquad meter = currentMeter;
    const double cooling = coolingPerFrame, heating = heatingPerFrame;
    int stopFrame = head.tripped && Action ? 0 : count;

    for (int i = 0; i < count; ++i)
    {
        const auto current = cutterCurrents (measured[i].velocity);
        meter.tick (head.tripped && Action ? StereoFrame {} : current);

        if (i < stopFrame)
            heat<Action, Enabled> (head, current, measured[i].heldRmsVelocity, cooling, heating);
        else
            heat<Action, Enabled> (head, {}, {}, cooling, heating);

        if (stopFrame == count && head.tripped && Action)
            stopFrame = i + 1;
    }

    temperature = head.temperature;
    tripped = head.tripped;
    overloadSmoother = head.overloadSmoother;
    currentMeter = meter;
    return stopFrame;
}

bool CutterDrive::heat (StereoFrame current, StereoFrame heldRmsVelocity) noexcept
{
    Head head { temperature, tripped, overloadSmoother };

    if (action && enabled)
        heat<true, true> (head, current, heldRmsVelocity, coolingPerFrame, heatingPerFrame);
    else if (action)
        heat<true, false> (head, current, heldRmsVelocity, coolingPerFrame, heatingPerFrame);
    else if (enabled)
        heat<false, true> (head, current, heldRmsVelocity, coolingPerFrame, heatingPerFrame);
    else
        heat<false, false> (head, current, heldRmsVelocity, coolingPerFrame, heatingPerFrame);

    temperature = head.temperature;
    tripped = head.tripped;
    overloadSmoother = head.overloadSmoother;
    return tripped;
}

template <bool Action, bool Enabled>
void CutterDrive::heat (Head& head, StereoFrame current, StereoFrame heldRmsVelocity, double cooling, double heating) noexcept
{
    if (! Action)
    {
        current.left = std::min (current.left, currentLimitAmperes);
        current.right = std::min (current.right, currentLimitAmperes);
    }

    const double target = 0.5 * (current.left * current.left + current.right * current.right) * heatingGain;
    head.temperature += (ambientCelsius - head.temperature) * cooling + std::max (0.0, target - head.temperature) * heating;

    if (! Action)
        head.temperature = std::min (head.temperature, temperatureLimitCelsius);

    if (Enabled)
    {
        const double overload = cutterCurrent (std::max (heldRmsVelocity.left, heldRmsVelocity.right)) > overloadAmperes ? 1.0 : 0.0;

        if (head.overloadSmoother.tick (overload) > overloadTripLevel || head.temperature > tripCelsius)
            head.tripped = true;
    }
}

void CutterDrive::publish() noexcept
{
    publishedCurrents.store (currentMeter.y1);
    publishedTemperature.store (temperature, std::memory_order_relaxed);
    publishedTripped.store (tripped, std::memory_order_relaxed);
}
