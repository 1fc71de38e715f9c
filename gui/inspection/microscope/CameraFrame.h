#pragma once

#include "CameraAnimation.h"
#include "MatrixOperations.h"

/** The camera and light numbers that one frame of the microscope feeds to its shaders,
    worked out from the current animated values. Metres and radians, except the light angle
    (degrees); the disc lies in z = 0 with z towards the viewer.
*/
struct CameraFrame
{
    /** The current values a frame is built from. */
    struct Pose
    {
        float cameraRadius = 0.0f;
        float discRotation = 0.0f;
        float viewAngle = 0.0f;
        float cameraDistance = 0.4f;
        float lensZoom = 32.0f;
        float lightAngleDegrees = 40.0f;
        float lightElevation = 0.46f;
        int width = 1; // view size in logical pixels; the frustum keeps its aspect
        int height = 1;
        bool grooveMode = true;

        /** The current values of the animation, for a view of the given size and mode. */
        static Pose from (const CameraAnimation&, int width, int height, bool grooveMode) noexcept;
    };

    using Matrix = MatrixOperations::Matrix;

    static CameraFrame compute (const Pose&) noexcept;

    Matrix view; // rotation (viewAngle about x), then the focus moved to (0, 0, -distance)
    Matrix projection; // frustum from 0.1 mm to 4 m; the lens zoom sets its width
    Matrix discModel; // rotation about the disc's axis
    Matrix boxModel; // the room box, 1.2 times the unit box
    Matrix normal; // inverse transpose of the rotated disc model, then the view
    Matrix normalUnrotated;
    juce::Vector3D<float> cameraPosition;
    juce::Vector3D<float> lightPositions[4];

    static constexpr float nearPlane = 0.0001f;
    static constexpr float farPlane = 4.0f;
    static constexpr float boxScale = 1.2f;
    static constexpr float lowestLightElevation = -1.4137167f; // -81 degrees
    static constexpr float highestLightElevation = 2.8274333f; // 162 degrees
};
