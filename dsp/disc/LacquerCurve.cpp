#include "dsp/disc/LacquerCurve.h"

#include "dsp/filters/ComponentTolerance.h"

#include <algorithm>
#include <cmath>

uint64_t LacquerCurve::seed (int32_t seedValue) noexcept
{
    ComponentTolerance generator (seedValue, 0.0);

    for (auto& y : values)
        y = (2.0 * generator.nextUniform() - 1.0) * amplitude;

    mean = (values[0] + values[1] + values[2] + values[3]) / 4.0;

    for (size_t k = 0; k < 4; ++k)
        slopes[k] = 2.0 * (values[(k + 1) % 4] - values[(k + 3) % 4]);

    return generator.getState();
}

void LacquerCurve::apply (double phase, double& innerWall, double& outerWall, double amount) const noexcept
{
    innerWall -= evaluatePeriodicCurve (*this, innerWall, phase) * amount;
    outerWall += evaluatePeriodicCurve (*this, outerWall, phase) * amount;
}

double evaluatePeriodicCurve (const LacquerCurve& curve, double radius, double phase) noexcept
{
    constexpr double segment = 0.25;

    const double p = phase - std::floor (phase);
    const auto k = (size_t) std::clamp ((int) std::floor (p / segment), 0, 3);
    const double t = p - (double) k * segment;

    const double a = curve.values[k], b = curve.values[(k + 1) % 4];
    const double ma = curve.slopes[k], mb = curve.slopes[(k + 1) % 4];

    // A cubic Hermite segment of length 0.25.
    const double h = a + ma * t + (48.0 * (b - a) - 4.0 * (2.0 * ma + mb)) * t * t + (16.0 * (ma + mb) + 128.0 * (a - b)) * t * t * t;

    return (h - curve.mean) * radius / curve.referenceRadius + curve.mean;
}
