/*
 * Checks how a choice of meter and units turns into a meter's name, unit, ticks, labels, range and
 * limits, and how readings in metres become a position and a shown number. The scale comes from
 * MeterScale::forMeter and is written by applyTo; RecordingMeter notes the calls and passes them
 * on, so the real meter's state can be checked as well. Positions on the linear scales stay in
 * metric units whichever system is chosen, and only labels and shown numbers change.
 */
#include <gtest/gtest.h>

#include "gui/editor/units/MeterScale.h"
#include "gui/toolkit/meters/BoxMeter.h"
#include "gui/toolkit/meters/LinearMeter.h"

#include <vector>

namespace
{
using Meter = MeterScale::Meter;
using Pitch = MeterUnits::PitchDisplay;

const juce::String micrometres = juce::CharPointer_UTF8 ("\xce\xbcm");
// The literal is split because a hex escape takes in as many hex digits as follow it, and C is one
// of them. The m above is not, so that string needs no split.
const juce::String celsius = juce::CharPointer_UTF8 ("\xc2\xb0"
                                                     "C");

/** A linear meter that remembers what the scale row wrote into it. */
struct RecordingMeter : LinearMeter
{
    void setDualMode (bool shouldShowPair) override
    {
        band = shouldShowPair;
        LinearMeter::setDualMode (shouldShowPair);
    }

    void setMaximum (float x) override
    {
        maximumSet = x;
        LinearMeter::setMaximum (x);
    }

    void setWarningThreshold (float x) override
    {
        thresholdSet = x;
        LinearMeter::setWarningThreshold (x);
    }

    void setLabels (const juce::String& n, const juce::String& u) override
    {
        name = n;
        unit = u;
        LinearMeter::setLabels (n, u);
    }

    void setTicks (const juce::Array<float>& minor, const juce::Array<float>& major, const juce::Array<float>& positions, const juce::StringArray& texts, float low, float high) override
    {
        minorCount = minor.size();
        majorCount = major.size();
        labelPositions = positions;
        labelTexts = texts;
        range = { low, high };
        LinearMeter::setTicks (minor, major, positions, texts, low, high);
    }

    // Empty means that the setter was not called, which differs from a call with false or 0. The
    // tick counts below use -1 in the same way.
    std::optional<bool> band;
    std::optional<float> maximumSet, thresholdSet;
    juce::String name, unit;
    int minorCount = -1, majorCount = -1;
    juce::Array<float> labelPositions;
    juce::StringArray labelTexts;
    juce::Range<float> range;
};

// Gives -1 for a label that is missing. The probed positions are all above 0, so a missing label
// fails the comparison.
float labelPosition (const RecordingMeter& meter, const juce::String& text)
{
    const auto index = meter.labelTexts.indexOf (text);
    return index < 0 ? -1.0f : meter.labelPositions[index];
}
} // namespace

TEST (MeterScale, EachMeterAndUnitChoiceWritesItsRow)
{
    struct Case
    {
        Meter meter;
        bool imperial;
        Pitch pitch;
        const char* name;
        juce::String unit;
        int minorCount, majorCount; // -1: the meter has no scale
        const char* labels; // in the order the scale lists them
        const char* probeText; // one label and where it stands
        float probePosition;
        float minimum, maximum;
        // Empty requires that setDualMode is not called at all, as for the two current meters;
        // false requires a call that turns the pair off.
        std::optional<bool> band;
        // Expected both as the maximum and as the warning threshold; empty means that neither is
        // set.
        std::optional<float> limit;
    };

    // Imperial labels stand at metric positions: 5 mil at 127, 4 mil at 101.6. In the lines scales
    // the labels 20 and 6 are set lower than their pitch, at 45.45 instead of 50 and at 37.91
    // instead of 42.33. Velocity and temperature appear in both systems with the same
    // expectations, since the choice must not affect them.
    const Case cases[] = {
        { Meter::grooveWidth, false, Pitch::lines, "Groove Width", micrometres, 20, 6, "0 50 100 150 200 250", "150", 150.0f, 0, 250, false, {} },
        { Meter::grooveWidth, true, Pitch::lines, "Groove Width", "mil", 40, 11, "0 1 2 3 4 5 6 7 8 9 10", "5", 127.0f, 0, 250, false, {} },
        { Meter::groovePitch, false, Pitch::distance, "Pitch", micrometres, 26, 7, "100 200 300", "200", 200.0f, 25, 350, false, {} },
        { Meter::groovePitch, true, Pitch::distance, "Pitch", "mil", 28, 8, "0 2 4 6 8 10 12 14", "4", 101.6f, 25, 350, false, {} },
        { Meter::groovePitch, false, Pitch::lines, "Pitch", "R/mm", 13, 13, "20 14 10 8 6 5 4 3", "20", 45.454544f, 25, 350, false, {} },
        { Meter::groovePitch, true, Pitch::lines, "Pitch", "LPIx100", 7, 8, "6 5 4 3 2 1.5 1 0.75", "6", 37.91045f, 25, 350, false, {} },
        { Meter::grooveVelocity, false, Pitch::lines, "Velocity", "cm/s", 48, 13, "0 10 20 30 40 50 60", "30", 30.0f, 0, 60, true, {} },
        { Meter::grooveVelocity, true, Pitch::lines, "Velocity", "cm/s", 48, 13, "0 10 20 30 40 50 60", "30", 30.0f, 0, 60, true, {} },
        { Meter::headTemperature, false, Pitch::lines, "Temp", celsius, -1, -1, "", "", 0, 0, 0, false, 200.0f },
        { Meter::headTemperature, true, Pitch::lines, "Temp", celsius, -1, -1, "", "", 0, 0, 0, false, 200.0f },
        { Meter::headCurrentLeft, false, Pitch::lines, "Current L", "A", -1, -1, "", "", 0, 0, 0, {}, 1.5f },
        { Meter::headCurrentRight, true, Pitch::lines, "Current R", "A", -1, -1, "", "", 0, 0, 0, {}, 1.5f },
        { Meter::distortion, false, Pitch::lines, "THD", "dB", -1, -1, "", "", 0, 0, 0, false, 0.0f },
        { Meter::noiseRatio, true, Pitch::lines, "SNR", "dB", -1, -1, "", "", 0, 0, 0, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + (c.imperial ? " imperial" : " metric") + (c.pitch == Pitch::lines ? " lines" : " distance"));
        MeterUnits units;
        units.imperial = c.imperial;
        units.pitchDisplay = c.pitch;

        RecordingMeter meter;
        MeterScale::forMeter (c.meter, units).applyTo (meter);

        EXPECT_EQ (meter.name, c.name);
        EXPECT_EQ (meter.unit, c.unit);
        EXPECT_EQ (meter.band, c.band);
        EXPECT_EQ (meter.maximumSet, c.limit);
        EXPECT_EQ (meter.thresholdSet, c.limit);
        EXPECT_EQ (meter.minorCount, c.minorCount);
        EXPECT_EQ (meter.majorCount, c.majorCount);

        // A meter without a scale gets no setTicks call, which the counts of -1 have just
        // confirmed, so there are no labels or range to compare.
        if (c.minorCount < 0)
            continue;

        EXPECT_EQ (meter.labelTexts.joinIntoString (" "), c.labels);
        EXPECT_EQ (meter.labelPositions.size(), meter.labelTexts.size());
        EXPECT_FLOAT_EQ (labelPosition (meter, c.probeText), c.probePosition);
        EXPECT_EQ (meter.range, juce::Range<float> (c.minimum, c.maximum));
        EXPECT_EQ (meter.getRange(), juce::Range<float> (c.minimum, c.maximum));
    }
}

TEST (MeterScale, LinesScalesPlaceTheirNumbersAtTheGroovesPerLength)
{
    // Every label but the two moved ones stands at the pitch its number of lines gives.
    for (const auto imperial : { false, true })
    {
        SCOPED_TRACE (imperial ? "imperial" : "metric");
        RecordingMeter meter;
        MeterScale::forMeter (Meter::groovePitch, { imperial, Pitch::lines }).applyTo (meter);

        for (int i = 0; i < meter.labelTexts.size(); ++i)
        {
            const auto lines = meter.labelTexts[i].getDoubleValue();
            // Pitch in micrometres is the length divided by the lines in it. A millimetre is 1000,
            // so 8 stands at 125. An inch is 25400 and its labels count hundreds of lines, which
            // leaves 254, so 2 stands at 127.
            const auto position = imperial ? 254.0 / lines : 1000.0 / lines;

            if (meter.labelTexts[i] == (imperial ? "6" : "20"))
                EXPECT_LT (meter.labelPositions[i], position);
            else
                EXPECT_NEAR (meter.labelPositions[i], position, 1.0e-4) << meter.labelTexts[i];
        }
    }
}

TEST (MeterScale, ReadingsShowInTheChosenUnits)
{
    struct Case
    {
        Meter meter;
        bool imperial;
        Pitch pitch;
        double metres; // as the processor hands it over
        double position, shown;
        const char* text;
    };

    // The width of -63.5e-6 m turns positive and doubles to 127, or 5 mil. A pitch of 100 is 1000
    // / 100 = 10 lines per millimetre, or 254 / 100 = 2.54 hundred per inch, cut to one decimal in
    // the text. A pitch of 0 has no line count, so 1000 stands in for it and the text is three
    // dots.
    const Case cases[] = {
        { Meter::grooveWidth, false, Pitch::lines, -63.5e-6, 127.0, 127.0, "127.0" },
        { Meter::grooveWidth, true, Pitch::lines, -63.5e-6, 127.0, 5.0, "5.0" },
        { Meter::groovePitch, false, Pitch::lines, 100.0e-6, 100.0, 10.0, "10.0" },
        { Meter::groovePitch, true, Pitch::lines, 100.0e-6, 100.0, 2.54, "2.5" },
        { Meter::groovePitch, false, Pitch::lines, 0.0, 0.0, 1000.0, "..." },
        { Meter::groovePitch, true, Pitch::lines, 0.0, 0.0, 1000.0, "..." },
        { Meter::groovePitch, false, Pitch::distance, 100.0e-6, 100.0, 100.0, "100.0" },
        { Meter::groovePitch, true, Pitch::distance, 254.0e-6, 254.0, 10.0, "10.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.metres) + (c.imperial ? " imperial" : " metric") + (c.pitch == Pitch::lines ? " lines" : " distance"));
        const MeterUnits units { c.imperial, c.pitch };
        const auto isWidth = c.meter == Meter::grooveWidth;

        // The position needs no units object because the scale stays metric; the shown number
        // does, since it follows the choice.
        const auto position = isWidth ? MeterUnits::grooveWidthPosition (c.metres) : MeterUnits::groovePitchPosition (c.metres);
        const auto shown = isWidth ? units.grooveWidthShown (c.metres) : units.groovePitchShown (c.metres);
        EXPECT_NEAR (position, c.position, 1.0e-9);
        EXPECT_NEAR (shown, c.shown, 1.0e-9);

        LinearMeter meter;
        MeterScale::forMeter (c.meter, units).applyTo (meter);
        // The two values are handed over separately: this one sets the meter's value, the next the
        // number its text is made from.
        meter.setValue ((float) position);
        meter.showValue ((float) shown);
        EXPECT_EQ (meter.getValueText(), c.text);
    }

    // Velocity keeps cm/s in both systems.
    EXPECT_DOUBLE_EQ (MeterUnits::grooveVelocityShown (0.25), 25.0);
}

TEST (MeterScale, OnlyTheTemperatureMeterTakesTheTemperatureColours)
{
    const ColourRamp temperature { 40.0f, 80.0f, 80.0f, 100.0f, 0xffffffff, 0xffffffff, 0xfffe8fb5 };
    // One colour throughout, so a meter that keeps this ramp reads black whatever its value.
    const ColourRamp black { 0.0f, 1.0f, 1.0f, 2.0f, 0xff000000, 0xff000000, 0xff000000 };

    for (const auto kind : { Meter::headTemperature, Meter::headCurrentLeft, Meter::distortion })
    {
        // Imperial too: the head stays in Celsius.
        BoxMeter meter;
        // Set before applyTo, so the final colour tells whether the scale replaced the ramp. Only
        // the temperature meter may do so; at 100 its text then takes the last colour of the
        // temperature ramp.
        meter.setColourMap (&black);
        MeterScale::forMeter (kind, { true, Pitch::lines }).applyTo (meter, &temperature);
        meter.setValue (100.0f);
        meter.showValue (100.0f);
        EXPECT_EQ (meter.getValueTextColour(), juce::Colour (kind == Meter::headTemperature ? 0xfffe8fb5 : 0xff000000));
    }
}
