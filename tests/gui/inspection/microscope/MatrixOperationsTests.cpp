#include <gtest/gtest.h>

#include "gui/inspection/microscope/MatrixOperations.h"

#include <cmath>
#include <limits>

using namespace MatrixOperations;

namespace
{
Matrix fromValues (std::initializer_list<float> values)
{
    Matrix m;
    std::copy (values.begin(), values.end(), m.mat);
    return m;
}

::testing::AssertionResult matricesNear (const Matrix& actual, const Matrix& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        if (! (std::abs (actual.mat[i] - expected.mat[i]) <= tolerance))
            return ::testing::AssertionFailure() << "element " << i << ": " << actual.mat[i] << ", expected " << expected.mat[i];

    return ::testing::AssertionSuccess();
}

/** The point p (w = 1) as the matrix moves it, in column-vector terms. */
juce::Vector3D<float> apply (const Matrix& m, juce::Vector3D<float> p)
{
    const auto* a = m.mat;
    return { a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12],
             a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13],
             a[2] * p.x + a[6] * p.y + a[10] * p.z + a[14] };
}
} // namespace

TEST (MatrixOperations, ComposeMatchesHandComputedProducts)
{
    struct Case
    {
        const char* name;
        Matrix first, then, expected;
    };

    const auto numbered = fromValues ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 });
    const auto sparse = fromValues ({ 2, 0, 1, 0, 0, 1, 0, 3, 1, 1, 0, 0, 0, 2, 0, 1 });

    const Case cases[] = {
        // Worked by hand from element (4j + i) = sum over k of first[4j + k] x then[4k + i].
        { "numbered then sparse", numbered, sparse, fromValues ({ 5, 13, 1, 10, 17, 29, 5, 26, 29, 45, 9, 42, 41, 61, 13, 58 }) },
        // Translate by (1, 2, 3), then scale by 2: the origin lands on (2, 4, 6).
        { "translate then scale", translation (1, 2, 3), scaling (2), fromValues ({ 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 1 }) },
        // Scale, then translate: the translation stays unscaled.
        { "scale then translate", scaling (2), translation (1, 2, 3), fromValues ({ 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1 }) },
        { "identity", Matrix(), numbered, numbered },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_TRUE (matricesNear (compose (c.first, c.then), c.expected));
    }

    // JUCE 7's own product is the reverse order.
    EXPECT_TRUE (matricesNear (sparse * numbered, compose (numbered, sparse)));
}

TEST (MatrixOperations, RotationTableAndEdgeCases)
{
    const float y = 0.7f, x = -0.4f;
    const auto yOnly = rotation ({ 0.0f, y, 0.0f });
    const auto xOnly = rotation ({ x, 0.0f, 0.0f });

    struct Case
    {
        const char* name;
        float actual, expected;
    };

    const Case cases[] = {
        { "y: R0", yOnly.mat[0], std::cos (y) },
        { "y: R10", yOnly.mat[10], std::cos (y) },
        { "y: R8", yOnly.mat[8], std::sin (y) },
        { "y: R2", yOnly.mat[2], -std::sin (y) },
        { "y: R5", yOnly.mat[5], 1.0f },
        { "x: R5", xOnly.mat[5], std::cos (x) },
        { "x: R10", xOnly.mat[10], std::cos (x) },
        { "x: R6", xOnly.mat[6], std::sin (x) },
        { "x: R9", xOnly.mat[9], -std::sin (x) },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (c.actual, c.expected, 1e-6f) << c.name;

    // Zero angles leave a matrix as it was.
    auto m = fromValues ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 });
    const auto before = m;
    rotationMatrixFromAngles (m, { 0.0f, 0.0f, 0.0f });
    EXPECT_TRUE (matricesNear (m, before, 0.0f));

    // Every rotation keeps volumes: determinant 1.
    for (const auto& angles : { juce::Vector3D<float> { 0.3f, -1.1f, 2.5f }, { 3.1f, 0.2f, -0.7f }, { -1.5f, 1.5f, 0.0f } })
        EXPECT_NEAR (determinantOf (rotation (angles)), 1.0f, 1e-5f);

    // JUCE's own rotation is the same table.
    for (const auto& angles : { juce::Vector3D<float> { 0.3f, -1.1f, 2.5f }, { 3.1f, 0.2f, -0.7f } })
        EXPECT_TRUE (matricesNear (rotation (angles), Matrix::rotation (angles), 1e-6f));
}

TEST (MatrixOperations, RotationIsAppliedAfterTheMatrix)
{
    // Turning about z by a quarter after a move to (1, 0, 0) carries the origin to (0, 1, 0).
    auto m = translation (1.0f, 0.0f, 0.0f);
    rotationMatrixFromAngles (m, { 0.0f, 0.0f, juce::MathConstants<float>::halfPi });
    const auto moved = apply (m, { 0.0f, 0.0f, 0.0f });
    EXPECT_NEAR (moved.x, 0.0f, 1e-6f);
    EXPECT_NEAR (moved.y, 1.0f, 1e-6f);
    EXPECT_NEAR (moved.z, 0.0f, 1e-6f);

    // Column-vector terms: a point turns about z first, then x, then y.
    const juce::Vector3D<float> angles { 0.4f, -0.9f, 1.3f };
    const auto composed = compose (compose (rotation ({ 0, 0, angles.z }), rotation ({ angles.x, 0, 0 })), rotation ({ 0, angles.y, 0 }));
    EXPECT_TRUE (matricesNear (rotation (angles), composed));
}

TEST (MatrixOperations, InverseAndItsFallbacks)
{
    struct Case
    {
        const char* name;
        Matrix m, expected;
    };

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto huge = std::numeric_limits<float>::max();

    const Case cases[] = {
        { "identity", Matrix(), Matrix() },
        { "translation", translation (0.3f, -2.0f, 5.0f), translation (-0.3f, 2.0f, -5.0f) },
        { "scale", scaling (4.0f), fromValues ({ 0.25f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1 }) },
        // Whatever cannot be inverted becomes the identity, never NaN.
        { "singular", fromValues ({ 1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1 }), Matrix() },
        { "zero", fromValues ({ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }), Matrix() },
        { "NaN element", fromValues ({ 1, 0, 0, 0, 0, nan, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 }), Matrix() },
        { "overflowing determinant", scaling (huge), Matrix() },
        { "underflowing determinant", scaling (1e-20f), Matrix() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_TRUE (matricesNear (invertMatrix (c.m), c.expected));
    }

    // A general rigid transform times its inverse is the identity.
    auto rigid = translation (0.12f, -0.4f, 0.3f);
    rotationMatrixFromAngles (rigid, { 0.3f, -1.2f, 2.0f });
    EXPECT_TRUE (matricesNear (compose (rigid, invertMatrix (rigid)), Matrix()));
    EXPECT_TRUE (matricesNear (compose (invertMatrix (rigid), rigid), Matrix()));
}
