#pragma once

#include <atomic>

/** One smoothed double of the microscope's camera and lights.

    The message thread writes the target and the user value; the GL render thread moves the
    current value towards the target once per frame. Every field is a single value written
    whole (relaxed atomics), so no lock is needed: a frame may see a change one frame late.
*/
class AnimatedValue
{
public:
    /** The smoothing rate for a factor q: -20 x log2 (q). A step at time t moves the value
        by q^(20 t) of its remaining distance (before the maxStep limit).
    */
    static double rateForQ (double q) noexcept;

    struct Parameters
    {
        double maxStep = 0.2; // largest change per frame
        double threshold = 1e-5; // closer than this, the value snaps to the target
        double q = 0.9; // per-frame smoothing factor at t = 1
        bool wrapsAngle = false; // differences along the shorter arc of a circle (radians)
    };

    AnimatedValue() noexcept;
    explicit AnimatedValue (const Parameters&) noexcept;

    void setParameters (const Parameters&) noexcept;
    Parameters getParameters() const noexcept;

    /** A non-finite target is ignored and the old one kept. */
    void setTarget (double newTarget) noexcept;
    double getTarget() const noexcept { return target.load (std::memory_order_relaxed); }

    void setUserValue (double value) noexcept;
    double getUserValue() const noexcept { return userValue.load (std::memory_order_relaxed); }

    /** current = target at once, and the jump is remembered until the next isMoving. */
    void jumpToTarget() noexcept;

    /** One frame's step (GL thread). t, the seconds since the first animated frame, is
        clamped to 0..1; with jump set the value jumps to its target.
    */
    void advance (double t, bool jump = false) noexcept;

    /** True while the value is farther than the threshold from its target (along the shorter
        arc for angles), or when it jumped since the last call; clears the jump.
    */
    bool isMoving() noexcept;

    double getCurrentValue() const noexcept { return current.load (std::memory_order_relaxed); }
    float getCurrent() const noexcept { return (float) getCurrentValue(); }

private:
    double distanceToTarget() const noexcept;

    std::atomic<double> maxStep { 0.2 };
    std::atomic<double> target { 0.0 };
    std::atomic<double> threshold { 1e-5 };
    std::atomic<bool> wrapsAngle { false };
    std::atomic<double> rate;
    std::atomic<double> userValue { 0.0 };
    std::atomic<double> current { 0.0 };
    std::atomic<bool> jumped { false };
};
