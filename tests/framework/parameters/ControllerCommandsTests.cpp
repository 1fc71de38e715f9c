/*
 * Drives one controller through chained editing sessions and checks the value, the current preset
 * and the undo text after the steps. The first test is a single long sequence: A/B copies, preset
 * selection, renaming, user slots, the default state and gestures each start from what the step
 * before left, so moving a block changes the expected undo texts further down. The second test
 * calls the manager directly with both locks held and checks that the history's step count never
 * moves. Both rely on the fixture's edit and value helpers, which work in plain units such as dB.
 */
#include "TestController.h"

namespace
{
struct ControllerCommandsTest : public TestController
{
    juce::String undoText() { return controller->getUndoDescription(); }
};
} // namespace

// The editor reaches every history, A/B and preset command through the controller.
TEST_F (ControllerCommandsTest, EditorSessionThroughTheControllersCommands)
{
    edit (gain, 3.0);
    controller->copyAToB();
    EXPECT_FALSE (manager().isLinked());
    EXPECT_EQ (undoText(), "Revert A>B to initial state");

    // B is edited to -3 dB while A keeps its 3 dB. The undo text of a switch names the side that
    // was left, here B.
    controller->switchToB();
    edit (gain, -3.0);
    controller->switchToA();
    EXPECT_NEAR (value (gain), 3.0, 1e-4);
    EXPECT_EQ (undoText(), "Restore A/B back to B");

    // The copy overwrites A's 3.0 with B's -3.0. Undo brings 3.0 back and redo puts -3.0 in again,
    // and the step keeps the same description in either direction.
    controller->copyBToA();
    EXPECT_NEAR (value (gain), -3.0, 1e-4);
    EXPECT_EQ (undoText(), "Restore overwritten values by copy B>A operation");
    ASSERT_TRUE (controller->undo());
    EXPECT_NEAR (value (gain), 3.0, 1e-4);
    EXPECT_EQ (controller->getRedoDescription(), "Restore overwritten values by copy B>A operation");
    ASSERT_TRUE (controller->redo());
    EXPECT_NEAR (value (gain), -3.0, 1e-4);

    // The undo text names the preset being left, not the one selected.
    controller->selectPreset (1);
    EXPECT_EQ (undoText(), "Change the current preset back to \"Default\"");
    EXPECT_TRUE (controller->selectNextPreset());
    EXPECT_EQ (manager().getCurrentPreset(), 2);
    EXPECT_TRUE (controller->selectPreviousPreset());
    EXPECT_EQ (manager().getCurrentPreset(), 1);
    // Slot 9 cannot be selected at this point, so the call leaves preset 1 current.
    controller->selectPresetIfSelectable (9);
    EXPECT_EQ (manager().getCurrentPreset(), 1);

    controller->renameCurrentPreset ("Louder");
    EXPECT_EQ (controller->getCurrentPresetName(), "Louder");
    // The name lookup ignores case: "Louder" is found as "LOUDER".
    EXPECT_TRUE (controller->hasPresetNamed ("LOUDER"));
    controller->renamePreset (2, "");
    EXPECT_EQ (controller->getProgramName (2), "N/A");
    // The reset also brings back the name "Loud", while its undo text uses "Louder", the name the
    // preset had just before.
    controller->resetCurrentPreset();
    EXPECT_EQ (controller->getProgramName (1), "Loud");
    EXPECT_EQ (undoText(), "Restore \"Louder\" preset values");

    EXPECT_EQ (controller->getUserSlotCount(), 20);
    EXPECT_EQ (controller->getFirstFreeUserSlot(), 8);
    ASSERT_TRUE (controller->storeUserPreset (8, "Mine"));
    EXPECT_EQ (controller->getCurrentPresetName(), "Mine");
    edit (gain, 5.0);
    ASSERT_TRUE (controller->saveCurrentPreset());
    EXPECT_FALSE (controller->isPresetModified());
    ASSERT_TRUE (controller->deleteCurrentUserPreset());
    EXPECT_EQ (manager().getCurrentPreset(), 1); // the slot it was saved from, whose steps stay
    EXPECT_EQ (undoText(), "Restore \"Louder\" preset values");

    ASSERT_TRUE (controller->saveAsDefaultState());
    EXPECT_TRUE (manager().getSlot (0).used);
    controller->revertDefaultState();
    EXPECT_FALSE (manager().getSlot (0).used);

    // The step count is taken before the gesture. Moving the value to 0.9 and then back to the
    // value held by the undo step leaves no net change, so collapsing must drop the step and end
    // the gesture.
    const int steps = controller->getHistory().getNumUndoSteps();
    controller->beginGesture (gain);
    controller->setParameterFromEditor (gain, 0.9f);
    EXPECT_TRUE (controller->isGestureActive (gain));
    controller->setParameterFromEditor (gain, controller->getHistory().getUndoStep().value);
    controller->collapseLastValueChange (gain);
    EXPECT_EQ (controller->getHistory().getNumUndoSteps(), steps);
    EXPECT_FALSE (controller->isGestureActive (gain));

    // A step applied by hand, as the editor's inline commands do, with its inverse captured first.
    auto step = controller->getHistory().makeEntry (HistoryEntry::valueChange);
    step.index = gain;
    step.value = 0.25f;
    // The inverse has to be captured before the step is applied, because it takes the parameter's
    // value at that moment.
    const auto inverse = controller->captureInverse (step);
    EXPECT_EQ (inverse.value, controller->getNormalisedValue (gain));
    controller->applyHistoryEntry (step);
    EXPECT_NEAR (value (gain), -6.0, 1e-4);
    EXPECT_EQ (controller->describeHistoryEntry (step), "Change \"Lathe Gain\" parameter value back to -6.0 dB");
}

// The manager's forms are what the editor runs inline, inside the controller lock and the
// settings file lock: they record no history and fail as the controller's commands do.
TEST_F (ControllerCommandsTest, ManagerFormsOfThePresetCommandsRecordNoHistory)
{
    edit (gain, 4.0);
    // Counted after the edit above, so the comparison at the end covers the manager calls alone.
    const int steps = controller->getHistory().getNumUndoSteps();
    const juce::ScopedLock sl (controller->getLock());
    const juce::ScopedLock fl (SettingsStore::getFileLock());

    // Storing into slot 8 makes it current and moves the first free slot from 8 to 9.
    EXPECT_EQ (manager().findFreeUserSlotInFile (settingsFileName), 8);
    ASSERT_TRUE (manager().storeUserPreset (settingsFileName, 8, "Inline"));
    EXPECT_EQ (manager().getCurrentPreset(), 8);
    EXPECT_EQ (manager().findFreeUserSlotInFile (settingsFileName), 9);
    EXPECT_FALSE (manager().storeUserPreset (settingsFileName, 3, "Factory slot"));

    ASSERT_TRUE (manager().saveAsDefaultState (settingsFileName));
    EXPECT_EQ (manager().getCurrentPreset(), 0);
    EXPECT_TRUE (manager().isStoredInFile (0));
    // Reverting also resets the live value: gain goes from the edited 4.0 dB to 0.0.
    EXPECT_TRUE (manager().revertDefaultState (settingsFileName));
    EXPECT_FALSE (manager().isStoredInFile (0));
    EXPECT_NEAR (value (gain), 0.0, 1e-4);
    EXPECT_EQ (controller->getHistory().getNumUndoSteps(), steps);

    // A settings file that does not parse is never overwritten.
    ASSERT_TRUE (settingsFile().replaceWithText ("<QuendrelLabs><rendering always_highest_quality=\"no\"/>"));
    // The root element is left unclosed, so each of the three writers must fail. The refused store
    // must not mark slot 9 as used in memory either, and the file must keep its exact text.
    EXPECT_FALSE (manager().storeUserPreset (settingsFileName, 9, "Lost"));
    EXPECT_FALSE (manager().saveAsDefaultState (settingsFileName));
    EXPECT_FALSE (manager().saveCurrentPresetToFile (settingsFileName));
    EXPECT_FALSE (manager().getSlot (9).used);
    EXPECT_EQ (settingsFile().loadFileAsString(), "<QuendrelLabs><rendering always_highest_quality=\"no\"/>");
}
