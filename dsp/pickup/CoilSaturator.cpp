#include "dsp/pickup/CoilSaturator.h"

#include "dsp/core/TanhApprox.h"

#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

// The curve: g = k tanh ((y^2 - o^2) a + (y - o) b) + bias, extended linearly past the knee.
constexpr double quadratic = 14.678979967837043; // a
constexpr double linear = 23.51630155474819; // b
constexpr double outputScale = 0.04252577546176272; // k
constexpr double knee = 5.187452781;
constexpr double slopePastKnee = 0.0003297531093614757;
constexpr double valueAtKnee = 1.0000724063967288;

// Where the parabola in the curve's argument turns: b / 2a.
constexpr double vertex = linear / (2.0 * quadratic);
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
struct Coil
{
    double scale, bias, servoStep;

    double process (double x, double& operatingPoint) const noexcept
    {
        const double y = x * scale;
        const double o = operatingPoint;
        const double p = (y * y - o * o) * quadratic + (y - o) * linear;

        double q;

        if (p > knee)
            q = (p - knee) * slopePastKnee + valueAtKnee;
        else if (p < -knee)
            q = (p + knee) * slopePastKnee - valueAtKnee;
        else
            q = tanhApprox (p);

        const double g = q * outputScale + bias;
        operatingPoint = o + g * servoStep;
        return g / scale;
    }
};
} // namespace

double CoilSaturator::process (double x) noexcept
{
    return Coil { scale, bias, servoStep }.process (x, operatingPoint);
}

void CoilSaturator::process (double* samples, int count, int stride) noexcept
{
    const Coil coil { scale, bias, servoStep };
    double point = operatingPoint;

    for (int i = 0; i < count; ++i)
        samples[i * stride] = coil.process (samples[i * stride], point);

    operatingPoint = point;
}
