/*
 * Turns the animated values into one frame's matrices, camera position and light positions.
 * Pose::from copies the values first, and compute works from that copy alone, so a target or value
 * changed meanwhile cannot mix two states within the calculation.
 */
#include "CameraFrame.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace MatrixOperations;

constexpr float cameraTwoPi = 6.2831853f;
constexpr float mainLightDistance = 0.5f;

// The inverse transpose keeps normals perpendicular to their surfaces; transposing before
// inverting gives the same matrix.
Matrix normalMatrixFor (const Matrix& model, const Matrix& view) noexcept
{
    return invertMatrix (transposed (compose (model, view)));
}
} // namespace

CameraFrame::Pose CameraFrame::Pose::from (const CameraAnimation& animation, int width, int height, bool grooveMode) noexcept
{
    Pose pose;
    pose.cameraRadius = animation.cameraRadius.getCurrent();
    pose.discRotation = animation.discRotation.getCurrent();
    pose.viewAngle = animation.viewAngle.getCurrent();
    pose.cameraDistance = animation.cameraDistance.getCurrent();
    pose.lensZoom = animation.lensZoom.getCurrent();
    pose.lightAngleDegrees = animation.lightAngle.getCurrent();
    pose.lightElevation = animation.lightElevation.getCurrent();
    pose.width = width;
    pose.height = height;
    pose.grooveMode = grooveMode;
    return pose;
}

CameraFrame CameraFrame::compute (const Pose& pose) noexcept
{
    CameraFrame frame;

    // The focus lies on the x axis, so the tilt about x leaves it in place and one translation
    // brings it in front of the camera.
    frame.view = compose (rotation ({ pose.viewAngle, 0.0f, 0.0f }), translation (-pose.cameraRadius, 0.0f, -pose.cameraDistance));

    // A lens zoom not yet animated away from 0, or an empty view, gives a usable frustum
    // rather than an infinite one.
    const auto lensZoom = std::isfinite (pose.lensZoom) && pose.lensZoom > 0.0f ? pose.lensZoom : 1.0f;
    // Half the frustum's width at the near plane. Lens zoom 32 gives 1/64000 m; at 0.4 m, 4000
    // times farther out, that is 0.0625 m, or 0.125 m across in full.
    const auto c = 1.0f / (2000.0f * lensZoom);
    // The width shown stays fixed and the height follows: an 800 by 400 view gets d = c / 2.
    const auto aspect = pose.width > 0 && pose.height > 0 ? (float) pose.height / (float) pose.width : 1.0f;
    const auto d = c * aspect;
    frame.projection = Matrix::fromFrustum (-c, c, -d, d, nearPlane, farPlane);

    frame.discModel = rotation ({ 0.0f, 0.0f, pose.discRotation });
    frame.boxModel = scaling (boxScale);
    frame.normal = normalMatrixFor (frame.discModel, frame.view);
    frame.normalUnrotated = normalMatrixFor (Matrix(), frame.view);

    // The camera circles the focus: angle 0 puts it straight above, -pi/2 level with the disc on
    // the negative y side.
    frame.cameraPosition = { pose.cameraRadius,
                             pose.cameraDistance * std::sin (pose.viewAngle),
                             pose.cameraDistance * std::cos (pose.viewAngle) };

    // The two main lights swing to either side of the view plane, raised with the view.
    const auto e = std::clamp ((pose.lightElevation - 0.5f) * cameraTwoPi * 0.12f + pose.viewAngle, lowestLightElevation, highestLightElevation);
    // Degrees to radians: 40 becomes about 0.698.
    const auto s = pose.lightAngleDegrees * 0.01745f;
    const auto ce = std::cos (e), se = std::sin (e);

    // Both lights stay 0.5 m from the focus whatever the angles, mirrored in x by the sign of s.
    frame.lightPositions[0] = { pose.cameraRadius - mainLightDistance * ce * std::sin (s), -mainLightDistance * se, mainLightDistance * ce * std::cos (s) };
    frame.lightPositions[1] = { pose.cameraRadius - mainLightDistance * ce * std::sin (-s), -mainLightDistance * se, mainLightDistance * ce * std::cos (-s) };
    // The last two lights do not follow the focus; only the first of them depends on the mode.
    frame.lightPositions[2] = pose.grooveMode ? juce::Vector3D<float> { -0.9f, -1.2f, 0.3f } : juce::Vector3D<float> { -1.5f, 1.5f, 1.5f };
    frame.lightPositions[3] = { 1.5f, -1.5f, 1.5f };

    return frame;
}
