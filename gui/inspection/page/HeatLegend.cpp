/*
 * Computes the heat map's colour thresholds and the legend entry for each quantity. The ramp
 * functions turn limits in metres into ramps; entryFor then joins a ramp with its limit text and
 * the waveform's scale and offset. Velocity ignores the ramp passed in and takes the microscope's
 * fixed one.
 */
#include "HeatLegend.h"

#include "framework/parameters/DistanceUnits.h"
#include "gui/inspection/microscope/MicroscopeComponent.h"

#include <cmath>

namespace HeatLegend
{
namespace
{
    constexpr double stepsPerMetre = 100000.0; // 10 micrometre steps
    // Products such as 7e-5 x 1e5 land a hair above a whole step; that must not round them up.
    constexpr double stepTolerance = 1e-9;

    // 47 micrometres is 4.7 steps, so this gives 40 and stepUp gives 50.
    float stepDown (double metres) noexcept { return (float) (std::floor (metres * stepsPerMetre + stepTolerance) / stepsPerMetre); }
    float stepUp (double metres) noexcept { return (float) (std::ceil (metres * stepsPerMetre - stepTolerance) / stepsPerMetre); }

    juce::String micrometreText (float metres, bool imperial)
    {
        return formatDistance ((double) metres * 1000000.0, DistanceUnitType::micrometres, 0, imperial, true);
    }
} // namespace

ColourRamp widthRamp (double minimum, double nominal, double maximum)
{
    return { stepDown (minimum), stepDown (nominal), stepUp (nominal), stepUp (maximum), 0xfffecb8f, 0xff101010, 0xff8bb9e7 };
}

// Both middle thresholds sit at half the maximum, and the first two colours are equal, so the
// colour changes only in the upper half.
ColourRamp excursionRamp (double maximum)
{
    const auto half = (float) (maximum / 2.0);
    return { 0.0f, half, half, (float) maximum, 0xff101010, 0xff101010, 0xffb98ffe };
}

ColourRamp landRamp (double minimum)
{
    // A minimum of 3 micrometres gives 10, since twice 3 is less; a minimum of 20 gives 40.
    const auto normal = (float) std::max (0.00001, 2.0 * minimum);
    return { (float) minimum, normal, normal, normal, 0xfffe8fb5, 0xff101010, 0xff101010 };
}

Entry entryFor (Quantity quantity, const ColourRamp& ramp, bool imperial, double widthOffset)
{
    switch (quantity)
    {
        case excursion:
            // With this scale an excursion of 40 micrometres is held as 0.00004 / 0.00008 = 0.5.
            return { ramp, "> " + micrometreText (ramp.high2, imperial), {}, {}, 0.00008, 0.0 };

        case width:
            return { ramp, "> " + micrometreText (ramp.high2, imperial), {}, {}, 0.00011, widthOffset };

        case velocity:
        {
            const auto& fixed = MicroscopeComponent::velocityRamp;
            return { fixed, "> " + formatDistance ((double) fixed.high2 * 100.0, DistanceUnitType::centimetresPerSecond, 1, false, true), {}, {}, 0.5, 0.0 };
        }

        // Land warns about low values, so its text goes in the low slot. Unknown quantities are
        // treated as land.
        case land:
        default:
            return { ramp, {}, {}, "< " + micrometreText (ramp.low1, imperial), 0.00015, 0.0 };
    }
}
} // namespace HeatLegend
