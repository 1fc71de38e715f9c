/*
 * Drives a test controller through parameter edits, drags, preset changes and property changes,
 * then walks back and forth through the history they leave. Edits go in through the controller or
 * its preset bank, while undo, redo and the gesture calls go to the UndoRedo object it owns. A
 * description names the value a step would return to, so the texts are checked before the step is
 * taken. Gestures need their calls in order: begin, set values, collapse.
 */
#include "TestController.h"
#include "common/Watchdog.h"
#include "framework/history/UndoRedo.h"
#include "framework/presets/PresetBank.h"

#include <atomic>
#include <thread>

using UndoRedoTest = TestController;

// A drag is judged by its ends. Going from the start to 0.7 and back leaves no step, while going
// through 0.2 to 0.7 leaves one, whose description names the 0.0 dB held when the gesture began
// and not the 0.2 on the way.
TEST_F (UndoRedoTest, ADragIsOneStepAndADragBackToItsStartIsNone)
{
    auto& history = controller->getUndoRedo();
    const float start = controller->getNormalisedValue (gain);

    history.beginGesture (gain);
    controller->setParameterFromEditor (gain, 0.7f);
    controller->setParameterFromEditor (gain, start);
    history.collapseLastValueChange (gain);
    EXPECT_EQ (controller->getHistory().getNumUndoSteps(), 0);
    EXPECT_FALSE (controller->isGestureActive (gain));

    history.beginGesture (gain);
    controller->setParameterFromEditor (gain, 0.2f);
    controller->setParameterFromEditor (gain, 0.7f);
    history.collapseLastValueChange (gain);
    EXPECT_EQ (controller->getHistory().getNumUndoSteps(), 1);
    EXPECT_EQ (history.getUndoDescription(), "Change \"Lathe Gain\" parameter value back to 0.0 dB");

    // A parameter without history never records, not even a gesture.
    history.beginGesture (bypass);
    controller->setParameterFromEditor (bypass, 1.0f);
    history.collapseLastValueChange (bypass);
    EXPECT_EQ (controller->getHistory().getNumUndoSteps(), 1);
}

TEST_F (UndoRedoTest, UndoAndRedoSwapTheStoredStateInTheSameSlot)
{
    auto& history = controller->getUndoRedo();
    edit (gain, 6.0);
    edit (gain, 3.0); // 5 s later: a second step

    EXPECT_EQ (history.getUndoDescription(), "Change \"Lathe Gain\" parameter value back to 6.0 dB");
    EXPECT_EQ (history.getRedoDescription(), "");

    // Cleared first, so that the exact comparison below sees the flag of this undo and none left
    // by the edits.
    controller->clearStateFlags();
    ASSERT_TRUE (history.undo());
    EXPECT_NEAR (value (gain), 6.0, 1e-4);
    EXPECT_EQ (controller->getStateFlags(), (juce::uint32) ControllerStatus::stateUndone);
    EXPECT_TRUE (controller->takeHistoryChanged());
    EXPECT_EQ (history.getRedoDescription(), "Change \"Lathe Gain\" parameter value back to 3.0 dB");

    ASSERT_TRUE (history.undo());
    EXPECT_NEAR (value (gain), 0.0, 1e-4);
    EXPECT_FALSE (history.undo());

    ASSERT_TRUE (history.redo());
    ASSERT_TRUE (history.redo());
    EXPECT_NEAR (value (gain), 3.0, 1e-4);
    EXPECT_FALSE (history.redo());
    // Nothing has cleared the flags since the first undo, so the redo flag is added beside the
    // undo flag.
    EXPECT_EQ (controller->getStateFlags(), (juce::uint32) (ControllerStatus::stateUndone | ControllerStatus::stateRedone));
}

TEST_F (UndoRedoTest, RingKeeps255StepsThroughTheController)
{
    auto& history = controller->getUndoRedo();

    // Alternating 1.0 and 2.0 makes each edit a real change. Of the 300 steps the oldest 45 are
    // pushed out, which leaves 255 to undo before undo() returns false.
    for (int i = 0; i < 300; ++i)
        edit (gain, (i % 2) == 0 ? 1.0 : 2.0);

    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE (history.undo()) << i;

    EXPECT_FALSE (history.undo());
}

TEST_F (UndoRedoTest, UndoingAPresetChangeReturnsToTheSlotWithItsValues)
{
    auto& history = controller->getUndoRedo();
    auto& bank = controller->getPresetBank();

    // Made in slot 0 before the switch, so that the undo has an edited value to bring back and not
    // just the preset's number.
    edit (diameter, 0.0);
    bank.selectPreset (1);
    EXPECT_NEAR (value (gain), 6.0, 1e-9);
    EXPECT_EQ (history.getUndoDescription(), "Change the current preset back to \"Default\"");

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (manager().getCurrentPreset(), 0);
    EXPECT_NEAR (value (gain), 0.0, 1e-9);
    EXPECT_EQ (value (diameter), 0.0); // the edit made in slot 0 is kept in the bank
    EXPECT_EQ (history.getRedoDescription(), "Change the current preset back to \"Loud\"");

    ASSERT_TRUE (history.redo());
    EXPECT_EQ (manager().getCurrentPreset(), 1);
    EXPECT_NEAR (value (gain), 6.0, 1e-9);
}

TEST_F (UndoRedoTest, PropertyStepsPutBackOldValuesAndEmptiness)
{
    auto& history = controller->getUndoRedo();
    controller->setProperty ("markers", "0:intro");
    // The next change comes just 100 ms later, yet it stays a step of its own: two undos are
    // needed to get back to no markers.
    nowMs += 100;
    controller->applyChangesWithHistory ({ { "markers", "0:intro;60:verse" }, { "project_end_time_sec", "90" } }, true);

    EXPECT_EQ (history.getUndoDescription(),
               "Set \"markers\" parameter value back to \"0:intro\" and set \"project_end_time_sec\" parameter value back to \"0\"");
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (controller->getProperty ("markers"), "0:intro");
    EXPECT_EQ (controller->getProperty ("project_end_time_sec"), "0");

    // The property was empty before its first value, so this step is described as a removal and
    // undoing it leaves an empty string.
    EXPECT_EQ (history.getUndoDescription(), "Remove \"markers\" parameter value");
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (controller->getProperty ("markers"), "");

    ASSERT_TRUE (history.redo());
    ASSERT_TRUE (history.redo());
    EXPECT_EQ (controller->getProperty ("markers"), "0:intro;60:verse");
}

TEST_F (UndoRedoTest, UndoWaitsForTheControllerLock)
{
    const Watchdog watchdog;
    auto& history = controller->getUndoRedo();
    edit (gain, 6.0);

    std::atomic<bool> done { false };
    // Declared outside the locked block so that the join can come after the lock is released.
    // Joining inside it would deadlock, as the thread needs the lock to finish.
    std::thread other;

    {
        const juce::ScopedLock sl (controller->getLock());
        other = std::thread ([&]
                             {
            history.undo();
            history.getRedoDescription();
            done = true; });
        juce::Thread::sleep (50);
        EXPECT_FALSE (done.load());
        EXPECT_NEAR (value (gain), 6.0, 1e-4);
    }

    other.join();
    EXPECT_TRUE (done.load());
    EXPECT_NEAR (value (gain), 0.0, 1e-4);
}
