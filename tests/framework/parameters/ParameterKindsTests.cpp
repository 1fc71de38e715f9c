/*
 * Checks what the boolean, discrete, decibel and frequency kinds do differently from a plain
 * parameter: the text they show, the text they accept, their scale, and the value they hand to
 * processing. The reading tests are tables run through expectReads, which takes one of two
 * readers, for stored or for typed text. The two readers differ for frequencies, where a small
 * typed number may be meant in kHz.
 */
#include "framework/parameters/BooleanParameter.h"
#include "framework/parameters/DecibelParameter.h"
#include "framework/parameters/DiscreteParameter.h"
#include "framework/parameters/FrequencyParameter.h"

#include <gtest/gtest.h>

namespace
{
struct ReadCase
{
    const char* text;
    bool reads;
    // For a refused text this is the current value of the parameter, which the readers hand out
    // together with false.
    double value;
};

template <typename Reader>
void expectReads (const Parameter& p, const std::vector<ReadCase>& cases, Reader read)
{
    for (const auto& c : cases)
    {
        // No case expects -99, so a reader that leaves its output untouched fails the check, even
        // for a refused text.
        double value = -99.0;
        EXPECT_EQ (read (p, c.text, value), c.reads) << p.getID() << " \"" << c.text << "\"";
        EXPECT_NEAR (value, c.value, 1e-9) << p.getID() << " \"" << c.text << "\"";
    }
}

bool readStored (const Parameter& p, const juce::String& text, double& value) { return p.getValueForText (text, value); }
bool readTyped (const Parameter& p, const juce::String& text, double& value) { return p.parseValue (text, value); }
} // namespace

TEST (BooleanParameter, ShowsAndReadsItsTwoStates)
{
    BooleanParameter p ("Active", {}, {}, false, "Off|On");
    EXPECT_EQ (p.getTypeName(), "TimeParameter");
    EXPECT_EQ (p.getNumSteps(), 2);

    struct Case
    {
        double value;
        const char* text;
    };

    for (const auto& c : { Case { 0.0, "Off" }, Case { 0.49, "Off" }, Case { 0.5, "On" }, Case { 1.0, "On" } })
        EXPECT_EQ (p.getTextForValue (c.value), c.text) << c.value;

    // A number is read as it stands and not snapped to a state: 0.4 stays 0.4, although it would
    // show as "Off".
    expectReads (p, { { "on", true, 1.0 }, { "OFF", true, 0.0 }, { "0.4", true, 0.4 }, { "maybe", false, 0.0 } }, readStored);

    EXPECT_TRUE (p.setValueFromText ("0.7"));
    // The tolerance is needed because a value set from text passes through a float position.
    EXPECT_NEAR (p.getValue(), 0.7, 1e-7);
    EXPECT_TRUE (p.getValueAsBool());

    // The range of a boolean is fixed, so this call has no effect on it.
    p.setMinMax (5.0, 10.0);
    EXPECT_EQ (p.getMinimum(), 0.0);
    EXPECT_EQ (p.getMaximum(), 1.0);
    EXPECT_EQ (p.getVisibleMaximum(), 1.0);

    EXPECT_EQ (BooleanParameter ("On", {}, {}, true, "Off|On").getValue(), 1.0);
}

// The index of a choice is the rounded value minus the minimum: 1.6 rounds to 2 and shows the
// third choice. An index outside the list gives an empty text, not the nearest choice.
TEST (DiscreteParameter, ChoicesCountFromTheMinimum)
{
    DiscreteParameter speed ("DiscSpeedRPM", {}, {}, 0, 4, 0, "33 1/3|45|16 2/3|22.5|78");
    EXPECT_EQ (speed.getTypeName(), "DiscreteParameter");
    EXPECT_EQ (speed.getNumSteps(), 5);
    EXPECT_EQ (speed.getTextForValue (2.0), "16 2/3");
    EXPECT_EQ (speed.getTextForValue (1.6), "16 2/3");
    EXPECT_EQ (speed.getTextForValue (5.0), "");

    // A choice text wins over a number; a number that is no choice reads unclamped.
    expectReads (speed,
                 { { "16 2/3", true, 2.0 }, { "45", true, 1.0 }, { "3", true, 3.0 }, { "33", true, 33.0 }, { "78", true, 4.0 }, { "22.5", true, 3.0 }, { "zzz", false, 0.0 }, { "nan", false, 0.0 } },
                 readStored);

    // With a minimum of 1, the value 0.4 rounds to 0 and lies before the first choice, while "TWO"
    // is index 1 and reads as 1 + 1 = 2.
    DiscreteParameter offset ("Offset", {}, {}, 1, 3, 1, "one|two|three");
    EXPECT_EQ (offset.getTextForValue (0.4), "");
    EXPECT_EQ (offset.getTextForValue (3.0), "three");
    expectReads (offset, { { "TWO", true, 2.0 } }, readStored);

    // The choice list is no label list: its first entry names the minimum only as choice 0.
    DiscreteParameter diameter ("DiscDiameterType", {}, {}, 0, 2, 0, "7|10|12");
    EXPECT_EQ (diameter.getTextForValue (2.0), "12");
    EXPECT_EQ (diameter.getTextWithUnitForValue (0.0), "7");

    DiscreteParameter plain ("Count", {}, "x", 0, 100, 0);
    EXPECT_EQ (plain.getTextForValue (42.6), "43");
    EXPECT_EQ (plain.getTextWithUnitForValue (42.6), "43 x");
}

// Rounding is left to the integer getter; processing receives the exact 2.3.
TEST (DiscreteParameter, HandsItsValueUnroundedToProcessing)
{
    DiscreteParameter p ("Mode", {}, {}, 0, 10, 0);
    p.setValue (2.3, true);
    EXPECT_NEAR (p.getDspValue(), 2.3, 1e-12);
    EXPECT_EQ (p.getValueAsInt(), 2);
}

// This kind sets its own decimals and drops the inverted flag, whatever the constructor is given.
// The value is rounded to one decimal before it becomes a gain: -6.04 turns into -6.0 and then
// 10^(-6.0 / 20), about 0.501.
TEST (DecibelParameter, HandsAGainToProcessing)
{
    DecibelParameter p ("LatheGain", {}, "dB", -24.0, 12.0, -6.04, 3, {}, Parameter::kindInverted);
    EXPECT_EQ (p.getTypeName(), "DecibelParameter");
    EXPECT_EQ (p.getDecimals(), 1);
    EXPECT_EQ (p.getKindFlags(), 0u);
    EXPECT_FALSE (p.isLinearScale());
    EXPECT_DOUBLE_EQ (p.getDspValue(), decibelsToGain (-6.0));
    EXPECT_NEAR (p.getDspValue(), 0.501187, 1e-6);
    EXPECT_EQ (p.getCurrentValueText(), "-6.0");
    EXPECT_EQ (p.getCurrentValueTextWithUnit(), "-6.0 dB");
}

TEST (FrequencyParameter, UsesALogarithmicScale)
{
    FrequencyParameter p ("HPFreq", {}, 10000.0, 35000.0, 20000.0, 3, {}, 0);
    EXPECT_EQ (p.getTypeName(), "FrequencyParameter");
    EXPECT_EQ (p.getUnit(), "Hz");
    // Added by the kind itself; the constructor was given no flags.
    EXPECT_EQ (p.getKindFlags(), (juce::uint32) Parameter::kindSampleRateDependent);
    EXPECT_EQ (p.getDecimals(), 1);
    EXPECT_FALSE (p.isLinearScale());

    // The middle of a logarithmic scale is the geometric mean of its ends: the square root of
    // 10000 * 35000 is about 18708.3.
    EXPECT_NEAR (p.valueToNormalised (18708.3), 0.5f, 1e-6);
    EXPECT_NEAR (p.normalisedToValue (0.5f), 18708.3, 0.05);
    EXPECT_EQ (p.normalisedToValue (0.0f), 10000.0);
    EXPECT_EQ (p.normalisedToValue (1.0f), 35000.0);
    EXPECT_EQ (p.valueToNormalised (5.0), 0.0f);
    EXPECT_NEAR (p.getNormalisedValue(), p.valueToNormalised (20000.0), 1e-7);

    // The inverted flag is not applied by this kind.
    p.setMinMax (100.0, 10000.0);
    EXPECT_NEAR (p.valueToNormalised (1000.0), 0.5f, 1e-6);

    // A range that does not lie above 0 Hz answers 0, never NaN.
    FrequencyParameter broken ("Broken", {}, 0.0, 100.0, 10.0);
    EXPECT_EQ (broken.valueToNormalised (10.0), 0.0f);
}

// Up to 2500 Hz the text is in whole Hz. Above that it goes in steps of 100 Hz, and with a unit it
// changes to kHz: 12345 becomes 12300, or 12.3 kHz.
TEST (FrequencyParameter, ShowsHzAndKilohertz)
{
    FrequencyParameter wide ("LPFreq", {}, 20.0, 35000.0, 1000.0);

    struct Case
    {
        double hz;
        const char* text;
        // The number that goes with the unit, without the unit itself.
        const char* kiloText;
        const char* textWithUnit;
    };

    const Case cases[] = {
        { 100.0, "100", "100", "100 Hz" },
        { 2500.0, "2500", "2500", "2500 Hz" },
        { 2501.0, "2500", "2.5", "2.5 kHz" },
        { 12345.0, "12300", "12.3", "12.3 kHz" },
        { 17000.0, "17000", "17.0", "17.0 kHz" },
        { 35000.0, "35000", "35.0", "35.0 kHz" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (wide.getTextForValue (c.hz), c.text) << c.hz;
        EXPECT_EQ (wide.getTextForValueWithUnit (c.hz, true), c.kiloText) << c.hz;
        EXPECT_EQ (wide.getTextWithUnitForValue (c.hz), c.textWithUnit) << c.hz;
    }

    FrequencyParameter labelled ("Cut", {}, 20.0, 20000.0, 20.0, 1, "Off|Max");
    EXPECT_EQ (labelled.getTextWithUnitForValue (20.0), "Off");
    EXPECT_EQ (labelled.getTextWithUnitForValue (20000.0), "Max");
    EXPECT_EQ (labelled.getTextWithUnitForValue (400.0), "400 Hz");
}

// Processing gets the same steps as the text: whole Hz up to 2500, hundreds above, with halves
// going up, so 17050 becomes 17100 but 17049 becomes 17000.
TEST (FrequencyParameter, ProcessingGetsWholeHzOrHundredHzSteps)
{
    FrequencyParameter p ("LPFreq", {}, 20.0, 20000.0, 1000.0);

    struct Case
    {
        double hz, dsp;
    };

    for (const auto& c : { Case { 17049.0, 17000.0 }, Case { 17050.0, 17100.0 }, Case { 2500.4, 2500.0 }, Case { 99.5, 100.0 } })
    {
        p.setValue (c.hz, true);
        EXPECT_DOUBLE_EQ (p.getDspValue(), c.dsp) << c.hz;
    }
}

// Finiteness has to be checked after the kHz factor as well: 1e306 is a valid double, but a
// thousand times that is not.
TEST (FrequencyParameter, ReadsKilohertzTexts)
{
    FrequencyParameter high ("LPFreq", {}, 10000.0, 35000.0, 20000.0);

    expectReads (high,
                 { { "17000", true, 17000.0 }, { "17k", true, 17000.0 }, { "17 kHz", true, 17000.0 }, { "17K", true, 17000.0 }, { "17,5k", true, 17500.0 }, { "17", true, 17.0 }, { "9", true, 9.0 }, { "nan", false, 20000.0 }, { "infk", false, 20000.0 }, { "1e306k", false, 20000.0 }, { "none", false, 20000.0 } },
                 readStored);

    // Typed input takes a small number as kHz when that lands in the range.
    expectReads (high, { { "17", true, 17000.0 }, { "9", true, 9.0 }, { "17 kHz", true, 17000.0 } }, readTyped);

    float normalised = 0.0f;
    // Typed "17" becomes 17000, which lies in the range. For "9" even 9000 is below the minimum,
    // so it stays 9 Hz and its position is clamped to 0.
    EXPECT_TRUE (high.getNormalisedForParsedText ("17", normalised));
    EXPECT_FLOAT_EQ (normalised, high.valueToNormalised (17000.0));
    EXPECT_TRUE (high.getNormalisedForParsedText ("9", normalised));
    EXPECT_EQ (normalised, 0.0f);

    // The rule depends on the range, not on the size of the number: here 0.1 becomes 100 Hz, while
    // 1 would be 1000 Hz, above the maximum, and stays 1.
    FrequencyParameter low ("HPFreq", {}, 40.0, 500.0, 100.0);
    expectReads (low, { { "100", true, 100.0 }, { "0.1k", true, 100.0 }, { "0.1", true, 0.1 } }, readStored);
    expectReads (low, { { "0.1", true, 100.0 }, { "1", true, 1.0 } }, readTyped);
    EXPECT_EQ (low.getTextWithUnitForValue (low.getMaximum()), "500 Hz");

    FrequencyParameter labelled ("Cut", {}, 20.0, 20000.0, 100.0, 1, "Off|Max");
    expectReads (labelled, { { "off", true, 20.0 }, { "MAX", true, 20000.0 } }, readStored);
}
