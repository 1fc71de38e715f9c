#include "processor/ResponseCurve.h"

#include "dsp/LatheEngine.h"
#include "dsp/filters/AnalogSection.h"

#include <algorithm>
#include <cmath>

namespace
{
// The cutting emphasis, (1 + 42.4 s) (1 + s) / ((1 + 4.24 s) (1 + 707.3553 s)) with s in units
// of 1 / 75 us: zeros at 3180 us and 75 us, poles at 318 us and 3 Hz.
constexpr AnalogSection emphasisPrototype { 42.4, 43.400000000000006, 1.0, 2999.186483153939, 711.5953026306461, 1.0 };
constexpr double emphasisPrewarpHz = 2122.065907891938;
constexpr double referenceHz = 1000.0;
constexpr double lowestHz = 15.0;
constexpr double highestHz = 30000.0;

// Peak excursion in metres of a 7 cm/s peak velocity at 1 kHz.
constexpr double referenceExcursionMetres = 1.1140846016432676e-05;

// Variable pitch keeps the smallest groove at least this wide (half width, metres).
constexpr double smallestHalfWidthMetres = 2.75e-05;

std::vector<double> displayFrequencies()
{
    std::vector<double> f ((size_t) ResponseCurve::numPoints);
    const auto lowLog = std::log (lowestHz);
    const auto span = std::log (highestHz) - lowLog;

    for (size_t i = 0; i < f.size(); ++i)
        f[i] = std::exp (lowLog + span * (double) i / (double) (ResponseCurve::numPoints - 1));

    return f;
}
} // namespace

ResponseCurve::ResponseCurve()
    : grid (displayFrequencies(), displayRate)
{
    emphasis = emphasisPrototype.toDigital (emphasisPrewarpHz / displayRate).getCoefficients();
    const auto atReference = std::abs (emphasis.response (referenceHz / displayRate));
    emphasis.b0 /= atReference;
    emphasis.b1 /= atReference;
    emphasis.b2 /= atReference;

    midResponse.resize ((size_t) numPoints);
    sideResponse.resize ((size_t) numPoints);
}

void ResponseCurve::compute (const LatheEngine& engine, const Settings& settings, double* values)
{
    // Same sizes as the grid, so the engine's assign reuses the storage.
    engine.getPreprocessorResponse (grid, midResponse, sideResponse);

    const auto& frequencies = grid.getFrequencies();
    const auto& points = grid.getPoints();
    const auto k = settings.latheGain * referenceExcursionMetres;
    const auto halfWidth = settings.restWidthMetres * 0.5;

    auto* excursion = values + numPoints;
    auto* largest = values + 2 * numPoints;
    auto* smallest = values + 3 * numPoints;
    auto* velocity = values + 4 * numPoints;

    for (size_t i = 0; i < (size_t) numPoints; ++i)
    {
        const auto a = std::abs (emphasis.responseAt (points[i])) * std::abs (midResponse[i]) * k;
        // The side response multiplies an excursion that already carries the mid response.
        const auto b = std::abs (sideResponse[i]) * a * settings.widthFactor;
        auto c = halfWidth - b;
        auto d = halfWidth + b;

        if (settings.variablePitch && c < smallestHalfWidthMetres)
        {
            const auto shift = smallestHalfWidthMetres - c;
            c += shift;
            d += shift;
        }

        values[i] = frequencies[i];
        excursion[i] = a;
        largest[i] = 2.0 * d;
        smallest[i] = 2.0 * c;
        velocity[i] = a * frequencies[i] / referenceHz;
    }
}
