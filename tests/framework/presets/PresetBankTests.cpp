/*
 * Exercises storing, renaming, deleting, reverting and selecting presets through the bank, then
 * checks the result in the live parameter values, the manager's slots and the settings file read
 * again from disk. Slots 0 to 7 are built in and 8 to 27 belong to the user, with slot 0 also
 * holding the saved default state. Storing into a slot makes it current, which many later steps
 * rely on. A write that fails must leave slots, undo steps and file text as they were.
 */
#include "TestController.h"
#include "common/FailingWrites.h"
#include "framework/history/UndoRedo.h"
#include "framework/presets/PresetBank.h"
#include "framework/state/StrictXmlReader.h"

namespace
{
struct PresetBankTest : public TestController
{
    // Parses the file from disk on each call, so it shows what was written and not what the bank
    // holds in memory. Null when the file is missing or is not valid XML.
    std::unique_ptr<juce::XmlElement> readFile() { return juce::parseXML (settingsFile()); }

    // Returns a pointer into root, which must outlive it. Deleted presets are found too, since the
    // _Deleted_ mark is not looked at. An element without _No_ reads as 0 and matches none of the
    // numbers, which start at 1.
    juce::XmlElement* storedPreset (juce::XmlElement& root, int number)
    {
        if (auto* presets = root.getChildByName ("presets"))
            for (auto* p : presets->getChildIterator())
                if (p->getIntAttribute ("_No_") == number)
                    return p;

        return nullptr;
    }

    // Bound after the base class has been constructed, so controller must exist by then and must
    // not be replaced during a test.
    PresetBank& bank = controller->getPresetBank();
};
} // namespace

TEST_F (PresetBankTest, SlotNumbersInTheSettingsFile)
{
    // Slots 0 to 7 have the numbers 1 to 8. User slots start again at 1000, so slot 27 is 1000 +
    // (27 - 8) = 1019.
    const std::vector<std::pair<int, int>> slotsAndNumbers { { 0, 1 }, { 7, 8 }, { 8, 1000 }, { 27, 1019 } };

    for (auto [slot, number] : slotsAndNumbers)
    {
        EXPECT_EQ (manager().presetNumberForSlot (slot), number);
        EXPECT_EQ (manager().slotForPresetNumber (number), slot);
    }

    ASSERT_TRUE (bank.storeUserPreset (27, "Last"));
    ASSERT_TRUE (bank.saveAsDefaultState());
    auto root = readFile();
    ASSERT_NE (root, nullptr);
    EXPECT_NE (storedPreset (*root, 1019), nullptr);
    EXPECT_NE (storedPreset (*root, 1), nullptr);
}

TEST_F (PresetBankTest, FirstSaveCreatesTheFileAndSelectsTheSlot)
{
    EXPECT_FALSE (settingsFile().exists());
    edit (gain, 4.5);
    EXPECT_EQ (bank.getFirstFreeUserSlot(), 8);
    ASSERT_TRUE (bank.storeUserPreset (8, "Mine"));

    EXPECT_EQ (manager().getCurrentPreset(), 8);
    EXPECT_EQ (bank.getCurrentPresetName(), "Mine");
    EXPECT_FALSE (controller->isPresetModified());
    EXPECT_TRUE (manager().takePresetNamesChanged());
    EXPECT_EQ (manager().getStoredSlot (0).getValue (gain), manager().getSlot (0).getValue (gain)); // slot 0 left as stored

    auto root = readFile();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "QuendrelLabs");
    auto* preset = storedPreset (*root, 1000);
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (preset->getStringAttribute ("_Name_"), "Mine");
    EXPECT_EQ (preset->getStringAttribute ("Gain"), "4.5");
    EXPECT_FALSE (preset->hasAttribute ("Position"));
    ASSERT_NE (preset->getChildByName ("logical"), nullptr);
    EXPECT_DOUBLE_EQ (preset->getChildByName ("logical")->getDoubleAttribute ("Gain"), value (gain));
    EXPECT_EQ (bank.getFirstFreeUserSlot(), 9);

    // Modified compares with what the file holds for the slot.
    edit (gain, 1.0);
    bank.selectPreset (0);
    bank.selectPreset (8);
    EXPECT_TRUE (controller->isPresetModified()); // the bank keeps the edit
    bank.resetCurrentPreset();
    EXPECT_NEAR (value (gain), 4.5, 1e-9); // the file's value, not the empty slot's
    EXPECT_FALSE (controller->isPresetModified());
    bank.selectPreset (1);
    bank.selectPreset (8);
    EXPECT_FALSE (controller->isPresetModified());
}

TEST_F (PresetBankTest, RenameOverwriteAndDeleteThenReuseTheElement)
{
    auto& history = controller->getUndoRedo();
    ASSERT_TRUE (bank.storeUserPreset (8, "First"));
    ASSERT_TRUE (bank.storeUserPreset (9, "Second"));
    EXPECT_EQ (manager().getCurrentPreset(), 9);
    // Entering 9 from 8 settles which slot the delete below falls back to.
    bank.selectPreset (8);
    bank.selectPreset (9);

    bank.renameCurrentPreset ("Second B");
    EXPECT_TRUE (controller->isPresetModified());
    EXPECT_EQ (history.getUndoDescription(), "Restore the preset name back to \"Second\"");
    edit (gain, -2.0);
    ASSERT_TRUE (bank.saveCurrentPreset());
    EXPECT_FALSE (controller->isPresetModified());
    EXPECT_EQ (storedPreset (*readFile(), 1001)->getStringAttribute ("_Name_"), "Second B");

    // Deleting falls back to the slot current before 9 was entered and drops the steps made in 9.
    ASSERT_TRUE (bank.deleteCurrentUserPreset());
    EXPECT_EQ (manager().getCurrentPreset(), 8);
    EXPECT_FALSE (manager().isSelectable (9));
    EXPECT_EQ (manager().getPresetName (9), "USER002");
    EXPECT_FALSE (controller->getHistory().canRedo());
    // The one step left is the move from 0 to 8. The moves between 8 and 9 have gone along with
    // the rename and the edit, so undo cannot lead back into the deleted slot.
    EXPECT_EQ (controller->getHistory().getNumUndoSteps(), 1);
    EXPECT_EQ (history.getUndoDescription(), "Change the current preset back to \"Default\""); // slot 8 was saved from 0
    // Deleting marks the element and leaves it in the file.
    EXPECT_EQ (storedPreset (*readFile(), 1001)->getStringAttribute ("_Deleted_"), "1");

    EXPECT_EQ (bank.getFirstFreeUserSlot(), 9);
    ASSERT_TRUE (bank.storeUserPreset (9, "Third"));
    auto root = readFile();
    // Storing in slot 9 again takes over the marked element, so there are 2 children and not 3.
    EXPECT_EQ (root->getChildByName ("presets")->getNumChildElements(), 2);
    EXPECT_EQ (storedPreset (*root, 1001)->getStringAttribute ("_Deleted_"), "0");
    EXPECT_EQ (storedPreset (*root, 1001)->getStringAttribute ("_Name_"), "Third");

    // A factory slot is never deleted.
    bank.selectPreset (2);
    EXPECT_FALSE (bank.deleteCurrentUserPreset());
}

TEST_F (PresetBankTest, AllTwentyUserSlotsFull)
{
    for (int i = 0; i < 20; ++i)
    {
        const int slot = bank.getFirstFreeUserSlot();
        // Slots fill from 8 upwards. As storing selects the slot, the loop ends on 27, the last
        // one, and there is no next preset to go to.
        ASSERT_EQ (slot, 8 + i);
        ASSERT_TRUE (bank.storeUserPreset (slot, "P" + juce::String (i)));
    }

    EXPECT_EQ (bank.getFirstFreeUserSlot(), -1);
    EXPECT_EQ (bank.getUserSlotCount(), 20);
    EXPECT_EQ (manager().nextSelectablePreset(), -1);
}

TEST_F (PresetBankTest, NamesAreRefusedIgnoringCase)
{
    ASSERT_TRUE (bank.storeUserPreset (8, "My Sound"));

    // Built-in names and the placeholders of empty slots count as taken, so "user002" is refused
    // although slot 9 is empty. "user021" lies past the twentieth user slot and is free.
    for (auto name : { "my sound", "MY SOUND", "default", "loud", "user002", "User020" })
        EXPECT_TRUE (bank.hasPresetNamed (name)) << name;

    for (auto name : { "My Sound 2", "user021", "" })
        EXPECT_FALSE (bank.hasPresetNamed (name)) << name;
}

TEST_F (PresetBankTest, HostProgramInterface)
{
    EXPECT_EQ (bank.getNumPrograms(), 28);
    EXPECT_EQ (bank.getProgramName (1), "Loud");
    EXPECT_EQ (bank.getProgramName (8), "USER001");
    EXPECT_EQ (bank.getProgramName (28), "N/A");

    bank.setCurrentProgram (3);
    EXPECT_EQ (bank.getCurrentProgram(), 3);
    EXPECT_NEAR (value (gain), -6.0, 1e-9);

    // Requests for an empty slot or a negative index are ignored, and program 3 stays current.
    bank.setCurrentProgram (12); // an empty user slot
    bank.setCurrentProgram (-1);
    EXPECT_EQ (bank.getCurrentProgram(), 3);

    bank.changeProgramName (3, "");
    EXPECT_EQ (bank.getProgramName (3), "N/A");
    bank.changeProgramName (5, "Renamed");
    EXPECT_EQ (bank.getProgramName (5), "Renamed");

    ASSERT_TRUE (bank.storeUserPreset (12, "Twelve"));
    // Storing had already selected 12, so the test moves away first to prove that the host can now
    // reach it.
    bank.setCurrentProgram (0);
    bank.setCurrentProgram (12);
    EXPECT_EQ (bank.getCurrentProgram(), 12);
}

TEST_F (PresetBankTest, AFailedWriteReportsFailureAndLeavesTheSlot)
{
    ASSERT_TRUE (home.getMakerFolder().createDirectory());
    // The XML breaks off inside a tag. The bank must refuse to write rather than replace a file it
    // could not read, so the text is compared before and after.
    ASSERT_TRUE (settingsFile().replaceWithText ("<QuendrelLabs><rendering always_highest_quality=\"no\""));
    const auto before = settingsFile().loadFileAsString();

    EXPECT_FALSE (bank.storeUserPreset (8, "Broken"));
    EXPECT_FALSE (bank.saveAsDefaultState());
    EXPECT_EQ (manager().getCurrentPreset(), 0);
    EXPECT_FALSE (manager().getSlot (8).used);
    EXPECT_EQ (manager().getPresetName (8), "USER001");
    EXPECT_EQ (settingsFile().loadFileAsString(), before);

    // A settings path that cannot be read as a file (a folder in its place).
    ASSERT_TRUE (settingsFile().deleteFile());
    ASSERT_TRUE (bank.storeUserPreset (8, "Good"));
    edit (gain, 2.0);
    // createTempFile picks an unused path without creating the file. Moving the good file there
    // frees its place for a folder, which makes the next saves fail.
    const auto stored = juce::File::createTempFile ("conf");
    ASSERT_TRUE (settingsFile().moveFileTo (stored));
    ASSERT_TRUE (settingsFile().createDirectory());
    EXPECT_FALSE (bank.saveCurrentPreset());
    EXPECT_FALSE (bank.storeUserPreset (9, "Lost"));
    EXPECT_EQ (manager().getCurrentPreset(), 8);
    EXPECT_FALSE (manager().getSlot (9).used);
    EXPECT_EQ (manager().getPresetName (9), "USER002");
    EXPECT_NEAR (value (gain), 2.0, 1e-4);
    stored.deleteFile();
}

TEST_F (PresetBankTest, DefaultStateSavedRevertedAndKeptWhenSavingAsNew)
{
    edit (gain, 7.0);
    ASSERT_TRUE (bank.saveAsDefaultState());
    EXPECT_TRUE (manager().getSlot (0).used);
    EXPECT_FALSE (controller->isPresetModified());

    edit (gain, 1.0);
    bank.resetCurrentPreset();
    EXPECT_NEAR (value (gain), 7.0, 1e-9); // read back from the file

    // Saving as new from slot 0 leaves the stored default in place.
    edit (gain, 3.0);
    ASSERT_TRUE (bank.storeUserPreset (8, "New"));
    EXPECT_TRUE (manager().getSlot (0).used);
    // The live value was 3.0 on saving, but that goes to slot 8; slot 0 still has the 7.0 last
    // stored.
    EXPECT_NEAR (manager().getSlot (0).getValue (gain), 7.0, 1e-9);
    bank.selectPreset (0);
    EXPECT_NEAR (value (gain), 7.0, 1e-9);
    EXPECT_FALSE (controller->isPresetModified());

    // Reverting goes past the stored 7.0 to the built-in 0.0 and marks preset number 1 as deleted
    // in the file.
    bank.revertDefaultState();
    EXPECT_NEAR (value (gain), 0.0, 1e-9);
    EXPECT_FALSE (manager().getSlot (0).used);
    EXPECT_EQ (storedPreset (*readFile(), 1)->getStringAttribute ("_Deleted_"), "1");
    EXPECT_EQ (controller->getUndoRedo().getUndoDescription(), "Restore \"Default\" preset values");
}

TEST_F (PresetBankTest, PreviousAndNextSkipEmptyUserSlots)
{
    bank.selectPreset (7);
    EXPECT_FALSE (bank.selectNextPreset());
    const int steps = controller->getHistory().getNumUndoSteps();

    ASSERT_TRUE (bank.storeUserPreset (15, "Far"));
    bank.selectPreset (7);
    EXPECT_TRUE (bank.selectNextPreset());
    EXPECT_EQ (manager().getCurrentPreset(), 15);
    EXPECT_TRUE (bank.selectPreviousPreset());
    EXPECT_EQ (manager().getCurrentPreset(), 7);
    // The four slot changes since the count are 7 to 15 by the store, back to 7, then next and
    // previous.
    EXPECT_EQ (controller->getHistory().getNumUndoSteps(), steps + 4); // saving as new changes the slot too
}

TEST_F (PresetBankTest, StoredUserPresetsAreReadByNewInstancesAndSurviveAStateRestore)
{
    edit (gain, 3.5);
    ASSERT_TRUE (bank.storeUserPreset (8, "Kept"));
    ASSERT_TRUE (bank.storeUserPreset (9, "Gone"));
    ASSERT_TRUE (bank.deleteCurrentUserPreset());

    // A second controller has to learn about slot 8 from the file. Slot 9 was stored and then
    // deleted, so it must come up empty under its placeholder name.
    auto other = makeController();
    auto& otherBank = other->getPresetBank();
    EXPECT_TRUE (other->getManager().isSelectable (8));
    EXPECT_FALSE (other->getManager().isSelectable (9));
    EXPECT_EQ (otherBank.getProgramName (8), "Kept");
    EXPECT_EQ (otherBank.getProgramName (9), "USER002");

    other->resetToStoredPresets();
    otherBank.setCurrentProgram (8);
    EXPECT_EQ (otherBank.getCurrentProgram(), 8);
    EXPECT_NEAR (other->getParameter (gain).getValue(), 3.5, 1e-4);
    EXPECT_FALSE (other->isPresetModified());
}

TEST_F (PresetBankTest, OverwriteRenamesAndSavesOrChangesNothing)
{
    ASSERT_TRUE (bank.storeUserPreset (8, "Mine"));
    edit (gain, 3.0);
    const auto stored = settingsFile().loadFileAsString();
    const int steps = controller->getHistory().getNumUndoSteps();

    {
        const FailingWrites failing;
        EXPECT_FALSE (bank.renameAndSaveCurrentPreset ("Renamed"));
        // The current name leaves nothing to rename, yet the failed save must still be reported.
        EXPECT_FALSE (bank.renameAndSaveCurrentPreset ("Mine"));
    }

    EXPECT_EQ (bank.getCurrentPresetName(), "Mine");
    EXPECT_EQ (controller->getHistory().getNumUndoSteps(), steps);
    EXPECT_TRUE (controller->isPresetModified());
    EXPECT_EQ (settingsFile().loadFileAsString(), stored);

    ASSERT_TRUE (bank.renameAndSaveCurrentPreset ("Renamed"));
    EXPECT_EQ (bank.getCurrentPresetName(), "Renamed");
    EXPECT_EQ (controller->getHistory().getNumUndoSteps(), steps + 1);
    EXPECT_FALSE (controller->isPresetModified());
    EXPECT_EQ (storedPreset (*readFile(), 1000)->getStringAttribute ("_Name_"), "Renamed");

    // Its own name: saved, no step.
    edit (gain, 4.0);
    ASSERT_TRUE (bank.renameAndSaveCurrentPreset ("Renamed"));
    // The two steps are the earlier rename and the edit to 4.0; this save adds none.
    EXPECT_EQ (controller->getHistory().getNumUndoSteps(), steps + 2);
    EXPECT_FALSE (controller->isPresetModified());
}

TEST_F (PresetBankTest, RevertOfAStoredDefaultThatCannotBeRemovedChangesNothing)
{
    // Nothing stored: the revert needs no file.
    {
        const FailingWrites failing;
        EXPECT_TRUE (bank.revertDefaultState());
    }

    edit (gain, 7.0);
    ASSERT_TRUE (bank.saveAsDefaultState());
    edit (gain, 1.0);
    const auto stored = settingsFile().loadFileAsString();
    const int steps = controller->getHistory().getNumUndoSteps();

    {
        const FailingWrites failing;
        EXPECT_FALSE (bank.revertDefaultState());
    }

    // A failed revert must leave the live 1.0, not load the stored 7.0 or the built-in 0.0.
    EXPECT_NEAR (value (gain), 1.0, 1e-4);
    EXPECT_TRUE (manager().getSlot (0).used);
    EXPECT_EQ (controller->getHistory().getNumUndoSteps(), steps);
    EXPECT_EQ (settingsFile().loadFileAsString(), stored);

    EXPECT_TRUE (bank.revertDefaultState());
    EXPECT_NEAR (value (gain), 0.0, 1e-4);
    EXPECT_FALSE (manager().getSlot (0).used);
}

TEST_F (PresetBankTest, ARefusedFileHidesItsPresetsButACopyIsAsideBeforeAnyWrite)
{
    edit (gain, 3.5);
    ASSERT_TRUE (bank.storeUserPreset (8, "Kept"));

    // One attribute too many on one element: the whole file is refused.
    juce::String attributes;

    // The names differ, so the XML stays well formed and the attribute limit alone is the ground
    // for refusal.
    for (int i = 0; i < StrictXmlReader::maxAttributes + 1; ++i)
        attributes << " k" << i << "=\"" << i << "\"";

    const auto refused = settingsFile().loadFileAsString().replace ("<presets>", "<snap" + attributes + "/>\r\n  <presets>");
    ASSERT_TRUE (settingsFile().replaceWithText (refused));
    const auto copy = settingsFile().getSiblingFile (juce::String (settingsFileName) + ".damaged");
    // Released between the direct rewrite of the file and the new controller, which has to see the
    // rewritten text.
    SettingsStore::release();

    auto other = makeController();
    EXPECT_EQ (other->getPresetBank().getProgramName (8), "USER001");
    // The copy is there once the new controller has loaded, before a write is tried.
    EXPECT_EQ (copy.loadFileAsString(), refused);

    EXPECT_FALSE (other->getPresetBank().storeUserPreset (8, "Over"));
    EXPECT_EQ (settingsFile().loadFileAsString(), refused);
    EXPECT_EQ (home.getMakerFolder().getNumberOfChildFiles (juce::File::findFiles), 2);
}
