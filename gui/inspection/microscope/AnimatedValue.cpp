/*
 * Moves a value towards a target, one step per advance() call, optionally the shorter way round a
 * circle. advance() and isMoving() share distanceToTarget() and the threshold, so movement ends
 * where stepping does. The user value is stored apart and plays no part in the stepping.
 */
#include "AnimatedValue.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
constexpr double pi = 3.14159265358979323846;

/** x folded into [-pi, pi). */
double wrapped (double x) noexcept
{
    // fmod keeps the sign of its argument, so -4 is still -4 here and needs the extra turn below
    // to become about 2.28.
    const auto folded = std::fmod (x + pi, 2.0 * pi) - pi;
    return folded < -pi ? folded + 2.0 * pi : folded;
}
} // namespace

double AnimatedValue::rateForQ (double q) noexcept
{
    // Makes the factor in advance() equal q^(20t): with q 0.5, a t of 0.05 covers half the
    // distance and 0 all of it. Needs q above 0.
    return -20.0 * std::log2 (q);
}

AnimatedValue::AnimatedValue() noexcept
    : AnimatedValue (Parameters())
{
}

AnimatedValue::AnimatedValue (const Parameters& parameters) noexcept
    : rate (rateForQ (parameters.q))
{
    setParameters (parameters);
}

void AnimatedValue::setParameters (const Parameters& parameters) noexcept
{
    maxStep.store (parameters.maxStep, relaxed);
    threshold.store (parameters.threshold, relaxed);
    rate.store (rateForQ (parameters.q), relaxed);
    wrapsAngle.store (parameters.wrapsAngle, relaxed);
}

AnimatedValue::Parameters AnimatedValue::getParameters() const noexcept
{
    return { maxStep.load (relaxed), threshold.load (relaxed), std::exp2 (-rate.load (relaxed) / 20.0), wrapsAngle.load (relaxed) };
}

void AnimatedValue::setTarget (double newTarget) noexcept
{
    if (std::isfinite (newTarget))
        target.store (newTarget, relaxed);
}

void AnimatedValue::setUserValue (double value) noexcept
{
    if (std::isfinite (value))
        userValue.store (value, relaxed);
}

void AnimatedValue::jumpToTarget() noexcept
{
    current.store (target.load (relaxed), relaxed);
    jumped.store (true, relaxed);
}

double AnimatedValue::distanceToTarget() const noexcept
{
    const auto from = current.load (relaxed);
    const auto to = target.load (relaxed);
    // For an angle, going from 3 to -3 gives about +0.28 instead of -6.
    return wrapsAngle.load (relaxed) ? -wrapped (from - to) : to - from;
}

void AnimatedValue::advance (double t, bool jump) noexcept
{
    if (jump)
    {
        jumpToTarget();
        return;
    }

    t = std::isfinite (t) ? std::clamp (t, 0.0, 1.0) : 1.0;
    const auto d = distanceToTarget();

    if (std::abs (d) > threshold.load (relaxed))
    {
        const auto limit = maxStep.load (relaxed);
        const auto step = std::clamp (std::exp2 (-t * rate.load (relaxed)) * d, -limit, limit);
        current.store (current.load (relaxed) + step, relaxed);
    }
    else
    {
        // Landing on the target's own number also drops a full turn that an angle gained by
        // stepping past pi.
        current.store (target.load (relaxed), relaxed);
    }
}

bool AnimatedValue::isMoving() noexcept
{
    // Reading clears the flag, so a jump, which leaves no distance, is still reported as movement
    // once.
    const auto didJump = jumped.exchange (false, relaxed);
    return didJump || std::abs (distanceToTarget()) > threshold.load (relaxed);
}
