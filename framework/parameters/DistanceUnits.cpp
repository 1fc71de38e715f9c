/*
 * Converts measured values between metric and imperial units and formats them as text. One table
 * supplies names, factor and offset for each unit type, and the conversions, texts, rounding and
 * ruler steps all draw on it. The number of imperial decimals is likewise decided in one place, so
 * rounded values and ruler ticks agree with the precision of the text.
 */
#include "framework/parameters/DistanceUnits.h"

#include "framework/parameters/NumberText.h"
#include "framework/parameters/Parameter.h"

#include <cmath>

namespace
{
constexpr double inchesPerCentimetre = 1.0 / 2.54;
constexpr double inchesPerMillimetre = 1.0 / 25.4;

// Metres to the metric unit of each type.
double metricUnitsPerMetre (DistanceUnitType type)
{
    switch (type)
    {
        case DistanceUnitType::centimetres:
        case DistanceUnitType::centimetresPerSecond:
            return 100.0;
        case DistanceUnitType::millimetres:
            return 1000.0;
        case DistanceUnitType::micrometres:
            return 1000000.0;
        // Neither of these is a length, so the value passes through with factor 1.
        case DistanceUnitType::linesPerMillimetre:
        case DistanceUnitType::celsius:
            break;
    }

    return 1.0;
}
} // namespace

DistanceUnitInfo getDistanceUnitInfo (DistanceUnitType type)
{
    switch (type)
    {
        case DistanceUnitType::centimetres:
            return { "cm", "inch", inchesPerCentimetre, 0.0 };
        case DistanceUnitType::millimetres:
            return { "mm", "inch", inchesPerMillimetre, 0.0 };
        // One mil is 25.4 micrometres just as one inch is 25.4 millimetres, so both types share a
        // factor.
        case DistanceUnitType::micrometres:
            return { juce::CharPointer_UTF8 ("\xce\xbcm"), "mil", inchesPerMillimetre, 0.0 };
        case DistanceUnitType::linesPerMillimetre:
            // Counts hundreds of lines per inch: 10 lines per millimetre are 254 per inch, shown
            // as 2.54.
            return { "R/mm", "LPIx100", 0.254, 0.0 };
        case DistanceUnitType::centimetresPerSecond:
            return { "cm/s", "IPS", inchesPerCentimetre, 0.0 };
        case DistanceUnitType::celsius:
            return { juce::CharPointer_UTF8 ("\xc2\xb0"
                                             "C"),
                     juce::CharPointer_UTF8 ("\xc2\xb0"
                                             "F"),
                     1.8,
                     32.0 };
        default:
            return {};
    }
}

double metricToImperial (double x, DistanceUnitType type)
{
    const auto info = getDistanceUnitInfo (type);
    return info.factor * x + info.offset;
}

double imperialToMetric (double x, DistanceUnitType type)
{
    const auto info = getDistanceUnitInfo (type);
    // Undoes the offset before the factor: 212 °F gives (212 - 32) / 1.8 = 100 °C. The factor is
    // nonzero for every type, the default included.
    return (x - info.offset) / info.factor;
}

juce::String distanceUnitName (DistanceUnitType type, bool imperial)
{
    const auto info = getDistanceUnitInfo (type);
    return imperial ? info.imperialName : info.metricName;
}

int imperialDecimals (DistanceUnitType type, int metricDecimals)
{
    const auto t = (int) type;

    // Centimetres (0) and celsius (5) keep their metric decimals; the types between them get more.
    if (t < 1 || t > 4)
        return metricDecimals;

    // Whole micrometres are finer than hundredths of a mil would suggest: 25 um shows "0.98" mil.
    if (type == DistanceUnitType::micrometres && metricDecimals == 0)
        return 2;

    return metricDecimals + 1;
}

juce::String formatDistance (double x, DistanceUnitType type, int decimals, bool imperial, bool withUnit)
{
    if (imperial)
    {
        x = metricToImperial (x, type);
        decimals = imperialDecimals (type, decimals);
    }

    juce::String text;

    if (decimals != 0)
    {
        text = detail::formatFixed (x, decimals);
        // A small negative value can round to a signed zero: -0.004 with two decimals becomes
        // "-0.00" and is replaced by "0.00".
        const auto zero = detail::formatFixed (0.0, decimals);

        if (text == "-" + zero)
            text = zero;
    }
    else
    {
        text = detail::formatRounded (x);
    }

    if (withUnit)
        text << " " << distanceUnitName (type, imperial);

    return text;
}

juce::String formatDistanceMetres (double metres, DistanceUnitType type, int decimals, bool imperial, bool withUnit)
{
    return formatDistance (metres * metricUnitsPerMetre (type), type, decimals, imperial, withUnit);
}

double roundToImperialPrecision (double x, DistanceUnitType type, int decimals)
{
    const auto y = metricToImperial (x, type);
    // For 25 micrometres without decimals, y is 0.984 mil and q is 100, so the result is 0.98 mil,
    // or 24.892 micrometres.
    const auto q = std::pow (10.0, imperialDecimals (type, decimals));
    return imperialToMetric (std::floor (q * y + 0.5) / q, type);
}

float getImperialRulerStep (double minimum, double maximum, double visibleMinimum, double visibleMaximum, bool visible, int decimals, DistanceUnitType type)
{
    const auto low = metricToImperial (visible ? visibleMinimum : minimum, type);
    const auto high = metricToImperial (visible ? visibleMaximum : maximum, type);
    const auto scale = std::pow (10.0, imperialDecimals (type, decimals));
    auto s = 1.0 / niceStepCount (scale * (high - low), low, high, 90.0);

    if (visible)
    {
        const auto fullSpan = metricToImperial (maximum, type) - metricToImperial (minimum, type);

        // The step so far is a fraction of the visible span, but callers need one of the full
        // range: 0.1 of a view covering a quarter of it becomes 0.025. An empty range is left
        // unscaled to avoid dividing by zero.
        if (fullSpan != 0.0)
            s *= (high - low) / fullSpan;
    }

    return (float) s;
}
