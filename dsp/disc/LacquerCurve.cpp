/*
 * Draws the four values of a periodic curve from a seeded generator, derives the mean and slopes
 * that its evaluation relies on, and evaluates it for a radius and phase.
 */
#include "dsp/disc/LacquerCurve.h"

#include "dsp/filters/ComponentTolerance.h"

uint64_t LacquerCurve::seed (int32_t seedValue) noexcept
{
    ComponentTolerance generator (seedValue, 0.0);

    for (auto& y : values)
        y = (2.0 * generator.nextUniform() - 1.0) * amplitude;

    mean = (values[0] + values[1] + values[2] + values[3]) / 4.0;

    // Central differences over a phase step of 0.5, hence the factor 2; the indices wrap so that
    // the curve closes smoothly.
    for (size_t k = 0; k < 4; ++k)
        slopes[k] = 2.0 * (values[(k + 1) % 4] - values[(k + 3) % 4]);

    return generator.getState();
}

double evaluatePeriodicCurve (const LacquerCurve& curve, double radius, double phase) noexcept
{
    return curve.atRadius (curve.shapeAt (phase), radius);
}
