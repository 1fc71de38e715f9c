#pragma once

#include "gui/editor/units/MeterUnits.h"
#include "gui/toolkit/meters/GenericMeter.h"

#include <optional>

/** What one of the lathe page's groove and head meters shows for the current units: caption
    and unit texts, the scale of a linear meter (positions in the meter's raw unit, whatever
    the labels read), its limits and the value it shows as a text.
*/
struct MeterScale
{
    enum class Meter
    {
        grooveWidth,
        groovePitch,
        grooveVelocity,
        headTemperature,
        headCurrentLeft,
        headCurrentRight,
        distortion,
        noiseRatio
    };

    /** The text a meter shows instead of a number that stands for "nothing". */
    static constexpr const char* specialValueText = "...";

    static MeterScale forMeter (Meter, const MeterUnits&);

    /** Writes the row into the meter and repaints it. The temperature meter takes the given
        colour map (not owned); the others keep theirs.
    */
    void applyTo (GenericMeter&, const ColourRamp* temperatureColours = nullptr) const;

    juce::String name, unit;

    bool hasTicks = false; // only the linear meters have a scale
    juce::Array<float> minorTicks, majorTicks, labelPositions;
    juce::StringArray labelTexts;
    float minimum = 0.0f, maximum = 0.0f;

    std::optional<bool> rangeBand; // the band between a pair's two values; unset leaves it
    std::optional<float> limit; // maximum and warning threshold together
    std::optional<float> specialValue; // shown as specialValueText
    bool takesTemperatureColours = false;
};
