/*
 * Supplies fixed arm geometries per pickup type and solves the spindle, pivot and stylus triangle
 * for the tracking error at a radius.
 */
#include "dsp/pickup/Tonearm.h"

#include "dsp/core/MathConstants.h"

#include <algorithm>
#include <cmath>

Tonearm Tonearm::forType (PickupType type) noexcept
{
    switch (type)
    {
        case PickupType::club:
            return { 0.23, 0.015, 22.0 };

        case PickupType::midfi:
            return { 0.23, 0.23 - std::sqrt (0.23 * 0.23 - 0.00819698), std::asin (0.09345 / 0.23) * 180.0 / pi };

        case PickupType::hifi:
        case PickupType::latheInput:
        case PickupType::latheFeedback:
        default:
            return { 0.305, 0.305 - std::sqrt (0.0857), std::asin (0.2945901639344262) * 180.0 / pi };
    }
}

double Tonearm::trackingErrorDegrees (double radiusMetres) const noexcept
{
    // The angle at the stylus between the groove's radius and the arm, from the triangle of
    // spindle, pivot and stylus.
    const double radius = std::max (radiusMetres, innermostRadius);
    const double pivotToSpindle = armLength - overhang;
    // Law of cosines; the clamp below keeps acos defined when no such triangle exists. For the
    // Club arm at 0.1 m the cosine is 0.3625, theta about 68.75 degrees and the error 90 - 68.75 -
    // 22, about -0.75.
    const double cosine = (armLength * armLength + radius * radius - pivotToSpindle * pivotToSpindle) / (2.0 * radius * armLength);
    const double theta = std::acos (std::clamp (cosine, -1.0, 1.0)) * 180.0 / pi;
    return std::clamp (90.0 - theta - offsetDegrees, -maxErrorDegrees, maxErrorDegrees);
}
