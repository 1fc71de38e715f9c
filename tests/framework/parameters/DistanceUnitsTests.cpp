/*
 * Checks the conversion, naming and formatting of quantities that have a metric and an imperial
 * form, then a parameter that shows and reads both. The free functions come first: a unit type
 * selects the factor, the unit names and the number of decimals. The parameter tests build on the
 * same rules, with the stored value always metric and the imperial mode changing only how text is
 * written and how typed numbers are read. Most expected values follow from rounding the imperial
 * text and converting it back, as in 25 to 0.98 mil to 24.892.
 */
#include "framework/parameters/DistanceParameter.h"
#include "framework/parameters/DistanceUnits.h"

#include <gtest/gtest.h>

namespace
{
const juce::String micro = juce::CharPointer_UTF8 ("\xce\xbcm");
// The literal is split because F is a hex digit and would otherwise be read as part of the \xb0
// escape. The same holds for the C below, while the m above is no hex digit and needs no split.
const juce::String fahrenheit = juce::CharPointer_UTF8 ("\xc2\xb0"
                                                        "F");
const juce::String celsius = juce::CharPointer_UTF8 ("\xc2\xb0"
                                                     "C");

// The cast lets the tables carry plain integers, including 9, which stands for a type the
// functions do not know.
DistanceUnitType type (int t) { return (DistanceUnitType) t; }
} // namespace

TEST (DistanceUnits, ConvertExactlyBetweenTheSystems)
{
    struct Case
    {
        int type;
        const char* metric;
        const char* imperial;
        double metricValue, imperialValue;
    };

    // Type 3 counts lines in hundreds per inch: 10 per mm is 254 per inch, hence 2.54. Type 5
    // needs an offset as well as a factor: 20 * 9 / 5 + 32 = 68, and -40 is the same in both
    // systems. The unknown type 9 passes its value through unchanged.
    const Case cases[] = {
        { 0, "cm", "inch", 2.54, 1.0 },
        { 1, "mm", "inch", 25.4, 1.0 },
        { 2, "", "mil", 25.4, 1.0 },
        { 3, "R/mm", "LPIx100", 10.0, 2.54 },
        { 4, "cm/s", "IPS", 7.0, 2.7559055118110236 },
        { 5, "", "", 20.0, 68.0 },
        { 5, "", "", -40.0, -40.0 },
        { 9, "", "", 3.0, 3.0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (metricToImperial (c.metricValue, type (c.type)), c.imperialValue, 1e-12) << c.type;
        EXPECT_NEAR (imperialToMetric (c.imperialValue, type (c.type)), c.metricValue, 1e-12) << c.type;

        // An empty name in the table means the name is not compared here; the non-ASCII ones are
        // checked after the loop.
        if (*c.metric != 0)
        {
            EXPECT_EQ (distanceUnitName (type (c.type), false), c.metric) << c.type;
        }

        if (*c.imperial != 0)
        {
            EXPECT_EQ (distanceUnitName (type (c.type), true), c.imperial) << c.type;
        }
    }

    EXPECT_EQ (distanceUnitName (DistanceUnitType::micrometres, false), micro);
    EXPECT_EQ (distanceUnitName (DistanceUnitType::celsius, false), celsius);
    EXPECT_EQ (distanceUnitName (DistanceUnitType::celsius, true), fahrenheit);
    EXPECT_EQ (distanceUnitName (type (9), true), "");
    // The factors are compared exactly: 1 / 2.54 for centimetres and 1 / 25.4 for micrometres.
    EXPECT_EQ (getDistanceUnitInfo (DistanceUnitType::centimetres).factor, 0.39370078740157477);
    EXPECT_EQ (getDistanceUnitInfo (DistanceUnitType::micrometres).factor, 0.03937007874015748);
}

TEST (DistanceUnits, FormatsInEitherSystem)
{
    struct Case
    {
        double x;
        int type, decimals;
        bool imperial, withUnit;
        juce::String text;
    };

    // The decimals column is the metric count, and imperial texts derive their own: 65 / 25.4 =
    // 2.559 shows as 2.56 although 0 is passed. A value that rounds to zero loses its minus sign,
    // so -0.004 gives 0.00 while -0.006 gives -0.01. The tie 5.25 rounds to the even digit, 5.2.
    // An unknown type has an empty unit name but keeps the space before it.
    const Case cases[] = {
        { 65.0, 2, 0, false, true, "65 " + micro },
        { 65.0, 2, 0, true, true, "2.56 mil" },
        { 25.0, 2, 0, true, true, "0.98 mil" },
        { 7.0, 3, 1, true, true, "1.78 LPIx100" },
        { 7.0, 3, 1, false, true, "7.0 R/mm" },
        { 20.0, 5, 0, true, true, "68 " + fahrenheit },
        { -0.004, 2, 2, false, false, "0.00" },
        { -0.006, 2, 2, false, false, "-0.01" },
        { -0.01, 2, 0, true, false, "0.00" },
        { 5.0, 9, 0, false, true, "5 " },
        { 5.25, 9, 1, true, false, "5.2" },
        { 30.0, 0, 1, true, true, "11.8 inch" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatDistance (c.x, type (c.type), c.decimals, c.imperial, c.withUnit), c.text)
            << c.x << " type " << c.type << " imperial " << c.imperial;

    // The input is in metres here and is scaled to the type's metric unit first: 0.07 becomes 7
    // cm/s, then 2.76 IPS. Lines per millimetre are not a length, so 7.0 stays 7.0.
    EXPECT_EQ (formatDistanceMetres (6.5e-5, DistanceUnitType::micrometres, 0, false, true), "65 " + micro);
    EXPECT_EQ (formatDistanceMetres (0.07, DistanceUnitType::centimetresPerSecond, 1, true, true), "2.76 IPS");
    EXPECT_EQ (formatDistanceMetres (0.3048, DistanceUnitType::millimetres, 0, true, true), "12.0 inch");
    EXPECT_EQ (formatDistanceMetres (7.0, DistanceUnitType::linesPerMillimetre, 1, false, false), "7.0");

    struct DecimalsCase
    {
        int type, metric, imperial;
    };

    // Type 2 shows two imperial decimals whether the metric count is 0 or 1, types 1, 3 and 4 gain
    // one, and types 0, 5 and the unknown 9 keep the metric count.
    for (const auto& c : { DecimalsCase { 0, 1, 1 }, DecimalsCase { 1, 0, 1 }, DecimalsCase { 2, 0, 2 }, DecimalsCase { 2, 1, 2 }, DecimalsCase { 3, 1, 2 }, DecimalsCase { 4, 2, 3 }, DecimalsCase { 5, 0, 0 }, DecimalsCase { 9, 3, 3 } })
        EXPECT_EQ (imperialDecimals (type (c.type), c.metric), c.imperial) << c.type << " " << c.metric;

    // 25 um shows as 0.98 mil, and 0.98 * 25.4 = 24.892. Likewise 21 degrees Celsius is 69.8
    // Fahrenheit, which rounds to 70 before it is converted back.
    EXPECT_NEAR (roundToImperialPrecision (25.0, DistanceUnitType::micrometres, 0), 24.892, 1e-9);
    EXPECT_NEAR (roundToImperialPrecision (21.0, DistanceUnitType::celsius, 0), imperialToMetric (70.0, DistanceUnitType::celsius), 1e-12);
}

TEST (DistanceParameter, ShowsAndReadsBothSystems)
{
    DistanceParameter<> p (DistanceUnitType::micrometres, "GrooveWidth", "", micro, 0.0, 100.0, 25.0, 0);
    Parameter& asParameter = p;
    ASSERT_NE (dynamic_cast<BaseDistanceParameter*> (&asParameter), nullptr);

    struct Case
    {
        const char* text;
        double value;
    };

    // Stored texts read the same in either mode: an "i" marks the imperial ones.
    for (bool imperial : { false, true })
    {
        p.setImperial (imperial);

        for (const auto& c : { Case { "0.98i", 24.892 }, Case { "25", 25.0 }, Case { "1i", 25.4 } })
        {
            double value = 0.0;
            EXPECT_TRUE (p.getValueForText (c.text, value)) << c.text;
            EXPECT_NEAR (value, c.value, 1e-9) << c.text;
        }

        // A failed read still writes the output: it changes from 0.0 to 25.0, the value the
        // parameter holds.
        double value = 0.0;
        EXPECT_FALSE (p.getValueForText ("nani", value));
        EXPECT_EQ (value, 25.0);
    }

    p.setImperial (false);
    EXPECT_EQ (p.getCurrentValueText(), "25");
    EXPECT_EQ (p.getTextWithUnitForNormalised (0.25f), "25 " + micro);

    p.setImperial (true);
    EXPECT_EQ (p.getCurrentValueText(), "0.98i");
    EXPECT_EQ (p.getTextWithUnitForNormalised (0.25f), "0.98 mil");

    // The ruler then ticks in tenths of a mil (2.54 um of a 100 um range).
    EXPECT_NEAR (p.getNormalisedRulerStep (false), 0.0254f, 1e-6);
    p.setImperial (false);
    // In metric mode the step is 2 um of the 100 um range.
    EXPECT_FLOAT_EQ (p.getNormalisedRulerStep (false), 0.02f);
}

// Typed text differs from stored text in one point: a bare number is taken in the system on
// display, so "1" in imperial mode means 1 mil, or 25.4 um. An "i" suffix still forces imperial in
// either mode.
TEST (DistanceParameter, TypedNumbersUseTheShownSystem)
{
    DistanceParameter<> p (DistanceUnitType::micrometres, "Land", "", micro, 0.0, 100.0, 25.0, 0);

    struct Case
    {
        bool imperial;
        const char* text;
        bool reads;
        double value;
    };

    const Case cases[] = {
        { false, "25", true, 25.0 },
        { true, "1", true, 25.4 },
        { true, "0.98i", true, 24.892 },
        { false, "1i", true, 25.4 },
        { true, "junk", false, 25.0 },
    };

    for (const auto& c : cases)
    {
        p.setImperial (c.imperial);
        // Starting at -1, outside the normalised range, shows that the failing "junk" case also
        // writes a result, namely the normalised form of the current 25.0.
        float normalised = -1.0f;
        EXPECT_EQ (p.getNormalisedForParsedText (c.text, normalised), c.reads) << c.text;
        EXPECT_NEAR (normalised, p.valueToNormalised (c.value), 1e-7) << c.text;
    }
}

TEST (DistanceParameter, SwitchingSystemsLeavesTheValueAndItsBits)
{
    DistanceParameter<> p (DistanceUnitType::micrometres, "Land", "", micro, 0.0, 100.0, 25.0, 0);
    EXPECT_FALSE (p.isImperial());
    p.setImperial (true);
    EXPECT_TRUE (p.isImperial());
    EXPECT_EQ (p.getValue(), 25.0);
    EXPECT_FALSE (p.hasChangeFlags (0xffffffff));

    // The ruler's snap points are its imperial texts read back: 10 um shows, and snaps, as 0.39 mil.
    p.buildSnapPointsFromRuler();
    ASSERT_GE (p.getSnapPoints().size(), 2);
    // The ends stay exact. Read back from its text, 100 um would be 3.94 mil, or 100.076 um, which
    // lies beyond the range.
    EXPECT_EQ (p.getSnapPoints().getFirst(), 0.0);
    EXPECT_EQ (p.getSnapPoints().getLast(), 100.0);
    EXPECT_NEAR (p.getSnapPoints()[1], roundToImperialPrecision (10.0, DistanceUnitType::micrometres, 0), 1e-9);
    EXPECT_NEAR (p.getSnapPoints()[1], 9.906, 1e-9);
}
