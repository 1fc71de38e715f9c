/*
 * Checks copying and switching between the A and B states, and undoing copies, through a whole
 * controller. The tests edit live values, move them with ABStates and then read the live values, a
 * snapshot or the step description. The first copy ends the linked state, and live edits reach a
 * snapshot only when a switch or copy captures them.
 */
#include "TestController.h"
#include "framework/history/ABStates.h"
#include "framework/history/UndoRedo.h"
#include "framework/presets/PresetBank.h"

using ABStatesTest = TestController;

TEST_F (ABStatesTest, LinkedAtStartUntilTheFirstCopyWhichUndoRelinks)
{
    auto& ab = controller->getABStates();
    auto& history = controller->getUndoRedo();
    EXPECT_TRUE (manager().isLinked());
    EXPECT_FALSE (manager().isBActive());

    edit (gain, 3.0);
    ab.copyAToB();
    EXPECT_FALSE (manager().isLinked());
    EXPECT_TRUE (controller->isABEqual());
    EXPECT_NEAR (manager().getSnapshot (ABStates::slotB).getValue (gain), 3.0, 1e-4);
    EXPECT_EQ (history.getUndoDescription(), "Revert A>B to initial state");

    // The copy wrote to B while A was active, so undo relinks the states and leaves A's gain at 3.
    ASSERT_TRUE (history.undo());
    EXPECT_TRUE (manager().isLinked());
    EXPECT_NEAR (value (gain), 3.0, 1e-4);

    ASSERT_TRUE (history.redo());
    EXPECT_FALSE (manager().isLinked());
}

TEST_F (ABStatesTest, SwitchingKeepsEachStatesEditsAndAppliesQuality)
{
    auto& ab = controller->getABStates();
    auto& bank = controller->getPresetBank();
    auto& history = controller->getUndoRedo();
    ab.copyAToB();

    ab.switchToB();
    edit (gain, -3.0);
    edit (quality, 0.0);
    // Captures B's gain of -3 and quality of 0 before A's values come back; the next switchToB
    // restores them.
    ab.switchToA();
    EXPECT_NEAR (value (gain), 0.0, 1e-4);
    EXPECT_EQ (value (quality), 1.0); // a switch sets quality, unlike a preset load
    EXPECT_EQ (history.getUndoDescription(), "Restore A/B back to B");

    ab.switchToB();
    EXPECT_NEAR (value (gain), -3.0, 1e-4);
    EXPECT_EQ (value (quality), 0.0);

    bank.selectPreset (4); // "Fast" names only the quality, which preset loads leave alone
    EXPECT_EQ (value (quality), 0.0);

    // Switching to the active snapshot still records a step.
    const int steps = controller->getHistory().getNumUndoSteps();
    ab.switchToB();
    EXPECT_EQ (controller->getHistory().getNumUndoSteps(), steps + 1);
}

// Snapshot B still holds 0 when the copy overwrites the live -6, so undo must bring back the live
// value and not the snapshot.
TEST_F (ABStatesTest, UndoingACopyRestoresEditsMadeSinceTheLastCapture)
{
    auto& ab = controller->getABStates();
    auto& history = controller->getUndoRedo();
    ab.copyAToB();
    edit (gain, 6.0); // A is active: snapshot A holds 0 until the next capture
    ab.switchToB();
    edit (gain, -6.0); // live values of B, not yet captured
    nowMs += 5000;

    ab.copyAToB(); // overwrites B's live -6 with A's 6
    EXPECT_NEAR (value (gain), 6.0, 1e-4);
    EXPECT_EQ (history.getUndoDescription(), "Restore overwritten values by copy A>B operation");

    ASSERT_TRUE (history.undo());
    EXPECT_NEAR (value (gain), -6.0, 1e-4);

    ASSERT_TRUE (history.redo());
    EXPECT_NEAR (value (gain), 6.0, 1e-4);

    ab.switchToA();
    ab.copyBToA();
    // Both states held 6 before this copy, so the undo must leave 6 in each and not bring back the
    // older -6.
    ASSERT_TRUE (history.undo());
    EXPECT_NEAR (value (gain), 6.0, 1e-4);
    EXPECT_NEAR (manager().getSnapshot (ABStates::slotB).getValue (gain), 6.0, 1e-4);
}
