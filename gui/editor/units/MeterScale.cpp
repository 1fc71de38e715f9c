/*
 * Builds a plain description of a meter's face (name, unit, ticks, labels, range, limit) and then
 * hands it to the meter. forMeter picks the layout from the kind of meter and the chosen units,
 * and applyTo passes on only the optional parts that were filled in. Tick positions stay in the
 * meter's own unit whatever the display, so for distances only the label texts and the spacing
 * change between systems.
 */
#include "gui/editor/units/MeterScale.h"

#include "framework/parameters/DistanceUnits.h"
#include "framework/parameters/NumberText.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double micrometresPerInch = 25400.0;

/** Whole numbers as integers; others with as many decimals as they need (0.75, 1.5). */
juce::String labelText (double value)
{
    // Whole numbers leave here because the loop below strips trailing zeros and is meant for
    // fractions only: 0.750000 becomes 0.75.
    if (value == std::floor (value))
        return detail::formatRounded (value);

    auto text = detail::formatFixed (value, 6);

    while (text.endsWithChar ('0'))
        text = text.dropLastCharacters (1);

    return text;
}

void addLabel (MeterScale& scale, double position, double value)
{
    scale.labelPositions.add ((float) position);
    scale.labelTexts.add (labelText (value));
}

/** The common layout of the metric and velocity scales: every step a tick, every major
    step a long one, every label step a number.
*/
void evenScale (MeterScale& scale, int first, int last, int minorStep, int majorStep, int labelStep)
{
    for (int i = first; i <= last; ++i)
    {
        // Major steps are tested first, so no position lands in both lists. For a range from 25
        // with steps of 10, 50 and 100, 25 gets nothing, 30 a short tick, 50 a long one, and 100 a
        // long one with its number.
        if (i % majorStep == 0)
            scale.majorTicks.add ((float) i);
        else if (i % minorStep == 0)
            scale.minorTicks.add ((float) i);

        if (i % labelStep == 0)
            addLabel (scale, i, i);
    }
}

/** An inch scale over a µm range: tenths of a mil from 0 to last, ticks and labels on the
    steps given in tenths.
*/
void milScale (MeterScale& scale, int lastTenth, int minorStep, int majorStep)
{
    for (int i = 0; i <= lastTenth; ++i)
    {
        // Counting in whole tenths keeps the step tests exact, which adding 0.1 repeatedly would
        // not. At i = 10 the value is 1 mil and the position 25.4 µm.
        const auto mil = i / 10.0;
        const auto position = mil * micrometresPerInch / 1000.0;

        if (i % majorStep == 0)
        {
            scale.majorTicks.add ((float) position);
            addLabel (scale, position, mil);
        }
        else if (i % minorStep == 0)
        {
            scale.minorTicks.add ((float) position);
        }
    }
}

bool isOneOf (int n, std::initializer_list<int> values)
{
    return std::find (values.begin(), values.end(), n) != values.end();
}

void linesPerMillimetreScale (MeterScale& scale)
{
    // Pitch is the inverse of line density, so counting down yields rising positions: 40 lines per
    // mm is 25 µm and 3 is 333.3 µm.
    for (int n = 40; n >= 3; --n)
    {
        const auto position = 1000.0 / n;

        if (isOneOf (n, { 3, 4, 5, 6, 8, 10, 14 }))
        {
            addLabel (scale, position, n);
            scale.majorTicks.add ((float) position);
        }
        else if (n == 20)
        {
            // Drawn beside its tick, where the label does not run into its neighbour's.
            addLabel (scale, 45.454544, n);
            scale.majorTicks.add ((float) position);
        }
        else if (isOneOf (n, { 7, 9, 12, 16, 18 }))
        {
            scale.majorTicks.add ((float) position);
        }
        else if (isOneOf (n, { 11, 13, 15, 17, 19 }))
        {
            scale.minorTicks.add ((float) position);
        }

        // Adds the half steps from 10.5 down to 3.5, where the ticks are far enough apart; 10.5
        // lands at 95.2 µm, between 11 and 10.
        if (n <= 10)
            scale.minorTicks.add ((float) (1000.0 / (n + 0.5)));
    }
}

void linesPerInchScale (MeterScale& scale)
{
    for (int n = 24; n >= 3; --n)
    {
        // Each n is a quarter of a hundred lines per inch, and the labels count in hundreds. For n
        // = 4 that is 100 lines, so 25400 / 100 = 254 µm, labelled 1; n = 3 is labelled 0.75 and
        // lies at 338.7 µm.
        const auto hundreds = n * 0.25;
        const auto position = 254.0 / hundreds;

        if (isOneOf (n, { 5, 7, 9, 10, 11, 14, 18 }))
        {
            scale.minorTicks.add ((float) position);
        }
        else if (isOneOf (n, { 3, 4, 6, 8, 12, 16, 20, 24 }))
        {
            scale.majorTicks.add ((float) position);
            // The last label moves right so that it stays inside the meter.
            addLabel (scale, n == 24 ? 37.91045 : position, hundreds);
        }
    }
}

void setRange (MeterScale& scale, float minimum, float maximum)
{
    // Without this flag applyTo skips the ticks, so a case that fills the lists must also set a
    // range.
    scale.hasTicks = true;
    scale.minimum = minimum;
    scale.maximum = maximum;
}
} // namespace

MeterScale MeterScale::forMeter (Meter meter, const MeterUnits& units)
{
    MeterScale scale;
    const auto imperial = units.imperial;

    switch (meter)
    {
        case Meter::grooveWidth:
            scale.name = "Groove Width";
            scale.unit = distanceUnitName (DistanceUnitType::micrometres, imperial);
            scale.rangeBand = false;

            if (imperial)
                milScale (scale, 100, 2, 10);
            else
                evenScale (scale, 0, 250, 10, 50, 50);

            setRange (scale, 0.0f, 250.0f);
            break;

        case Meter::groovePitch:
            scale.name = "Pitch";
            scale.rangeBand = false;
            scale.specialValue = (float) MeterUnits::noPitchLines;

            if (units.pitchDisplay == MeterUnits::PitchDisplay::distance)
            {
                scale.unit = distanceUnitName (DistanceUnitType::micrometres, imperial);

                if (imperial)
                    milScale (scale, 140, 4, 20);
                else
                    evenScale (scale, 25, 350, 10, 50, 100);
            }
            else
            {
                scale.unit = distanceUnitName (DistanceUnitType::linesPerMillimetre, imperial);

                if (imperial)
                    linesPerInchScale (scale);
                else
                    linesPerMillimetreScale (scale);
            }

            setRange (scale, 25.0f, 350.0f);
            break;

        case Meter::grooveVelocity:
            scale.name = "Velocity";
            // The false asks for the metric name in both systems, matching the scale below, which
            // does not depend on the units.
            scale.unit = distanceUnitName (DistanceUnitType::centimetresPerSecond, false);
            scale.rangeBand = true;
            evenScale (scale, 0, 60, 1, 5, 10);
            setRange (scale, 0.0f, 60.0f);
            break;

        case Meter::headTemperature:
            scale.name = "Temp";
            // Celsius in both systems, with the Celsius colour map.
            scale.unit = distanceUnitName (DistanceUnitType::celsius, false);
            scale.rangeBand = false;
            scale.limit = 200.0f;
            scale.takesTemperatureColours = true;
            break;

        case Meter::headCurrentLeft:
        case Meter::headCurrentRight:
            scale.name = meter == Meter::headCurrentLeft ? "Current L" : "Current R";
            scale.unit = "A";
            // Unlike the other cases, this one assigns nothing to rangeBand.
            scale.limit = 1.5f;
            break;

        case Meter::distortion:
        case Meter::noiseRatio:
            scale.name = meter == Meter::distortion ? "THD" : "SNR";
            scale.unit = "dB";
            scale.rangeBand = false;
            // A limit of 0 is still a limit: the optional holds a value, so applyTo passes it on.
            scale.limit = 0.0f;
            break;
    }

    return scale;
}

void MeterScale::applyTo (GenericMeter& meter, const ColourRamp* temperatureColours) const
{
    // Tests whether a choice was made, not what it was: false is passed on too, while an empty
    // optional leaves the meter's mode as it is.
    if (rangeBand.has_value())
        meter.setDualMode (*rangeBand);

    if (limit.has_value())
        meter.setLimit (*limit);

    meter.setLabels (name, unit);

    if (hasTicks)
        meter.setTicks (minorTicks, majorTicks, labelPositions, labelTexts, minimum, maximum);

    if (specialValue.has_value())
        meter.setSpecialValue (*specialValue, specialValueText);

    if (takesTemperatureColours)
        meter.setColourMap (temperatureColours);

    meter.repaint();
}
