/*
 * Pins down the behaviour of a plain parameter: conversion between value, normalised position and
 * text, rounding, range changes, and the change bits that tell consumers about a new state. Most
 * tests build a parameter with makePlain and walk through a table of cases. The bits are sticky
 * until a consumer tests and clears them, so many tests clear them first to see what the next call
 * alone raises. The low 16 bits belong to the value, while the full range, the visible range and
 * the default have one bit each above them. One test runs the bits across four threads.
 */
#include "common/Watchdog.h"
#include "framework/parameters/DiscreteParameter.h"
#include "framework/parameters/Parameter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
Parameter makePlain (double minimum, double maximum, double defaultValue, int decimals, const juce::String& labels = {}, juce::uint32 flags = 0, const juce::String& unit = {})
{
    return Parameter ("Plain", "Plain", unit, minimum, maximum, defaultValue, decimals, labels, flags);
}
} // namespace

TEST (Parameter, IdNameAndLabelsComeFromTheConstructorTexts)
{
    Parameter both ("Gain|OldGain", {}, "dB", 0.0, 1.0, 0.5, 1);
    EXPECT_EQ (both.getID(), "Gain");
    EXPECT_TRUE (both.hasLegacyID());
    EXPECT_EQ (both.getLegacyID(), "OldGain");
    // Without a name the whole constructor text is used, including the bar and the legacy part,
    // although the id has been cut at the bar.
    EXPECT_EQ (both.getName(), "Gain|OldGain");
    EXPECT_EQ (both.getTypeName(), "Parameter");

    Parameter plain ("Gain", "Input gain", {}, 0.0, 1.0, 0.5, 1);
    EXPECT_FALSE (plain.hasLegacyID());
    EXPECT_EQ (plain.getName(), "Input gain");

    struct Case
    {
        const char* labels;
        double value;
        const char* text;
    };

    // One label names the minimum, two the ends, three the ends and the middle; four name none.
    const Case cases[] = {
        { "Min", -1.0, "Min" },
        { "Min", 1.0, "1" },
        { "Lo|Hi", -1.0, "Lo" },
        { "Lo|Hi", 1.0, "Hi" },
        { "Lo|Hi", 0.0, "0" },
        { "L|C|R", -1.0, "L" },
        { "L|C|R", 0.0, "C" },
        { "L|C|R", 1.0, "R" },
        { "a|b|c|d", -1.0, "-1" },
        { "\"x|y\"|z", -1.0, "\"x|y\"" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (makePlain (-1.0, 1.0, 0.0, 0, c.labels).getTextForValue (c.value), c.text) << c.labels << " " << c.value;
}

// The default and the reset value stay at 12.0 as given; just the value that is read, and its
// position, are limited to the maximum of 10.
TEST (Parameter, DefaultIsKeptUnclampedButTheValueIsClamped)
{
    auto p = makePlain (0.0, 10.0, 12.0, 0);
    EXPECT_EQ (p.getDefaultValue(), 12.0);
    EXPECT_EQ (p.getResetValue(), 12.0);
    EXPECT_EQ (p.getValue(), 10.0);
    EXPECT_EQ (p.getNormalisedValue(), 1.0f);
}

TEST (Parameter, ConvertsBetweenValueAndNormalisedValue)
{
    struct Case
    {
        double minimum, maximum;
        juce::uint32 flags;
        double value;
        float normalised;
    };

    // Values outside the range are clamped to the ends. With the flag 0x20 the scale runs
    // backwards: 2.5 in 0 to 10 lies at 1 - 0.25 = 0.75.
    const Case toNormalised[] = {
        { 0.0, 10.0, 0, 2.5, 0.25f }, { 0.0, 10.0, 0, 20.0, 1.0f }, { 0.0, 10.0, 0, -5.0, 0.0f }, { -24.0, 0.0, 0, -6.0, 0.75f }, { 0.0, 10.0, 0x20, 10.0, 0.0f }, { 0.0, 10.0, 0x20, 2.5, 0.75f }, { 5.0, 5.0, 0, 5.0, 0.0f }, // an empty range must not answer NaN
    };

    for (const auto& c : toNormalised)
        EXPECT_FLOAT_EQ (makePlain (c.minimum, c.maximum, c.minimum, 1, {}, c.flags).valueToNormalised (c.value), c.normalised)
            << c.minimum << ".." << c.maximum << " flags " << c.flags << " value " << c.value;

    // Positions outside 0 to 1 are clamped before they are converted, so -0.5 gives the minimum
    // and 1.5 the maximum.
    const Case toValue[] = {
        { 0.0, 10.0, 0, 2.5, 0.25f },
        { 0.0, 10.0, 0, 0.0, -0.5f },
        { 0.0, 10.0, 0, 10.0, 1.5f },
        { 0.0, 10.0, 0x20, 7.5, 0.25f },
        { 0.0, 10.0, 0x20, 10.0, 0.0f },
        { 0.0, 10.0, 0x20, 0.0, 1.0f },
    };

    for (const auto& c : toValue)
        EXPECT_DOUBLE_EQ (makePlain (c.minimum, c.maximum, c.minimum, 1, {}, c.flags).normalisedToValue (c.normalised), c.value)
            << c.minimum << ".." << c.maximum << " flags " << c.flags << " normalised " << c.normalised;
}

TEST (Parameter, WritesValuesAsText)
{
    struct Case
    {
        double minimum, maximum;
        int decimals;
        const char* labels;
        const char* unit;
        double value;
        const char* text;
        const char* textWithUnit;
    };

    // Halves round upwards, not away from zero: 2.5 shows as 3 but -2.5 as -2. A result that
    // rounds to zero loses its minus sign. The label of an end stands without the unit, whereas
    // the label of the middle keeps it.
    const Case cases[] = {
        { 0.0, 100.0, 2, "", "", 12.345, "12.35", "12.35" },
        { -10.0, 10.0, 0, "", "", 2.5, "3", "3" },
        { -10.0, 10.0, 0, "", "", -2.5, "-2", "-2" },
        { -24.0, 24.0, 1, "", "dB", 12.5, "12.5", "12.5 dB" },
        { -24.0, 24.0, 1, "", "dB", -0.04, "0.0", "0.0 dB" },
        { 0.0, 1.0, 0, "Off|On", "", 0.0, "Off", "Off" },
        { 0.0, 1.0, 0, "Off|On", "", 1.0, "On", "On" },
        { -1.0, 1.0, 1, "Left|Centre|Right", "%", 0.0, "Centre", "Centre %" },
        { -1.0, 1.0, 1, "Left|Centre|Right", "%", -1.0, "Left", "Left" },
        { -1.0, 1.0, 1, "Left|Centre|Right", "%", 0.25, "0.3", "0.3 %" },
        { 0.0, 1e12, 0, "", "", 1e12, "2147483647", "2147483647" }, // saturates instead of overflowing
    };

    for (const auto& c : cases)
    {
        const auto p = makePlain (c.minimum, c.maximum, c.minimum, c.decimals, c.labels, 0, c.unit);
        EXPECT_EQ (p.getTextForValue (c.value), c.text) << c.value;
        EXPECT_EQ (p.getTextWithUnitForValue (c.value), c.textWithUnit) << c.value;
        // The text for a position must be the text of the value which that position converts back
        // to, so both ways of asking agree.
        EXPECT_EQ (p.getTextForNormalised (p.valueToNormalised (c.value)), p.getTextForValue (p.normalisedToValue (p.valueToNormalised (c.value))));
    }
}

TEST (Parameter, ReadsTextAsNumberThenLabelAndRefusesTheRest)
{
    struct Case
    {
        const char* text;
        bool reads;
        double value;
    };

    // The parameter stands at 0.25 so that a refused text visibly yields the current value.
    const Case cases[] = {
        { "12.5", true, 12.5 },
        { "12,5", true, 12.5 },
        { "  7.25 dB", true, 7.25 },
        { "-3e1", true, -30.0 },
        { "250", true, 250.0 },
        { "on", true, 1.0 },
        { "ON", true, 1.0 },
        { "OFF", true, 0.0 },
        { "0.4", true, 0.4 },
        { "nan", false, 0.25 },
        { "inf", false, 0.25 },
        { "-Infinity", false, 0.25 },
        { "1e999", false, 0.25 },
        { "", false, 0.25 },
        { "abc", false, 0.25 },
        { "On ", false, 0.25 },
    };

    auto p = makePlain (0.0, 1.0, 0.25, 2, "Off|On");

    for (const auto& c : cases)
    {
        double value = -99.0;
        EXPECT_EQ (p.getValueForText (c.text, value), c.reads) << c.text;
        EXPECT_DOUBLE_EQ (value, c.value) << c.text;

        // A refused text gives the position of the current value. An accepted 250 gives 1.0, since
        // a position is clamped where the value was not.
        float normalised = -1.0f;
        EXPECT_EQ (p.getNormalisedForText (c.text, normalised), c.reads) << c.text;
        EXPECT_FLOAT_EQ (normalised, p.valueToNormalised (c.value)) << c.text;
    }

    // A refused text must leave both the value and the change bits as they were.
    const auto bitsBefore = p.hasChangeFlags (0xffffffff);
    EXPECT_FALSE (p.setValueFromText ("nan"));
    EXPECT_EQ (p.getValue(), 0.25);
    EXPECT_EQ (p.hasChangeFlags (0xffffffff), bitsBefore);

    // The middle one of three labels reads as the centre of the range, here 0.0.
    auto three = makePlain (-1.0, 1.0, 0.0, 1, "Left|Centre|Right");
    double value = 5.0;
    EXPECT_TRUE (three.getValueForText ("centre", value));
    EXPECT_EQ (value, 0.0);
}

// Without force, a setter raises bits just when something changed; with force, an equal value
// raises them too.
TEST (Parameter, ValueSettersSetChangeBitsOnlyOnChange)
{
    auto p = makePlain (0.0, 10.0, 2.0, 1);
    EXPECT_FALSE (p.hasChangeFlags (0xffffffff));

    p.setValue (2.0, false);
    EXPECT_FALSE (p.hasChangeFlags (0xffffffff));

    p.setValue (2.0, true);
    EXPECT_TRUE (p.testAndClearChangeFlags (0xffff));

    p.setValue (4.0, false);
    EXPECT_EQ (p.getValue(), 4.0);
    EXPECT_FLOAT_EQ (p.getNormalisedValue(), 0.4f);
    // A new value tells all 16 value consumers at once, but leaves the bits for the range, the
    // visible range and the default alone.
    for (juce::uint32 bit : { 0x1u, 0x2u, 0x4u, 0x8000u })
        EXPECT_TRUE (p.hasChangeFlags (bit)) << bit;
    EXPECT_FALSE (p.hasChangeFlags (0x10000 | 0x20000 | 0x40000));

    p.testAndClearChangeFlags (0xffffffff);
    // The mask 0xfffe leaves out bit 0x1, so that one consumer is not told of this change while
    // the others are.
    p.setNormalisedValue (0.5f, false, 0xfffe);
    EXPECT_FALSE (p.hasChangeFlags (0x1));
    EXPECT_TRUE (p.hasChangeFlags (0x2));
    EXPECT_EQ (p.getValue(), 5.0);

    p.testAndClearChangeFlags (0xffffffff);
    p.setNormalisedValue (0.5f, false, 0xfffe);
    EXPECT_FALSE (p.hasChangeFlags (0xffffffff));

    // A host or a broken file handing over NaN or infinity changes nothing.
    p.testAndClearChangeFlags (0xffffffff);
    // Force does not get past the check for finite numbers: neither the value nor a bit changes.
    p.setNormalisedValue (std::nanf (""), true, 0xffff);
    p.setValue (std::nan (""), true);
    p.setValue (HUGE_VAL, true);
    EXPECT_EQ (p.getValue(), 5.0);
    EXPECT_FLOAT_EQ (p.getNormalisedValue(), 0.5f);
    EXPECT_FALSE (p.hasChangeFlags (0xffffffff));
}

// The value moves even when nobody is told. From 2.0 to 2.3 the rounded step stays 2, so no bit is
// raised, while 3.0 is a new step and raises the bits.
TEST (Parameter, MovingWithinOneStepTellsNobody)
{
    DiscreteParameter p ("Steps", {}, {}, 0, 10, 2);
    p.setNormalisedValue (0.23f, false, 0xffff);
    EXPECT_NEAR (p.getValue(), 2.3, 1e-6);
    EXPECT_EQ (p.getValueAsInt(), 2);
    EXPECT_FALSE (p.hasChangeFlags (0xffffffff));

    p.setNormalisedValue (0.3f, false, 0xffff);
    EXPECT_EQ (p.getValueAsInt(), 3);
    EXPECT_TRUE (p.hasChangeFlags (0x1));

    // With force the bits are set even within a step.
    p.testAndClearChangeFlags (0xffffffff);
    p.setNormalisedValue (0.31f, true, 0x2);
    EXPECT_TRUE (p.hasChangeFlags (0x2));
    EXPECT_FALSE (p.hasChangeFlags (0x1));
}

// A text is converted to a float position and back, so the value is close to what was typed, not
// equal. Here 150 becomes (150 - 1) / 199 as a float and returns as about 149.999999. Readers that
// need 150 have to use the rounded forms, which still give it.
TEST (Parameter, ValuesSetFromTextCarryFloatPrecision)
{
    auto p = makePlain (1.0, 200.0, 1.0, 0);
    EXPECT_TRUE (p.setValueFromText ("150"));
    EXPECT_NEAR (p.getValue(), 149.99999887, 1e-7);
    EXPECT_NE (p.getValue(), 150.0);
    EXPECT_EQ (p.getValueAsInt(), 150);
    EXPECT_EQ (p.getCurrentValueText(), "150");
    EXPECT_TRUE (p.hasChangeFlags (0x1));
}

TEST (Parameter, RoundsForProcessingUnlessTold)
{
    // Processing sees the value at the precision of the parameter, so 12.345 with one decimal
    // arrives as 12.3. The kind flag for no rounding passes it through whole.
    auto rounded = makePlain (0.0, 100.0, 12.345, 1);
    EXPECT_DOUBLE_EQ (rounded.getDspValue(), 12.3);
    EXPECT_DOUBLE_EQ (rounded.roundToDecimals (12.345, 2), 12.35);

    auto unrounded = makePlain (0.0, 100.0, 12.345, 1, {}, Parameter::kindNoRounding);
    EXPECT_EQ (unrounded.getDspValue(), 12.345);
    EXPECT_EQ (unrounded.roundValue (12.345), 12.345);

    // The integer and boolean getters share a threshold at one half: 0.5 counts as 1 and true,
    // 0.49 as false.
    auto p = makePlain (-10.0, 10.0, 0.5, 0);
    EXPECT_EQ (p.getValueAsInt(), 1);
    EXPECT_TRUE (p.getValueAsBool());
    p.setValue (0.49, true);
    EXPECT_FALSE (p.getValueAsBool());
    EXPECT_EQ (p.getMinimumAsInt(), -10);
    EXPECT_EQ (p.getMaximumAsInt(), 10);
    EXPECT_EQ (p.getDefaultAsInt(), 1);
}

TEST (Parameter, RangeChangesKeepTheValueOrItsPosition)
{
    auto kept = makePlain (0.0, 100.0, 50.0, 0);
    // The last argument decides what survives. With true the value stays 50 and its position drops
    // from 0.5 to 50 / 200 = 0.25.
    kept.setRange (0.0, 200.0, 10.0, 1, true);
    EXPECT_EQ (kept.getValue(), 50.0);
    EXPECT_FLOAT_EQ (kept.getNormalisedValue(), 0.25f);
    EXPECT_EQ (kept.getDefaultValue(), 10.0);
    EXPECT_EQ (kept.getResetValue(), 10.0);
    EXPECT_EQ (kept.getDecimals(), 1);
    EXPECT_TRUE (kept.testAndClearChangeFlags (0x10000));
    // The value bits come up although the value is still 50, because its position on the scale has
    // moved.
    EXPECT_TRUE (kept.testAndClearChangeFlags (0x1));

    kept.testAndClearChangeFlags (0xffffffff);
    // Setting the same range again raises nothing, so repeated calls do not wake the consumers.
    kept.setRange (0.0, 200.0, 10.0, 1, true);
    EXPECT_FALSE (kept.hasChangeFlags (0xffffffff));

    auto moved = makePlain (0.0, 100.0, 50.0, 0);
    // With false the position 0.5 is kept, so the value moves to the middle of the new range, 100.
    moved.setRange (0.0, 200.0, 10.0, 0, false);
    EXPECT_EQ (moved.getValue(), 100.0);
    EXPECT_TRUE (moved.hasChangeFlags (0x10000));
    EXPECT_EQ (moved.getVisibleMaximum(), 200.0);
}

TEST (Parameter, VisibleRangeClampsTheValueAndItsPosition)
{
    auto p = makePlain (0.0, 100.0, 80.0, 0);
    // The visible range is cut to the full one, so -50 becomes 0. Its own default goes to the
    // reset value and leaves the real default at 80.
    p.setVisibleRange (-50.0, 50.0, 25.0, 0);
    EXPECT_EQ (p.getVisibleMinimum(), 0.0);
    EXPECT_EQ (p.getVisibleMaximum(), 50.0);
    EXPECT_EQ (p.getResetValue(), 25.0);
    EXPECT_EQ (p.getDefaultValue(), 80.0);
    EXPECT_EQ (p.getValue(), 50.0);
    // Positions still refer to the full range: 50 of 100 is 0.5, not 1.0, although 50 is the
    // visible maximum.
    EXPECT_FLOAT_EQ (p.getNormalisedValue(), 0.5f);
    EXPECT_TRUE (p.testAndClearChangeFlags (0x20000));
    EXPECT_TRUE (p.testAndClearChangeFlags (0x1));

    // The value follows the wider limit up from 50 to 60, so the earlier clamp to 50 was not
    // final.
    p.setVisibleRange (0.0, 60.0, 25.0, 0);
    EXPECT_EQ (p.getValue(), 60.0);

    auto inside = makePlain (0.0, 100.0, 10.0, 0);
    inside.setVisibleRange (0.0, 50.0, 10.0, 0);
    EXPECT_TRUE (inside.hasChangeFlags (0x20000));
    // The value 10 lies inside the new limits, so just the visible range bit is raised.
    EXPECT_FALSE (inside.hasChangeFlags (0xffff));

    float low = 0, high = 0;
    auto inverted = makePlain (0.0, 10.0, 5.0, 0, {}, Parameter::kindInverted);
    inverted.setVisibleRange (2.0, 8.0, 5.0, 0);
    // On an inverted scale the value 2 lies at 0.8 and 8 at 0.2, yet low still receives the
    // smaller position.
    inverted.getNormalisedVisibleRange (low, high);
    EXPECT_FLOAT_EQ (low, 0.2f);
    EXPECT_FLOAT_EQ (high, 0.8f);
}

// Changing the default leaves the reset value at 5.0 and raises no value bit, since the live value
// is not touched.
TEST (Parameter, DefaultChangesSetTheirBitOnlyWhenTheyDiffer)
{
    auto p = makePlain (0.0, 10.0, 5.0, 0);
    p.setDefaultValue (5.0);
    EXPECT_FALSE (p.hasChangeFlags (0xffffffff));

    p.setDefaultValue (6.0);
    EXPECT_EQ (p.getDefaultValue(), 6.0);
    EXPECT_EQ (p.getResetValue(), 5.0);
    EXPECT_TRUE (p.testAndClearChangeFlags (0x40000));
    EXPECT_FALSE (p.hasChangeFlags (0xffffffff));

    p.setDefaultFromNormalised (0.25f);
    EXPECT_EQ (p.getDefaultValue(), 2.5);
    EXPECT_TRUE (p.hasChangeFlags (0x40000));
    EXPECT_FALSE (p.hasChangeFlags (0xffff));
}

TEST (Parameter, EachConsumerSeesEveryChangeOnceAcrossThreads)
{
    // Three consumers each clear their own bit while the producer sets again every bit that a
    // consumer has cleared, with the other bits set alongside. A non-atomic clear brings back
    // another consumer's bit (seen twice) or loses a fresh one (seen too few times). The
    // producer waits for no consumer in particular, so the run needs no lockstep of four
    // threads and stays short on two loaded cores; only counts decide.
    const Watchdog watchdog;
    auto p = makePlain (0.0, 1.0, 0.0, 2);
    constexpr int rounds = 20000;
    constexpr juce::uint32 consumerBits[] = { 0x1, 0x2, 0x4 };
    // Bits set along with those being counted, so that each clear by a consumer happens in a word
    // that other threads are using.
    constexpr juce::uint32 otherBits = 0xfff8;
    std::atomic<int> seen[3] { { 0 }, { 0 }, { 0 } };
    std::atomic<bool> done { false };
    std::vector<std::thread> consumers;

    // Spinning a little before yielding keeps a round within one time slice when the threads
    // share a core, and lets them meet when they do not.
    const auto pause = [] (int& idle)
    {
        if (++idle % 64 == 0)
            std::this_thread::yield();
    };

    for (int c = 0; c < 3; ++c)
        consumers.emplace_back ([&, c]
                                {
                                    // A consumer counts a bit just when its own call was the one
                                    // that cleared it. It looks at done between attempts, so a bit
                                    // already cleared is counted before the thread ends.
                                    for (int idle = 0; ! done.load();)
                                        if (p.testAndClearChangeFlags (consumerBits[c]))
                                            seen[c].fetch_add (1);
                                        else
                                            pause (idle); });

    int sets[3] = { 0, 0, 0 };

    for (int idle = 0;;)
    {
        // Collects the bits that have been consumed and still have rounds to go. This thread is
        // the sole one to set bits, so a bit seen clear here stays clear until the call below sets
        // it.
        juce::uint32 due = 0;

        for (int c = 0; c < 3; ++c)
            if (sets[c] < rounds && ! p.hasChangeFlags (consumerBits[c]))
            {
                due |= consumerBits[c];
                ++sets[c];
            }

        if (due != 0)
            p.setChangeFlags (due | otherBits);
        else if (sets[0] == rounds && sets[1] == rounds && sets[2] == rounds && ! p.hasChangeFlags (0x7))
            break;
        else
            pause (idle);
    }

    done = true;

    // The counts are final after the joins, not before: a consumer clears the last bit first and
    // adds to its count afterwards.
    for (auto& t : consumers)
        t.join();

    for (auto& s : seen)
        EXPECT_EQ (s.load(), rounds);

    // Bit 0x8 was set along in each round but no consumer cleared it, so it is still there,
    // exactly once.
    EXPECT_TRUE (p.testAndClearChangeFlags (0x8));
    EXPECT_FALSE (p.testAndClearChangeFlags (0x8));
}

// One shared object is handed out for bad indexes, so a write that stuck would show up for later
// callers. The setters called here therefore have no effect on it, not even with force.
TEST (Parameter, InvalidStandsInForEveryBadIndexAndStaysZero)
{
    auto& invalid = Parameter::invalid;
    EXPECT_EQ (invalid.getID(), "invalid");
    EXPECT_EQ (invalid.getName(), "invalid");
    EXPECT_EQ (invalid.getUnit(), "");
    EXPECT_EQ (invalid.getMinimum(), 0.0);
    EXPECT_EQ (invalid.getMaximum(), 1.0);
    EXPECT_EQ (invalid.getKindFlags(), 0u);

    // What a bad lookup hands out must read the same after any caller wrote to it.
    invalid.setValue (0.7, true);
    invalid.setNormalisedValue (0.9f, true, 0xffff);
    invalid.setValueFromText ("1");
    // Had this range been taken over, the value would have to lie at 5 or above; the checks below
    // still find 0 and a maximum of 1.
    invalid.setRange (5.0, 10.0, 7.0, 2, true);
    invalid.setDefaultValue (1.0);

    EXPECT_EQ (invalid.getValue(), 0.0);
    EXPECT_EQ (invalid.getDspValue(), 0.0);
    EXPECT_EQ (invalid.getValueAsInt(), 0);
    EXPECT_FALSE (invalid.getValueAsBool());
    EXPECT_EQ (invalid.getCurrentValueText(), "0");
    EXPECT_EQ (invalid.getMaximum(), 1.0);
    EXPECT_EQ (invalid.getDefaultValue(), 0.0);
}

// The gain is 10^(dB / 20), so 20 dB is 10 and -40 dB is 0.01. The tolerance scales with the gain
// and leaves room for just the last few bits of a double.
TEST (Parameter, DecibelsToGain)
{
    struct Case
    {
        double dB, gain;
    };

    const Case cases[] = { { 0.0, 1.0 }, { -6.0, 0.5011872336272722 }, { 20.0, 10.0 }, { -40.0, 0.01 }, { 6.0, 1.9952623149688795 } };

    for (const auto& c : cases)
        EXPECT_NEAR (decibelsToGain (c.dB), c.gain, 1e-15 * c.gain) << c.dB;
}

TEST (Parameter, CurveWarpsTheNormalisedScaleBothWays)
{
    // No kind of this system fills the curve; a warped kind would, as this one does.
    struct Warped : Parameter
    {
        Warped()
            : Parameter ("Warped", {}, {}, 0.0, 100.0, 0.0, 2)
        {
            // A point pairs a normalised position with the fraction of the range it stands for:
            // position 0.5 is a quarter of the range, the value 25. The ends stay at 0 and 1.
            curve = { { 0.5f, 0.25f } };
        }
    };

    const Warped p;

    struct Case
    {
        double value;
        float normalised;
    };

    // Between the points the scale is straight. For 62.5 the fraction is 0.625, halfway from 0.25
    // to 1, so the position is halfway from 0.5 to 1, which is 0.75.
    for (const auto& c : { Case { 0.0, 0.0f }, Case { 12.5, 0.25f }, Case { 25.0, 0.5f }, Case { 62.5, 0.75f }, Case { 100.0, 1.0f } })
    {
        EXPECT_FLOAT_EQ (p.valueToNormalised (c.value), c.normalised) << c.value;
        EXPECT_NEAR (p.normalisedToValue (c.normalised), c.value, 1e-4) << c.normalised;
    }
}
