/*
 * Builds, multiplies and inverts 4 x 4 matrices held as sixteen floats, with a translation in
 * elements 12 to 14. Results are formed in a fresh matrix and returned by value; the in-place
 * rotation assigns such a result over its argument. The inverse relies on the determinant and the
 * finiteness check to decide when to fall back to the identity.
 */
#include "MatrixOperations.h"

#include <cmath>

namespace MatrixOperations
{
Matrix compose (const Matrix& first, const Matrix& then) noexcept
{
    Matrix result;
    const auto* a = first.mat;
    const auto* b = then.mat;

    // Order matters: a translation by x = 1 followed by a scaling by 2 gives element 12 as 1 x 2 =
    // 2, while the scaling followed by the translation leaves it at 1.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            result.mat[4 * j + i] = a[4 * j] * b[i] + a[4 * j + 1] * b[4 + i] + a[4 * j + 2] * b[8 + i] + a[4 * j + 3] * b[12 + i];

    return result;
}

Matrix rotation (juce::Vector3D<float> angles) noexcept
{
    const auto cx = std::cos (angles.x), sx = std::sin (angles.x);
    const auto cy = std::cos (angles.y), sy = std::sin (angles.y);
    const auto cz = std::cos (angles.z), sz = std::sin (angles.z);

    // Ry · Rx · Rz in column-vector terms, written out.
    return { cy * cz + sx * sy * sz, cx * sz, cy * sx * sz - cz * sy, 0.0f, //
             cz * sx * sy - cy * sz,
             cx * cz,
             cy * cz * sx + sy * sz,
             0.0f, //
             cx * sy,
             -sx,
             cx * cy,
             0.0f, //
             0.0f,
             0.0f,
             0.0f,
             1.0f };
}

void rotationMatrixFromAngles (Matrix& m, juce::Vector3D<float> angles) noexcept
{
    // Because the rotation comes last, it also swings a translation already held in m about the
    // origin.
    m = compose (m, rotation (angles));
}

float determinantOf (const Matrix& matrix) noexcept
{
    const auto* m = matrix.mat;
    // The six 2 x 2 minors of the last two columns, each shared by two of the four cofactors
    // below.
    const auto a = m[10] * m[15] - m[11] * m[14];
    const auto b = m[9] * m[15] - m[13] * m[11];
    const auto c = m[8] * m[15] - m[12] * m[11];
    const auto d = m[9] * m[14] - m[13] * m[10];
    const auto e = m[8] * m[14] - m[12] * m[10];
    const auto f = m[8] * m[13] - m[12] * m[9];

    return m[0] * (m[5] * a - m[6] * b + m[7] * d)
           - m[1] * (m[4] * a - m[6] * c + m[7] * e)
           + m[2] * (m[4] * b - m[5] * c + m[7] * f)
           - m[3] * (m[4] * d - m[5] * e + m[6] * f);
}

Matrix invertMatrix (const Matrix& matrix) noexcept
{
    const auto determinant = determinantOf (matrix);

    if (determinant == 0.0f || ! std::isfinite (determinant))
        return {};

    const auto* m = matrix.mat;
    Matrix result;

    for (int i = 0; i < 4; ++i)
    {
        for (int k = 0; k < 4; ++k)
        {
            // The 3 x 3 minor without row i and column k, element (r, c) read as m[4r + c].
            float e[3][3];

            for (int r = 0, row = 0; r < 4; ++r)
            {
                if (r == i)
                    continue;

                for (int c = 0, column = 0; c < 4; ++c)
                    if (c != k)
                        e[row][column++] = m[4 * r + c];

                ++row;
            }

            const auto minor = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1])
                               - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0])
                               + e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);

            // Writing to [4k + i] while the minor left out row i and column k does the
            // transposition of the cofactors. For a scaling by 2 the first minor is 2 x 2 x 1 = 4
            // and the determinant 8, giving 0.5.
            result.mat[4 * k + i] = ((i + k) % 2 == 0 ? minor : -minor) / determinant;
        }
    }

    // A nearly singular matrix can still overflow.
    return isFinite (result) ? result : Matrix();
}

Matrix transposed (const Matrix& m) noexcept
{
    Matrix result;

    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            result.mat[4 * r + c] = m.mat[4 * c + r];

    return result;
}

Matrix translation (float x, float y, float z) noexcept
{
    return Matrix::fromTranslation ({ x, y, z });
}

Matrix scaling (float factor) noexcept
{
    Matrix result;
    // Element 15 stays 1 from the identity; scaling it too would cancel the factor in the divide
    // by w.
    result.mat[0] = result.mat[5] = result.mat[10] = factor;
    return result;
}

bool isFinite (const Matrix& m) noexcept
{
    for (const auto value : m.mat)
        if (! std::isfinite (value))
            return false;

    return true;
}
} // namespace MatrixOperations
