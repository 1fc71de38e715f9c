/*
 * Exercises the controller around a small manager with three parameters and two properties:
 * lookups, the setters with and without history, host mapping, sample rate changes, presets,
 * settings and the audio thread's path. Setters leave two kinds of trace, change bits on each
 * parameter and state flags on the controller, and the tests compare both. Since construction
 * already sets a state flag, tests that compare flags or bits clear them first. Time comes from a
 * counter in the fixture, so merging of history steps can be tested without waiting.
 */
#include "common/LockHeldElsewhere.h"
#include "common/TemporaryHome.h"
#include "framework/parameters/BooleanParameter.h"
#include "framework/parameters/ParamController.h"
#include "framework/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr int controllerLevelIndex = 0, bypassIndex = 1, rateIndex = 2;

struct ControllerFixture : public ::testing::Test
{
    ControllerFixture()
    {
        // Drops any settings store left from before, once the temporary home is in place; the
        // destructor does the same while that home still exists.
        SettingsStore::release();
        auto manager = std::make_unique<ParamManager> (3, 2, 1);
        // Level runs from 0 to 10 and starts at 5, so its normalised value is a tenth of the plain
        // one and begins at 0.5.
        manager->setParameter (controllerLevelIndex, std::make_unique<Parameter> ("Level", "Level", "%", 0.0, 10.0, 5.0, 1));
        manager->setParameter (bypassIndex, std::make_unique<BooleanParameter> ("Bypass", "Bypass", "", false, "Off|On", Parameter::kindNoUndoHistory));
        manager->setParameter (rateIndex, std::make_unique<Parameter> ("Rate", "Rate", "", 0.0, 1.0, 0.0, 2, "", Parameter::kindSampleRateDependent));
        manager->setProperty ("markers", "");
        manager->setProperty ("begin", "0");
        manager->initPresetSlots();
        controller = std::make_unique<ParamController> (std::move (manager), "Test Product.conf");
        // The history reads the fixture's counter through this lambda, so time passes only when a
        // test adds to nowMs.
        controller->getHistory().setClock ([this]
                                           { return nowMs; });
    }

    ~ControllerFixture() override { SettingsStore::release(); }

    // Clears both kinds of trace, so that what a test finds afterwards comes from its own calls.
    void clearAllChangeBits()
    {
        for (int i = 0; i < controller->getNumParameters(); ++i)
            controller->testAndClearChangeBits (i, 0xffffffff);

        controller->clearStateFlags();
    }

    // The order of these members matters: home is constructed before the controller and destroyed
    // after it, and nowMs outlives the controller whose history clock reads it.
    TemporaryHome home;
    juce::uint32 nowMs = 100000;
    std::unique_ptr<ParamController> controller;
};
} // namespace

TEST_F (ControllerFixture, StartsWithItsFlagsAndIdMap)
{
    EXPECT_EQ (controller->getStateFlags(), (juce::uint32) ControllerStatus::stateConstructed);
    EXPECT_FALSE (controller->isABEqual());
    EXPECT_FALSE (controller->isPresetModified());
    EXPECT_FALSE (controller->takeHistoryChanged());
    // Identifiers are matched with case, so "rate" is not found and gives -1.
    EXPECT_EQ (controller->getIndexForID ("Rate"), rateIndex);
    EXPECT_EQ (controller->getIndexForID ("rate"), -1);
    // The initial 4410 steps are 0.1 s at 44100 Hz.
    EXPECT_EQ (controller->getSmoother (0).steps, 4410u);
}

TEST_F (ControllerFixture, BadIndicesReadTheInvalidParameterAndAreIgnoredBySetters)
{
    EXPECT_EQ (controller->getParameter (99).getID(), "invalid");
    EXPECT_EQ (controller->getValueAsInt (-1), 0);
    // Index 3 is the first one past the end, as there are three parameters.
    EXPECT_EQ (controller->getCurrentValueText (3), "0");

    clearAllChangeBits();
    controller->setParameterFromEditor (3, 1.0f);
    controller->setParameterWithoutHistory (-1, 1.0f);
    EXPECT_EQ (controller->getStateFlags(), 0u);
    // The invalid parameter is one shared object, so a setter that wrote to it would change what
    // every later bad lookup reads.
    EXPECT_EQ (Parameter::invalid.getValue(), 0.0);
}

TEST_F (ControllerFixture, EveryIndexedLookupMapsEveryBadIndexToTheInvalidParameter)
{
    // The invalid parameter must read 0 even while real parameters stand elsewhere.
    controller->getParameter (controllerLevelIndex).setValue (7.5, true);
    // With Level at 7.5 and Bypass on, a bad index that reached either of them would read as
    // non-zero instead of 0.
    controller->getParameter (bypassIndex).setValue (1.0, true);
    clearAllChangeBits();

    // Covers the neighbours of the valid range 0 to 2 as well as the extremes of int, where index
    // arithmetic could overflow.
    for (int index : { -1, -2, std::numeric_limits<int>::min(), 3, 4, std::numeric_limits<int>::max() })
    {
        SCOPED_TRACE (index);
        EXPECT_FALSE (controller->isValidIndex (index));
        EXPECT_EQ (&controller->getParameter (index), &Parameter::invalid);
        EXPECT_EQ (&controller->getManager().getParameter (index), &Parameter::invalid);
        EXPECT_EQ (controller->getDspValue (index), 0.0);
        EXPECT_EQ (controller->getValueAsInt (index), 0);
        EXPECT_FALSE (controller->getValueAsBool (index));

        // Marking a bad index must not set a bit on any real parameter, which the loop below
        // checks for all three.
        controller->markChanged (index);

        for (int i = 0; i < controller->getNumParameters(); ++i)
            EXPECT_FALSE (controller->getParameter (i).hasChangeFlags (0xffffffff)) << "parameter " << i;
    }

    // The counterpart with valid indices shows that the checks above do not pass merely because
    // every lookup fails.
    for (int index : { controllerLevelIndex, bypassIndex, rateIndex })
        EXPECT_NE (&controller->getParameter (index), &Parameter::invalid);

    EXPECT_DOUBLE_EQ (controller->getDspValue (controllerLevelIndex), 7.5);
    EXPECT_TRUE (controller->getValueAsBool (bypassIndex));
    controller->markChanged (rateIndex);
    EXPECT_TRUE (controller->getParameter (rateIndex).testAndClearChangeFlags (Parameter::changeDispatch));
}

TEST_F (ControllerFixture, EditorSetterRecordsOnceAndAlwaysForcesTheChangeBits)
{
    clearAllChangeBits();
    controller->setParameterFromEditor (controllerLevelIndex, 0.8f);
    EXPECT_TRUE (controller->takeHistoryChanged());
    EXPECT_EQ (controller->getHistory().getNumUndoSteps(), 1);
    // An undo step holds the value from before the change, here the initial 0.5 and not the new
    // 0.8.
    EXPECT_FLOAT_EQ (controller->getHistory().getUndoStep().value, 0.5f);
    EXPECT_EQ (controller->getStateFlags(), (juce::uint32) ControllerStatus::stateSetWithHistory);
    EXPECT_TRUE (controller->isPresetModified());

    clearAllChangeBits();
    // Five seconds pass before the same value is set again, so closeness in time is not what keeps
    // the count at one step. The setter still raises the dispatch and host bits, although nothing
    // changed.
    nowMs += 5000;
    controller->setParameterFromEditor (controllerLevelIndex, 0.8f);
    EXPECT_FALSE (controller->takeHistoryChanged());
    EXPECT_EQ (controller->getHistory().getNumUndoSteps(), 1);
    EXPECT_TRUE (controller->testAndClearChangeBits (controllerLevelIndex, Parameter::changeDispatch));
    EXPECT_TRUE (controller->testAndClearChangeBits (controllerLevelIndex, Parameter::changeHost));
}

TEST_F (ControllerFixture, NoHistoryParametersRecordNothing)
{
    // Bypass was created with kindNoUndoHistory, so even the editor's setter changes its value
    // without leaving a step.
    controller->setParameterFromEditor (bypassIndex, 1.0f);
    EXPECT_FALSE (controller->getHistory().canUndo());
    EXPECT_EQ (controller->getValueAsBool (bypassIndex), true);
}

TEST_F (ControllerFixture, SetterWithoutHistoryChangesOnlyOnDifference)
{
    clearAllChangeBits();
    // 0.5 is what Level already holds, so this setter must leave no flag, no value bit and no
    // modified preset.
    controller->setParameterWithoutHistory (controllerLevelIndex, 0.5f);
    EXPECT_EQ (controller->getStateFlags(), 0u);
    EXPECT_FALSE (controller->isPresetModified());
    EXPECT_FALSE (controller->testAndClearChangeBits (controllerLevelIndex, Parameter::changeValue));

    controller->setParameters ({ { controllerLevelIndex, 0.2f }, { rateIndex, 1.0f } });
    EXPECT_EQ (controller->getStateFlags(), (juce::uint32) ControllerStatus::stateSetWithoutHistory);
    // The expected value goes through normalisedToValue because 0.2f is not exactly 0.2, and a
    // comparison with 2.0 could miss by a tiny amount.
    EXPECT_EQ (controller->getParameter (controllerLevelIndex).getValue(), controller->getParameter (controllerLevelIndex).normalisedToValue (0.2f));
    // Changes made this way are announced to the editor and the host but not for dispatch.
    EXPECT_FALSE (controller->testAndClearChangeBits (controllerLevelIndex, Parameter::changeDispatch));
    EXPECT_TRUE (controller->testAndClearChangeBits (controllerLevelIndex, Parameter::changeEditor | Parameter::changeHost));
    EXPECT_FALSE (controller->getHistory().canUndo());
}

TEST_F (ControllerFixture, PropertyChangesMergeWithinFiftyMilliseconds)
{
    clearAllChangeBits();
    // Both properties already have these values, so a request for history still records no step
    // and sets no flag.
    controller->applyChangesWithHistory ({ { "markers", "" }, { "begin", "0" } }, true);
    EXPECT_EQ (controller->getStateFlags(), 0u);
    EXPECT_FALSE (controller->getHistory().canUndo());

    controller->setProperty ("markers", "m");
    // The second change comes 30 ms after the first, inside the 50 ms window, so both share one
    // step. Its map collects the old value of each property: "" for markers and "0" for begin.
    nowMs += 30;
    controller->setProperty ("begin", "4");
    EXPECT_EQ (controller->getHistory().getNumUndoSteps(), 1);
    EXPECT_EQ (controller->getHistory().getUndoStep().propertyMap, (PropertyMap { { "begin", "0" }, { "markers", "" } }));
    EXPECT_EQ (controller->getProperty ("begin"), "4");
    EXPECT_EQ (controller->getStateFlags(), (juce::uint32) ControllerStatus::stateSetWithHistory);

    clearAllChangeBits();
    // With history off the change gets its own state flag and the step count stays at 1. The
    // property "end" was not set up by the fixture and is added by this call.
    controller->applyChangesWithHistory ({ { "begin", "5" }, { "end", "9" } }, false);
    EXPECT_EQ (controller->getStateFlags(), (juce::uint32) ControllerStatus::statePropertiesWithoutHistory);
    EXPECT_EQ (controller->getProperty ("end"), "9");
    EXPECT_EQ (controller->getHistory().getNumUndoSteps(), 1);
}

TEST_F (ControllerFixture, HostScaleMapsNormalisedValues)
{
    EXPECT_EQ (controller->toHostNormalised (controllerLevelIndex, 0.75f), 0.75f);

    // A scale of 0.5 spreads the lower half of the range over the host's whole range: 0.25 / 0.5 =
    // 0.5, while 0.75 / 0.5 = 1.5 is limited to 1. The way back multiplies, so 0.5 gives 0.25, but
    // values above the scale do not survive the round trip.
    controller->setHostScale (controllerLevelIndex, 0.5f);
    EXPECT_EQ (controller->toHostNormalised (controllerLevelIndex, 0.75f), 1.0f);
    EXPECT_EQ (controller->toHostNormalised (controllerLevelIndex, 0.25f), 0.5f);
    EXPECT_EQ (controller->fromHostNormalised (controllerLevelIndex, 0.5f), 0.25f);
    EXPECT_EQ (controller->toHostNormalised (rateIndex, 0.75f), 0.75f);
}

TEST_F (ControllerFixture, HostOrderMapsPositionsBothWays)
{
    EXPECT_EQ (controller->getHostPosition (2), 2);

    controller->setHostOrder ({ 2, 0 });
    EXPECT_EQ (controller->getHostPosition (2), 2) << "an incomplete order is refused";

    // The list gives the parameter index at each host position: position 0 holds index 2, position
    // 1 holds index 0 and position 2 holds index 1. The two lookups are inverses of each other.
    controller->setHostOrder ({ 2, 0, 1 });
    EXPECT_EQ (controller->getHostPosition (2), 0);
    EXPECT_EQ (controller->getHostPosition (1), 2);
    EXPECT_EQ (controller->getIndexForHostPosition (1), 0);
}

TEST_F (ControllerFixture, NewSampleRateReratesSmoothersAndMarksRateDependentParameters)
{
    clearAllChangeBits();
    controller->setSmootherSampleRate (48000.0);

    // 0.1 s at 48000 Hz is 4800 steps, and the increment is the reciprocal.
    EXPECT_EQ (controller->getSmoother (1).steps, 4800u);
    EXPECT_DOUBLE_EQ (controller->getSmoother (1).increment, 1.0 / 4800.0);
    EXPECT_TRUE (controller->testAndClearChangeBits (rateIndex, Parameter::changeDispatch));
    EXPECT_FALSE (controller->testAndClearChangeBits (controllerLevelIndex, Parameter::changeDispatch));

    // Setting the same rate again must not mark the parameter a second time; the check above has
    // already cleared its bit.
    controller->setSmootherSampleRate (48000.0);
    EXPECT_FALSE (controller->testAndClearChangeBits (rateIndex, Parameter::changeDispatch));
}

TEST_F (ControllerFixture, ResetToStoredPresetsRestoresTheDefaultSlot)
{
    controller->setParameterFromEditor (controllerLevelIndex, 0.1f);
    // Clears the flags left by construction and by the edit, so the comparison below sees the
    // reset's flag alone.
    controller->clearStateFlags();

    controller->resetToStoredPresets();

    EXPECT_EQ (controller->getParameter (controllerLevelIndex).getValue(), 5.0);
    EXPECT_EQ (controller->getStateFlags(), (juce::uint32) ControllerStatus::stateBankReset);
}

TEST_F (ControllerFixture, SettingsGoToTheProductFile)
{
    controller->setSetting ("rendering", "always_highest_quality", "no");
    juce::String value;
    // The section is written as "rendering" and read as "Rendering", so its lookup ignores case.
    EXPECT_TRUE (controller->getSetting ("Rendering", "always_highest_quality", value));
    EXPECT_EQ (value, "no");
    EXPECT_TRUE (home.getMakerFolder().getChildFile ("Test Product.conf").existsAsFile());
    EXPECT_EQ (controller->getSettingsFilePath(), home.getMakerFolder().getChildFile ("Test Product.conf").getFullPathName());
}

TEST_F (ControllerFixture, AudioThreadPathNeverWaitsForTheLock)
{
    {
        // The lock is held for the whole inner block while this thread makes the calls an audio
        // callback would make: a host change, a mark, the dispatch loop and the flag check. If one
        // of these calls took the lock, it would have to wait for the holder, and the isHeld check
        // at the end is there to notice that.
        const LockHeldElsewhere editor (controller->getLock()); // an editor command in progress

        controller->setParameterFromHost (controllerLevelIndex, 0.75f);
        controller->markChanged (rateIndex);

        for (int i = 0; i < controller->getNumParameters(); ++i)
            if (controller->testAndClearChangeBits (i, Parameter::changeDispatch))
                (void) (controller->getValueAsInt (i) + controller->getDspValue (i) + controller->getValueAsBool (i));

        if (controller->getStateFlags() != 0)
            controller->clearStateFlags();

        EXPECT_TRUE (editor.isHeld()) << "the audio thread's path waited for the controller lock";
    }

    // Checked after the block has ended and the lock is released: the host's 0.75 of the range 0
    // to 10 arrived as 7.5.
    EXPECT_EQ (controller->getParameter (controllerLevelIndex).getValue(), 7.5);
    EXPECT_EQ (controller->getStateFlags(), 0u);
}
