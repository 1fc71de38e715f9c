/*
 * Checks who owns the parameters in a fixed-size list, how the list treats empty or wrong slots,
 * and how smoothers derive their step counts. A parameter that reports its own destruction makes
 * ownership visible: the list deletes what it is given when it refuses it, replaces it or is
 * itself destroyed. Lookups without a parameter behind them return the shared invalid one. The
 * smoother tests cover the steps computed from rate and time, and the state that a reset keeps or
 * clears.
 */
#include "framework/parameters/DiscreteParameter.h"
#include "framework/parameters/ParamList.h"
#include "framework/parameters/Smoother.h"

#include <gtest/gtest.h>

namespace
{
// Reports its own destruction, to show who deletes a parameter.
struct WatchedParameter : Parameter
{
    WatchedParameter (const juce::String& idText, bool& deletedFlag)
        : Parameter (idText, "", "", 0.0, 10.0, 5.0, 1)
        , deleted (deletedFlag)
    {
    }
    ~WatchedParameter() override { deleted = true; }

    // A reference, so the flag must outlive the parameter that sets it on destruction.
    bool& deleted;
};

std::unique_ptr<Parameter> plain (const juce::String& id)
{
    return std::make_unique<Parameter> (id, "", "", 0.0, 10.0, 5.0, 1);
}
} // namespace

TEST (ParamList, SlotsOutsideTheListStoreNothingAndDeleteWhatTheyWereGiven)
{
    ParamList list (3);
    list.setParameter (0, plain ("a"));

    for (int index : { -1, 3, 4, 1000 })
    {
        bool deleted = false;
        list.setParameter (index, std::make_unique<WatchedParameter> ("bad", deleted));
        // The list takes ownership even when it refuses the slot, so the parameter is already gone
        // by this statement and the caller has nothing to clean up.
        EXPECT_TRUE (deleted) << index;
        EXPECT_EQ (&list.getParameter (index), &Parameter::invalid) << index;
    }

    EXPECT_EQ (list.getParameter (0).getID(), "a");
    EXPECT_EQ (&list.getParameter (1), &Parameter::invalid); // an empty slot
    EXPECT_EQ (list.getNumParameters(), 3);
    EXPECT_FALSE (list.isValidIndex (3));
    EXPECT_TRUE (list.isValidIndex (2));
}

TEST (ParamList, ReplacingOrDestroyingDeletesTheParameters)
{
    // Declared outside the inner block because the second parameter writes its flag when the list
    // is destroyed at the end of that block.
    bool firstDeleted = false, secondDeleted = false;

    {
        ParamList list (1);
        list.setParameter (0, std::make_unique<WatchedParameter> ("first", firstDeleted));
        list.setParameter (0, std::make_unique<WatchedParameter> ("second", secondDeleted));
        // Replacing deletes the old parameter at once, while the new one lives on until the list
        // goes.
        EXPECT_TRUE (firstDeleted);
        EXPECT_FALSE (secondDeleted);
        EXPECT_EQ (list.getParameter (0).getID(), "second");
    }

    EXPECT_TRUE (secondDeleted);
}

TEST (ParamList, DefaultSnapPointsStopAtTheFirstEmptySlot)
{
    ParamList list (5);

    // Slot 3 is left empty on purpose, with a filled slot 4 behind it.
    for (int i : { 0, 1, 2, 4 })
        list.setParameter (i, plain ("p" + juce::String (i)));

    list.setParameter (1, std::make_unique<DiscreteParameter> ("stepped", "", "", 0, 4, 0));

    // The pass runs from slot 0 and stops at the empty slot 3, so slot 4 gets no snap points and
    // the list does not count as initialised. Once slot 3 is filled, a second pass reaches the
    // end.
    list.buildDefaultSnapPoints();
    EXPECT_FALSE (list.isInitialised());
    EXPECT_FALSE (list.getParameter (0).getSnapPoints().isEmpty());
    EXPECT_TRUE (list.getParameter (1).getSnapPoints().isEmpty()); // stepped: no ruler
    EXPECT_FALSE (list.getParameter (2).getSnapPoints().isEmpty());
    EXPECT_TRUE (list.getParameter (4).getSnapPoints().isEmpty());

    list.setParameter (3, plain ("p3"));
    list.buildDefaultSnapPoints();
    EXPECT_TRUE (list.isInitialised());
    EXPECT_FALSE (list.getParameter (4).getSnapPoints().isEmpty());
}

TEST (ParamList, MarkAllForEditorSetsOnlyTheEditorBit)
{
    ParamList list (3);
    list.setParameter (0, plain ("a"));
    list.setParameter (2, plain ("c"));

    // Slot 1 is empty here, so the call also has to cope with a gap between parameters.
    list.markAllForEditor();

    for (int i : { 0, 2 })
    {
        EXPECT_TRUE (list.getParameter (i).testAndClearChangeFlags (Parameter::changeEditor)) << i;
        EXPECT_FALSE (list.getParameter (i).hasChangeFlags (Parameter::changeValue)) << i;
    }
}

//==============================================================================
TEST (Smoother, StepsFollowRateAndTime)
{
    struct Case
    {
        double sampleRate, timeSeconds;
        juce::uint32 steps;
    };

    // Steps are rate times time, with a minimum of 1: 44100 * 0.00001 = 0.441 becomes 1, as do a
    // zero, negative or NaN rate. The minimum keeps the increment 1 / steps finite.
    for (const auto& c : { Case { 44100.0, 0.1, 4410 }, Case { 48000.0, 0.1, 4800 }, Case { 96000.0, 0.1, 9600 }, Case { 44100.0, 0.05, 2205 }, Case { 44100.0, 0.00001, 1 }, Case { 0.0, 0.1, 1 }, Case { -48000.0, 0.1, 1 }, Case { std::numeric_limits<double>::quiet_NaN(), 0.1, 1 } })
    {
        Smoother smoother;
        smoother.setTime (c.timeSeconds);
        smoother.setSampleRate (c.sampleRate);
        EXPECT_EQ (smoother.steps, c.steps) << c.sampleRate << " Hz, " << c.timeSeconds << " s";
        EXPECT_EQ (smoother.increment, 1.0 / c.steps) << c.sampleRate << " Hz, " << c.timeSeconds << " s";
    }
}

TEST (Smoother, ANewSmootherAndABankStartReset)
{
    const Smoother fresh;
    EXPECT_EQ (fresh.steps, 4410u);
    EXPECT_EQ (fresh.current, 0.0);
    EXPECT_EQ (fresh.target, 0.0);

    auto bank = makeSmootherBank (3, 0.1);
    ASSERT_EQ (bank.size(), 3u);
    EXPECT_EQ (bank[2].steps, 4410u);
    // A negative count gives an empty bank instead of a huge allocation.
    EXPECT_TRUE (makeSmootherBank (-1, 0.1).empty());

    auto& smoother = bank[0];
    smoother.active = true;
    smoother.counter = 12;
    smoother.workingValue = 0.5;
    smoother.workingValues[3] = 2.0;
    smoother.target = 0.75;
    // A reset finishes the ramp at once: current jumps to the target 0.75, and the active flag,
    // counter and working values are cleared. The step count depends on rate and time and is kept.
    smoother.reset();

    EXPECT_FALSE (smoother.active);
    EXPECT_EQ (smoother.counter, 0);
    EXPECT_EQ (smoother.workingValue, 0.0);
    EXPECT_EQ (smoother.workingValues[3], 0.0);
    EXPECT_EQ (smoother.current, 0.75);
    EXPECT_EQ (smoother.steps, 4410u);
}
