#pragma once

#include "AnimatedValue.h"

/** The microscope's eight smoothed camera and light values, with what the render thread does
    to them every frame: the frame clock, the zoom mode and one step of each.

    Lengths are metres, angles radians, except the light angle (degrees). The owner's setters
    write targets and user values on the message thread; advance, applyZoomMode and isMoving
    run on the GL render thread.
*/
class CameraAnimation
{
public:
    CameraAnimation() noexcept;

    AnimatedValue cameraRadius; // radial position of the focus on the disc
    AnimatedValue discRotation; // rotation of the disc about its axis
    AnimatedValue viewAngle; // tilt: 0 looks straight down, -pi/2 along the surface
    AnimatedValue cameraDistance; // from the focus to the camera
    AnimatedValue lensZoom; // zoom of the projection
    AnimatedValue lightAngle; // swing of the two main lights, degrees
    AnimatedValue viewAngleFollower; // follows the view angle in overviews; keeps frames coming
    AnimatedValue lightElevation; // elevation offset of the main lights, 0.5 = none

    /** Sets the parameters that a reset gives, snaps every value to its target (the follower's
        user value becomes 0) and forgets nothing else: the frame clock keeps its start.
    */
    void reset() noexcept;

    /** current = target, with a jump, for every value except the follower. */
    void snap() noexcept;

    /** Seconds since the first animated frame, 0..1: the first call takes its time as the start,
        so t grows from 0 to 1 over the first second of the view's life and then stays 1.
        The time is a high-resolution millisecond counter.
    */
    double frameTime (double nowMs) noexcept;

    /** Dolly mode moves the camera (lens zoom 16, distance 6.4 / zoom), otherwise the lens
        zooms (lens zoom = zoom, distance 0.4); both show 4 / zoom metres across the focus.
        A zoom that is not a positive finite number changes nothing.
    */
    void applyZoomMode (float zoom, bool dollyMode) noexcept;

    /** One frame's step of all eight values. */
    void advance (double t) noexcept;

    /** Asks all eight values (clearing each pending jump); true when any of them moves. */
    bool isMoving() noexcept;

    static constexpr double dollyLensZoom = 16.0;
    static constexpr double dollyDistanceTimesZoom = 6.4;
    static constexpr double lensModeDistance = 0.4;

private:
    AnimatedValue* all[8];
    bool clockStarted = false;
    double startMs = 0.0;
};
