#include "dsp/pickup/CoilSaturator.h"

#include "dsp/core/MathConstants.h"
#include "dsp/core/TanhApprox.h"

#include <cmath>

namespace
{
// The curve: g = k tanh ((y^2 - o^2) a + (y - o) b) + bias, extended linearly past the knee.
constexpr double curveQuadratic = 14.678979967837043; // a
constexpr double linear = 23.51630155474819; // b
constexpr double outputScale = 0.04252577546176272; // k
constexpr double knee = 5.187452781;
constexpr double slopePastKnee = 0.0003297531093614757;
constexpr double valueAtKnee = 1.0000724063967288;

// Where the parabola in the curve's argument turns: b / 2a.
constexpr double vertex = linear / (2.0 * curveQuadratic);
} // namespace

void CoilSaturator::setCurve (double newScale, double newBias) noexcept
{
    scale = newScale;
    bias = newBias;
}

void CoilSaturator::prepare (double rate) noexcept
{
    servoStep = 2.0 * pi * 5.0 / rate;
}

double CoilSaturator::restingPoint() const noexcept
{
    // Solves p = atanh (-bias / k) for y = 0: (o + b/2a)^2 = (b/2a)^2 - atanh (-bias / k) / a,
    // where a / (ln (10) / 2) is 12.75.
    return std::sqrt (vertex * vertex - std::log10 ((outputScale - bias) / (outputScale + bias)) / 12.75) - vertex;
}

namespace
{
/** One coil's curve, on a double or on a vector of them, lane by lane. */
template <typename Value>
struct Coil
{
    Value scale, bias, servoStep;

    Value process (Value x, Value& operatingPoint) const noexcept
    {
        const Value y = x * scale;
        const Value o = operatingPoint;
        const Value p = (y * y - o * o) * curveQuadratic + (y - o) * linear;
        const Value q = bend (p);
        const Value g = q * outputScale + bias;
        const Value next = o + g * servoStep;

        // Below the parabola's vertex a lower point gives a lower output: the servo no longer
        // pulls it back, and after a burst far beyond any groove it runs down to an overflow
        // that silences the coil for good. The point stops at the vertex, which also takes a
        // NaN back to a finite point.
        operatingPoint = next >= -vertex ? next : Value {} - vertex;
        return g / scale;
    }

    static double bend (double p) noexcept
    {
        if (p > knee)
            return (p - knee) * slopePastKnee + valueAtKnee;

        if (p < -knee)
            return (p + knee) * slopePastKnee - valueAtKnee;

        return tanhApprox (p);
    }

    // Both coils' lanes take every branch; each keeps its own.
    template <typename Vector>
    static Vector bend (Vector p) noexcept
    {
        const Vector above = (p - knee) * slopePastKnee + valueAtKnee;
        const Vector below = (p + knee) * slopePastKnee - valueAtKnee;
        return p > knee ? above : (p < -knee ? below : tanhApprox (p));
    }
};

using Lanes = double __attribute__ ((vector_size (16)));
} // namespace

double CoilSaturator::process (double x) noexcept
{
    return Coil<double> { scale, bias, servoStep }.process (x, operatingPoint);
}

void CoilSaturator::process (CoilSaturator& left, CoilSaturator& right, StereoFrame* frames, int count) noexcept
{
    if (left.wide)
        processWide (left, right, frames, count);
    else
        processNarrow (left, right, frames, count);
}

// The same loop twice: AVX2's three-operand forms and blends spare SSE2's register copies, with
// the same arithmetic (nothing fused) and so the same results.
void CoilSaturator::processNarrow (CoilSaturator& left, CoilSaturator& right, StereoFrame* frames, int count) noexcept
{
    processPair (left, right, frames, count);
}

void CoilSaturator::processWide (CoilSaturator& left, CoilSaturator& right, StereoFrame* frames, int count) noexcept
{
    processPair (left, right, frames, count);
}

inline void CoilSaturator::processPair (CoilSaturator& left, CoilSaturator& right, StereoFrame* frames, int count) noexcept
{
    const Coil<Lanes> coils { { left.scale, right.scale }, { left.bias, right.bias }, { left.servoStep, right.servoStep } };
    Lanes point { left.operatingPoint, right.operatingPoint };

    for (int i = 0; i < count; ++i)
    {
        const Lanes out = coils.process (Lanes { frames[i].left, frames[i].right }, point);
        frames[i] = { out[0], out[1] };
    }

    left.operatingPoint = point[0];
    right.operatingPoint = point[1];
}
