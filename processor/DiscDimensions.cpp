/*
 * Turns parameter choices into physical disc values and gathers them, with the groove figures of
 * CutSettings, into the one structure a side is cut from. The functions of the namespace depend on
 * their arguments alone, while the free functions at the end read the live parameters through the
 * controller. Diameters are tabled in millimetres and leave here in metres.
 */
#include "processor/DiscDimensions.h"

#include "dsp/pickup/Tonearm.h"
#include "processor/ParameterTable.h"

#include <algorithm>
#include <array>

namespace
{
constexpr std::array<double, 5> speeds { 100.0 / 3.0, 45.0, 50.0 / 3.0, 22.5, 78.0 };
constexpr std::array<double, 3> outerDiametersMm { 168.3, 241.8, 292.6 };
constexpr std::array<double, 3> innerDiametersMm { 97.4, 106.4, 106.4 };

constexpr double minimumWidth = 5.5e-5;
constexpr double markerPitch = 0.0005; // metres per revolution between tracks
constexpr double markerLengthSeconds = 2.0;
constexpr double lookAheadRatio = 0.5;
constexpr double referencePeakExcursion = 1.1140846016432676e-05; // 0.07 m/s / (2 pi 1 kHz)
constexpr double referenceGainDb = -6.0;

template <size_t n>
double pick (const std::array<double, n>& table, int index) noexcept
{
    // The clamp comes before the cast, since a negative index would turn into a huge size_t. With
    // three entries, -1 reads the first and 7 the last.
    return table[(size_t) std::clamp (index, 0, (int) n - 1)];
}
} // namespace

double DiscDimensions::speedRpm (int speedIndex) noexcept { return pick (speeds, speedIndex); }

double DiscDimensions::outerDiameterMetres (int sizeIndex) noexcept { return pick (outerDiametersMm, sizeIndex) * 0.001; }

double DiscDimensions::innerDiameterMetres (int sizeIndex) noexcept { return pick (innerDiametersMm, sizeIndex) * 0.001; }

// -6 dB is a gain of about 0.501, so a programme value of 1.0 moves the groove about 2.22e-5 m.
double DiscDimensions::excursionScale() noexcept { return referencePeakExcursion / decibelsToGain (referenceGainDb); }

SideCutParameters DiscDimensions::cutParameters (int sizeIndex, double rpm, const CutSettings& cut, double latheGain, double latheWidth) noexcept
{
    SideCutParameters p;
    p.outerRadius = outerDiameterMetres (sizeIndex) * 0.5;
    p.innerRadius = innerDiameterMetres (sizeIndex) * 0.5;
    p.rpm = rpm;
    p.restWidth = cutGrooveWidthMetres (cut);
    p.minimumWidth = minimumWidth;
    p.land = cutLandMetres (cut);
    p.markerPitch = markerPitch;
    p.markerLengthSeconds = markerLengthSeconds;
    // Lines per millimetre become metres per revolution: 7 lines give 0.001 / 7, about 1.43e-4 m.
    // Variable pitch passes 0.
    p.fixedPitch = isFixedPitch (cut) ? 0.001 / fixedPitchLinesPerMm (cut) : 0.0;
    p.landReduction = 0.0;
    p.ratio = lookAheadRatio;
    p.latheGain = latheGain;
    p.latheWidth = latheWidth;
    p.excursionScale = excursionScale();
    p.midFactor = 1.0;
    p.sideFactor = 1.0;
    return p;
}

double DiscDimensions::trackingAngleForPickup (int pickupType, double radiusMetres) noexcept
{
    const auto type = static_cast<PickupType> (pickupType);

    // Numbers that match none of these types stop here and never reach the tonearm look-up.
    if (type != PickupType::hifi && type != PickupType::club && type != PickupType::midfi)
        return 0.0;

    return Tonearm::forType (type).trackingErrorDegrees (radiusMetres);
}

double currentDiscSpeedRpm (const ParamController& params) noexcept
{
    return DiscDimensions::speedRpm (params.getValueAsInt (discSpeedRPMIndex));
}

CutSettings currentCutSettings (const ParamController& params) noexcept
{
    // The values fill CutSettings in its declared order, so swapping its two int members would
    // swap the presets without a compile error.
    return { params.getValueAsInt (grooveWidthPresetIndex), params.getValueAsInt (pitchModePresetIndex), params.getValueAsInt (imperialDistancesIndex) == 1 };
}

double latheGainDspValue (const ParamController& params) noexcept
{
    return params.getDspValue (latheGainIndex);
}
