#pragma once

#include <juce_opengl/juce_opengl.h>

/** The microscope's 4 x 4 matrix arithmetic, on juce::Matrix3D<float> as storage only.

    Matrices go to GL exactly as stored, so element m[4c + r] is row r of column c. A product is
    always formed by compose(): JUCE 7's operator* multiplies in the opposite order to the one
    the camera and the shaders were written for, so it is never used here.

    Pure single-precision arithmetic without state: any thread may call these.
*/
namespace MatrixOperations
{
using Matrix = juce::Matrix3D<float>;

/** The matrix that applies `first`, then `then` (in column-vector terms then · first):
    result[4j + i] = sum over k of first[4j + k] x then[4k + i].
*/
Matrix compose (const Matrix& first, const Matrix& then) noexcept;

/** Replaces m by compose (m, R): the rotation by the Euler angles (radians) is applied after
    whatever m already does. R turns a point about z first, then about x, then about y.
*/
void rotationMatrixFromAngles (Matrix& m, juce::Vector3D<float> angles) noexcept;

/** The rotation alone: rotationMatrixFromAngles applied to the identity. */
Matrix rotation (juce::Vector3D<float> angles) noexcept;

/** Determinant by expansion along the first column (elements 0 to 3). */
float determinantOf (const Matrix& m) noexcept;

/** The inverse by cofactors. A singular matrix, or one whose inverse would not be finite,
    gives the identity, so that no NaN or infinity ever reaches a shader.
*/
Matrix invertMatrix (const Matrix& m) noexcept;

/** Rows and columns swapped. */
Matrix transposed (const Matrix& m) noexcept;

Matrix translation (float x, float y, float z) noexcept;
Matrix scaling (float factor) noexcept;

/** True when all sixteen elements are finite. */
bool isFinite (const Matrix& m) noexcept;
} // namespace MatrixOperations
