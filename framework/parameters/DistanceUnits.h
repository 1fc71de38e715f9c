#pragma once

#include <juce_core/juce_core.h>

/** The kind of a measured quantity. Values are held in its metric unit; imperial texts convert
    linearly: imperial = factor x metric + offset.
*/
enum class DistanceUnitType : juce::int32
{
    centimetres = 0,
    millimetres = 1,
    micrometres = 2,
    linesPerMillimetre = 3,
    centimetresPerSecond = 4,
    celsius = 5
};

struct DistanceUnitInfo
{
    juce::String metricName, imperialName;
    double factor = 1.0, offset = 0.0;
};

/** Unit names and conversion of a unit type; any other value has no names, factor 1, offset 0. */
DistanceUnitInfo getDistanceUnitInfo (DistanceUnitType type);
double metricToImperial (double x, DistanceUnitType type);
double imperialToMetric (double x, DistanceUnitType type);
juce::String distanceUnitName (DistanceUnitType type, bool imperial);

/** Decimals of the imperial text for a value shown metric with metricDecimals. */
int imperialDecimals (DistanceUnitType type, int metricDecimals);

/** x in the metric unit of its type, as text in either system; never "-0.00". */
juce::String formatDistance (double x, DistanceUnitType type, int decimals, bool imperial, bool withUnit);

/** Like formatDistance, for a length in metres (or a velocity in m/s). */
juce::String formatDistanceMetres (double metres, DistanceUnitType type, int decimals, bool imperial, bool withUnit);

/** x rounded to the precision of its imperial text, back in the metric unit. */
double roundToImperialPrecision (double x, DistanceUnitType type, int decimals);

/** The normalised ruler step that puts ticks on 1, 2 or 5 times a power of ten of the imperial unit. */
float getImperialRulerStep (double minimum, double maximum, double visibleMinimum, double visibleMaximum, bool visible, int decimals, DistanceUnitType type);
