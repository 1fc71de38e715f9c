/*
 * Drives the eight values as one group through an array of pointers to them. Each frame takes its
 * t from frameTime, steps every value towards its target and asks whether another frame is needed.
 * Targets persist between frames, while reset and snap skip the smoothing.
 */
#include "CameraAnimation.h"

#include <algorithm>
#include <cmath>

namespace
{
using Parameters = AnimatedValue::Parameters;

// What construction gives, before the first reset.
constexpr Parameters viewAngleParameters { 0.07, 1e-5, 0.89, false };
constexpr Parameters followerParameters { 0.2, 1e-5, 0.9, false };
constexpr Parameters elevationParameters { 0.2, 1e-5, 0.9, false };

// What a reset gives.
constexpr Parameters resetRadius { 10000.0, 1e-8, 0.91, false };
// Only the rotation wraps, so it turns along the shorter arc.
constexpr Parameters resetRotation { 120.0, 1e-8, 0.88, true };
constexpr Parameters resetDistance { 100000.0, 1e-8, 0.91, false };
constexpr Parameters resetLensZoom { 1000000.0, 1e-8, 0.91, false };
constexpr Parameters resetLightAngle { 10.0, 1e-5, 0.9, false };
} // namespace

CameraAnimation::CameraAnimation() noexcept
    : viewAngle (viewAngleParameters)
    , viewAngleFollower (followerParameters)
    , lightElevation (elevationParameters)
    , all { &cameraRadius, &discRotation, &viewAngle, &cameraDistance, &lensZoom, &lightAngle, &viewAngleFollower, &lightElevation }
{
    // These set targets only: the current values stay at 0 until a step or a jump moves them.
    cameraDistance.setTarget (lensModeDistance);
    lensZoom.setTarget (32.0);
    lightAngle.setTarget (40.0);
    lightElevation.setTarget (0.46);
    lightElevation.setUserValue (0.46);
}

void CameraAnimation::reset() noexcept
{
    // The view angle, its follower and the light elevation keep the parameters from construction.
    cameraRadius.setParameters (resetRadius);
    discRotation.setParameters (resetRotation);
    cameraDistance.setParameters (resetDistance);
    lensZoom.setParameters (resetLensZoom);
    lightAngle.setParameters (resetLightAngle);

    viewAngleFollower.setUserValue (0.0);

    for (auto* value : all)
        value->jumpToTarget();
}

void CameraAnimation::snap() noexcept
{
    for (auto* value : all)
        if (value != &viewAngleFollower)
            value->jumpToTarget();
}

double CameraAnimation::frameTime (double nowMs) noexcept
{
    if (! clockStarted)
    {
        clockStarted = true;
        startMs = nowMs;
    }

    // A start at 5000 ms and a frame at 5250 ms give t = 0.25; a time before the start is clamped
    // to 0.
    const auto t = std::min (1000.0, nowMs - startMs) / 1000.0;
    return std::isfinite (t) ? std::clamp (t, 0.0, 1.0) : 1.0;
}

void CameraAnimation::applyZoomMode (float zoom, bool dollyMode) noexcept
{
    // Dolly mode divides by the zoom, so zero must not get through.
    if (! (std::isfinite (zoom) && zoom > 0.0f))
        return;

    // At zoom 8, dolly mode gives lens zoom 16 at 0.8 m and lens mode gives zoom 8 at 0.4 m: both
    // show 0.5 m across.
    if (dollyMode)
    {
        lensZoom.setTarget (dollyLensZoom);
        cameraDistance.setTarget (dollyDistanceTimesZoom / zoom);
    }
    else
    {
        lensZoom.setTarget (zoom);
        cameraDistance.setTarget (lensModeDistance);
    }
}

void CameraAnimation::advance (double t) noexcept
{
    for (auto* value : all)
        value->advance (t);
}

bool CameraAnimation::isMoving() noexcept
{
    // The call stands left of the || below; the other way round, the first moving value would stop
    // the rest from being asked.
    auto moving = false;

    // Every value is asked, so that every pending jump is cleared.
    for (auto* value : all)
        moving = value->isMoving() || moving;

    return moving;
}
