#pragma once

#include "dsp/disc/SideCutParameters.h"
#include "framework/parameters/ParamController.h"
#include "processor/CutSettings.h"

/** The disc's fixed dimensions by the choices of the parameters that set them: speeds,
    programme diameters, the groove a side is cut with, and the pickups' tracking error.
*/
namespace DiscDimensions
{
/** RPM by "DiscSpeedRPM" index: 33 1/3, 45, 16 2/3, 22.5, 78 (an index out of range reads
    the nearest). */
double speedRpm (int speedIndex) noexcept;

/** Outer (start) and inner (end) programme diameters in metres by "DiscDiameterType" index
    (7, 10, 12 inch). */
double outerDiameterMetres (int sizeIndex) noexcept;
double innerDiameterMetres (int sizeIndex) noexcept;

/** Metres of groove excursion per unit of programme: -6 dBFS at 1 kHz is cut at 7 cm/s. */
double excursionScale() noexcept;

/** Everything the engine needs to cut a side: programme radii, speed, groove, pitch and the
    lathe's gain and width (factors). */
SideCutParameters cutParameters (int sizeIndex, double rpm, const CutSettings& cut, double latheGain, double latheWidth) noexcept;

/** The automatic tracking error in degrees of a pickup type (2-4) at a radius in metres; the
    lathe's own types (0, 1) have none. */
double trackingAngleForPickup (int pickupType, double radiusMetres) noexcept;
} // namespace DiscDimensions

/** The live values through the controller, as the editor reads them. */
double currentDiscSpeedRpm (const ParamController& params) noexcept;
CutSettings currentCutSettings (const ParamController& params) noexcept;
double latheGainDspValue (const ParamController& params) noexcept;
