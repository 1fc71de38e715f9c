#include <gtest/gtest.h>

#include "gui/inspection/microscope/CameraFrame.h"

#include <cmath>
#include <limits>

using namespace MatrixOperations;

namespace
{
juce::Vector3D<float> transformed (const Matrix& m, juce::Vector3D<float> p)
{
    const auto* a = m.mat;
    return { a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12],
             a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13],
             a[2] * p.x + a[6] * p.y + a[10] * p.z + a[14] };
}

::testing::AssertionResult pointsNear (juce::Vector3D<float> actual, juce::Vector3D<float> expected, float tolerance = 1e-5f)
{
    if (std::abs (actual.x - expected.x) <= tolerance && std::abs (actual.y - expected.y) <= tolerance && std::abs (actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << "), expected ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

::testing::AssertionResult isIdentity (const Matrix& m, float tolerance = 1e-4f)
{
    const Matrix identity;

    for (int i = 0; i < 16; ++i)
        if (! (std::abs (m.mat[i] - identity.mat[i]) <= tolerance))
            return ::testing::AssertionFailure() << "element " << i << " is " << m.mat[i];

    return ::testing::AssertionSuccess();
}

CameraFrame::Pose pose (float radius, float distance, float viewAngle, float rotation = 0.0f)
{
    CameraFrame::Pose p;
    p.cameraRadius = radius;
    p.cameraDistance = distance;
    p.viewAngle = viewAngle;
    p.discRotation = rotation;
    p.width = 800;
    p.height = 600;
    return p;
}
} // namespace

TEST (CameraFrame, ProjectionIsTheLensFrustum)
{
    auto p = pose (0.1f, 0.4f, 0.0f);
    p.lensZoom = 32.0f;
    const auto projection = CameraFrame::compute (p).projection;

    // c = 1 / (2000 x 32); the near plane 0.1 mm over c and over c x 600 / 800.
    const float expected[16] = { 6.4f, 0, 0, 0, 0, 6.4f / 0.75f, 0, 0, 0, 0, -1.0000501f, -1, 0, 0, -0.00020000499f, 0 };

    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR (projection.mat[i], expected[i], std::abs (expected[i]) * 1e-6f) << "element " << i;
}

TEST (CameraFrame, ViewLooksAtTheFocusFromTheCamera)
{
    struct Case
    {
        float radius, distance, viewAngle;
    };

    const Case cases[] = {
        { 0.1f, 0.4f, 0.0f },
        { 0.147f, 0.2f, -0.6f },
        { 0.06f, 0.0004f, -1.5707964f },
        { 0.0f, 6.4f, 0.34906584f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.radius) + ", " + juce::String (c.distance) + ", " + juce::String (c.viewAngle));
        const auto frame = CameraFrame::compute (pose (c.radius, c.distance, c.viewAngle));
        const auto tolerance = 1e-5f * std::max (1.0f, c.distance);

        // The focus on the disc lies straight ahead, `distance` away.
        EXPECT_TRUE (pointsNear (transformed (frame.view, { c.radius, 0.0f, 0.0f }), { 0.0f, 0.0f, -c.distance }, tolerance));

        // The camera sits above the focus, tilted by the view angle, and the view moves it to the origin.
        EXPECT_TRUE (pointsNear (frame.cameraPosition, { c.radius, c.distance * std::sin (c.viewAngle), c.distance * std::cos (c.viewAngle) }));
        EXPECT_TRUE (pointsNear (transformed (frame.view, frame.cameraPosition), { 0.0f, 0.0f, 0.0f }, tolerance));
    }
}

TEST (CameraFrame, ModelAndNormalMatrices)
{
    const auto frame = CameraFrame::compute (pose (0.12f, 0.3f, -0.4f, 0.9f));

    // The disc turns about its axis; the box is the unit box made 1.2 m wide.
    EXPECT_TRUE (pointsNear (transformed (frame.discModel, { 1.0f, 0.0f, 0.0f }), { std::cos (0.9f), std::sin (0.9f), 0.0f }));
    EXPECT_TRUE (pointsNear (transformed (frame.boxModel, { 0.5f, -0.5f, 0.5f }), { 0.6f, -0.6f, 0.6f }));

    // The normal matrix undoes the transpose of the model-view matrix, rotated or not.
    EXPECT_TRUE (isIdentity (compose (transposed (compose (frame.discModel, frame.view)), frame.normal)));
    EXPECT_TRUE (isIdentity (compose (transposed (frame.view), frame.normalUnrotated)));

    // A rigid model-view turns normals as it turns points.
    const auto modelView = compose (frame.discModel, frame.view);
    const auto n = transformed (frame.normal, { 0.0f, 0.0f, 1.0f }) - transformed (frame.normal, { 0.0f, 0.0f, 0.0f });
    const auto turned = transformed (modelView, { 0.0f, 0.0f, 1.0f }) - transformed (modelView, { 0.0f, 0.0f, 0.0f });
    EXPECT_TRUE (pointsNear (n, turned));
}

TEST (CameraFrame, MainLightsSwingAndStopAtTheElevationLimits)
{
    struct Case
    {
        float elevation, lightAngle;
        juce::Vector3D<float> light0, light1;
    };

    // Worked out apart: an elevation far out stops at -81 or 162 degrees; the two lights lie
    // 0.5 m out, on either side of the view plane by the light angle (degrees x 0.01745).
    const Case cases[] = {
        { -50.0f, 40.0f, { 0.0497308f, 0.4938442f, 0.0599245f }, { 0.1502692f, 0.4938442f, 0.0599245f } },
        { -50.0f, -25.0f, { 0.1330502f, 0.4938442f, 0.0708916f }, { 0.0669498f, 0.4938442f, 0.0708916f } },
        { 50.0f, 40.0f, { 0.4056157f, -0.1545085f, -0.3643160f }, { -0.2056157f, -0.1545085f, -0.3643160f } },
        { 50.0f, -25.0f, { -0.1009314f, -0.1545085f, -0.4309915f }, { 0.3009314f, -0.1545085f, -0.4309915f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.elevation) + ", " + juce::String (c.lightAngle));
        auto p = pose (0.1f, 0.4f, -0.3f);
        p.lightElevation = c.elevation;
        p.lightAngleDegrees = c.lightAngle;
        const auto frame = CameraFrame::compute (p);
        EXPECT_TRUE (pointsNear (frame.lightPositions[0], c.light0));
        EXPECT_TRUE (pointsNear (frame.lightPositions[1], c.light1));
    }

    // Within the limits the elevation follows the view angle: at the neutral 0.5 the lights
    // rise with the view, directly above the focus line for light angle 0.
    auto neutral = pose (0.1f, 0.4f, -0.3f);
    neutral.lightElevation = 0.5f;
    neutral.lightAngleDegrees = 0.0f;
    EXPECT_TRUE (pointsNear (CameraFrame::compute (neutral).lightPositions[0], { 0.1f, -0.5f * std::sin (-0.3f), 0.5f * std::cos (-0.3f) }));
}

TEST (CameraFrame, FixedLightsByMode)
{
    auto p = pose (0.1f, 0.4f, 0.0f);

    p.grooveMode = true;
    const auto groove = CameraFrame::compute (p);
    EXPECT_TRUE (pointsNear (groove.lightPositions[2], { -0.9f, -1.2f, 0.3f }));
    EXPECT_TRUE (pointsNear (groove.lightPositions[3], { 1.5f, -1.5f, 1.5f }));

    p.grooveMode = false;
    const auto model = CameraFrame::compute (p);
    EXPECT_TRUE (pointsNear (model.lightPositions[2], { -1.5f, 1.5f, 1.5f }));
    EXPECT_TRUE (pointsNear (model.lightPositions[3], { 1.5f, -1.5f, 1.5f }));
}

TEST (CameraFrame, DegeneratePosesGiveFiniteMatrices)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        const char* name;
        float lensZoom;
        int width, height;
    };

    // A lens zoom that has not yet left 0 (a frame before any reset), and an empty view.
    const Case cases[] = {
        { "lens zoom 0", 0.0f, 800, 600 },
        { "lens zoom NaN", nan, 800, 600 },
        { "no width", 32.0f, 0, 600 },
        { "no size", 32.0f, 0, 0 },
    };

    for (const auto& c : cases)
    {
        auto p = pose (0.1f, 0.4f, 0.0f);
        p.lensZoom = c.lensZoom;
        p.width = c.width;
        p.height = c.height;
        const auto frame = CameraFrame::compute (p);
        EXPECT_TRUE (isFinite (frame.projection)) << c.name;
        EXPECT_TRUE (isFinite (frame.normal)) << c.name;
    }
}

TEST (CameraFrame, PoseTakesTheCurrentAnimatedValues)
{
    CameraAnimation animation;
    animation.cameraRadius.setTarget (0.11);
    animation.viewAngle.setTarget (-0.5);
    animation.reset();
    animation.lightAngle.setTarget (80.0); // a target only: the pose shows where the value is

    const auto p = CameraFrame::Pose::from (animation, 640, 480, false);
    EXPECT_FLOAT_EQ (p.cameraRadius, 0.11f);
    EXPECT_FLOAT_EQ (p.viewAngle, -0.5f);
    EXPECT_FLOAT_EQ (p.cameraDistance, 0.4f);
    EXPECT_FLOAT_EQ (p.lensZoom, 32.0f);
    EXPECT_FLOAT_EQ (p.lightAngleDegrees, 40.0f);
    EXPECT_FLOAT_EQ (p.lightElevation, 0.46f);
    EXPECT_EQ (p.width, 640);
    EXPECT_FALSE (p.grooveMode);
}
