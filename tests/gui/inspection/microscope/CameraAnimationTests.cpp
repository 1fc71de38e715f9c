#include <gtest/gtest.h>

#include "gui/inspection/microscope/CameraAnimation.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

namespace
{
struct Member
{
    const char* name;
    AnimatedValue CameraAnimation::*value;
};

const Member members[] = {
    { "cameraRadius", &CameraAnimation::cameraRadius },
    { "discRotation", &CameraAnimation::discRotation },
    { "viewAngle", &CameraAnimation::viewAngle },
    { "cameraDistance", &CameraAnimation::cameraDistance },
    { "lensZoom", &CameraAnimation::lensZoom },
    { "lightAngle", &CameraAnimation::lightAngle },
    { "viewAngleFollower", &CameraAnimation::viewAngleFollower },
    { "lightElevation", &CameraAnimation::lightElevation },
};

/** What one frame at t = 1 does to the value: the fraction of a small distance it covers, and
    the longest step it takes towards a far target. The value is left where it was.
*/
struct StepBehaviour
{
    double fraction, maxStep;
};

StepBehaviour measure (AnimatedValue& value)
{
    const auto start = value.getCurrentValue();
    const auto oldTarget = value.getTarget();

    value.setTarget (start + 1e-3);
    value.advance (1.0);
    const auto fraction = (value.getCurrentValue() - start) / 1e-3;

    value.setTarget (start);
    value.jumpToTarget();
    value.setTarget (start + 1e9);
    value.advance (1.0);
    const auto maxStep = value.getCurrentValue() - start;

    value.setTarget (start);
    value.jumpToTarget();
    value.isMoving();
    value.setTarget (oldTarget);
    return { fraction, maxStep };
}
} // namespace

TEST (CameraAnimation, ConstructionAndResetGiveEachValueItsSmoothing)
{
    struct Case
    {
        double fractionBefore, maxStepBefore; // at construction
        double fractionAfter, maxStepAfter; // after reset
        double target;
    };

    const auto q20 = [] (double q)
    { return std::pow (q, 20.0); };

    // Before the first reset the plain defaults apply, except where the value has its own.
    // A far target is approached at most maxStep a frame: 0.07 rad for the view angle, 10
    // degrees for the light; the reset parameters let the others move almost at once.
    const Case cases[] = {
        { q20 (0.9), 0.2, q20 (0.91), 10000.0, 0.0 },
        { q20 (0.9), 0.2, q20 (0.88), 0.0, 0.0 }, // wraps after reset: checked apart
        { q20 (0.89), 0.07, q20 (0.89), 0.07, 0.0 },
        { q20 (0.9), 0.2, q20 (0.91), 100000.0, 0.4 },
        { q20 (0.9), 0.2, q20 (0.91), 1000000.0, 32.0 },
        { q20 (0.9), 0.2, q20 (0.9), 10.0, 40.0 },
        { q20 (0.9), 0.2, q20 (0.9), 0.2, 0.0 },
        { q20 (0.9), 0.2, q20 (0.9), 0.2, 0.46 },
    };

    CameraAnimation animation;

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (members[i].name);
        auto& value = animation.*(members[i].value);
        EXPECT_DOUBLE_EQ (value.getTarget(), cases[i].target);
        const auto before = measure (value);
        EXPECT_NEAR (before.fraction, cases[i].fractionBefore, 1e-6);
        EXPECT_NEAR (before.maxStep, cases[i].maxStepBefore, 1e-9);
    }

    EXPECT_DOUBLE_EQ (animation.lightElevation.getUserValue(), 0.46);

    animation.reset();

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (members[i].name);
        auto& value = animation.*(members[i].value);
        EXPECT_DOUBLE_EQ (value.getCurrentValue(), cases[i].target) << "reset snaps";
        const auto after = measure (value);
        EXPECT_NEAR (after.fraction, cases[i].fractionAfter, 1e-6);

        if (members[i].value != &CameraAnimation::discRotation)
        {
            EXPECT_NEAR (after.maxStep, cases[i].maxStepAfter, 1e-9);
        }
    }

    // After a reset the disc rotation is an angle: from 3 to -3 it turns up through pi.
    animation.discRotation.setTarget (3.0);
    animation.discRotation.jumpToTarget();
    animation.discRotation.setTarget (-3.0);
    animation.discRotation.advance (1.0);
    EXPECT_NEAR (animation.discRotation.getCurrentValue(), 3.0 + std::pow (0.88, 20.0) * (2.0 * juce::MathConstants<double>::pi - 6.0), 1e-9);
}

TEST (CameraAnimation, ResetSnapsTheFollowerAndSnapLeavesIt)
{
    CameraAnimation animation;

    for (const auto& member : members)
        (animation.*(member.value)).setTarget (0.25);

    animation.viewAngleFollower.setUserValue (0.3);
    animation.snap();

    for (const auto& member : members)
    {
        const auto& value = animation.*(member.value);
        const auto snapped = value.getCurrentValue() == 0.25;
        EXPECT_EQ (snapped, member.value != &CameraAnimation::viewAngleFollower) << member.name;
    }

    animation.reset();
    EXPECT_DOUBLE_EQ (animation.viewAngleFollower.getCurrentValue(), 0.25);
    EXPECT_DOUBLE_EQ (animation.viewAngleFollower.getUserValue(), 0.0);
}

TEST (CameraAnimation, IsMovingAsksEveryValue)
{
    CameraAnimation animation;
    animation.reset();
    EXPECT_TRUE (animation.isMoving()) << "the reset's jumps show once";
    EXPECT_FALSE (animation.isMoving()) << "every jump was cleared, not just the first";

    animation.lightElevation.setTarget (0.5);
    EXPECT_TRUE (animation.isMoving());

    animation.advance (1.0);
    for (int frame = 0; frame < 1000 && animation.isMoving(); ++frame)
        animation.advance (1.0);

    // It stops asking for frames once within its threshold of the target.
    EXPECT_FALSE (animation.isMoving());
    EXPECT_NEAR (animation.lightElevation.getCurrentValue(), 0.5, 1e-5);
}

TEST (CameraAnimation, FrameTimeCountsFromTheFirstAnimatedFrame)
{
    CameraAnimation animation;
    animation.reset();

    struct Case
    {
        double nowMs, t;
    };

    // The clock starts at the first frame, whenever that is, and a reset does not restart it.
    const Case cases[] = { { 5000.0, 0.0 }, { 5250.0, 0.25 }, { 5999.0, 0.999 }, { 7000.0, 1.0 }, { 4000.0, 0.0 } };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (animation.frameTime (c.nowMs), c.t, 1e-12) << c.nowMs;
        animation.reset();
    }

    // A clock that starts at 0 ms is a clock like any other.
    CameraAnimation early;
    EXPECT_EQ (early.frameTime (0.0), 0.0);
    EXPECT_NEAR (early.frameTime (500.0), 0.5, 1e-12);
}

TEST (CameraAnimation, ZoomModeSetsLensAndDistanceTargets)
{
    struct Case
    {
        float zoom;
        bool dolly;
        double lensZoom, distance;
    };

    // Both modes show 4 / zoom metres across the focus.
    const Case cases[] = {
        { 32.0f, false, 32.0, 0.4 },
        { 16384.0f, false, 16384.0, 0.4 },
        { 32.0f, true, 16.0, 0.2 },
        { 10.0f, true, 16.0, 0.64 },
        { 16384.0f, true, 16.0, 6.4 / 16384.0 },
    };

    for (const auto& c : cases)
    {
        CameraAnimation animation;
        animation.applyZoomMode (c.zoom, c.dolly);
        EXPECT_DOUBLE_EQ (animation.lensZoom.getTarget(), c.lensZoom) << c.zoom << (c.dolly ? " dolly" : "");
        EXPECT_NEAR (animation.cameraDistance.getTarget(), c.distance, 1e-9) << c.zoom << (c.dolly ? " dolly" : "");
    }

    // A zoom that is no positive number keeps the targets.
    for (const auto bad : { 0.0f, -4.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        CameraAnimation animation;
        animation.applyZoomMode (64.0f, true);
        animation.applyZoomMode (bad, true);
        EXPECT_DOUBLE_EQ (animation.lensZoom.getTarget(), 16.0);
        EXPECT_DOUBLE_EQ (animation.cameraDistance.getTarget(), 0.1);
    }
}
