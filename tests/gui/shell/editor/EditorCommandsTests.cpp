/*
 * Sends commands to an open editor by button, menu id, action string and page, and checks what
 * they did to the controller, the settings file and a recording host. The fixture makes the
 * processor and attaches the recorder before a test opens the editor. A command either reaches the
 * controller directly or opens a page, whose Ok button then completes it. The recorder and the
 * controller's history keep what earlier steps left, so tests empty the one and take a count of
 * the other before the step they measure.
 */
#include "EditorHarness.h"
#include "PageDriver.h"

#include "common/FailingWrites.h"
#include "common/LockHeldElsewhere.h"
#include "common/MouseEvents.h"
#include "framework/settings/SettingsStore.h"
#include "gui/shell/network/UrlLauncher.h"
#include "gui/shell/overlays/AddUserPresetOverlay.h"
#include "gui/shell/overlays/CannotCreatePresetOverlay.h"
#include "gui/shell/overlays/ConfirmOverlay.h"
#include "gui/shell/overlays/DynamicHelpOverlay.h"
#include "gui/shell/overlays/EditInstanceNameOverlay.h"
#include "gui/shell/overlays/OverwriteUserPresetOverlay.h"
#include "gui/shell/overlays/SharePresetOverlay.h"

#include <stdexcept>

using PageDriver::click;
using PageDriver::type;

namespace
{
// The one parameter these tests edit. Its normalised default is 0.5, the value that undo, reset
// and revert are expected to bring back.
constexpr int width = TestProcessor::width;

struct EditorCommandsTest : EditorTest
{
    // The recorder listens before any editor exists, so whatever the host hears while an editor
    // opens is recorded too. A test that counts calls has to run forgetHost() first.
    EditorCommandsTest()
    {
        processor = makeProcessor();
        processor->addListener (&host);
    }

    // The recorder is a member of this class and is destroyed before the base's processor, which
    // would otherwise keep a pointer to a dead listener. A test must therefore end with a
    // processor in place.
    ~EditorCommandsTest() override { processor->removeListener (&host); }

    // This and the next three helpers ask the processor anew on each call, because a test may
    // replace it and a kept reference would dangle.
    ParamController& controller() { return processor->getParamController(); }
    ParamManager& manager() { return controller().getManager(); }
    float widthValue() { return controller().getNormalisedValue (width); }
    int current() { return manager().getCurrentPreset(); }

    /** An edit made through the editor's path: one history step, the host told. */
    void edit (float normalised) { processor->setParameterNotifyingHost (width, normalised); }

    // Fills the first free slot: 8 in a new instance, then 9, and so on. The assertion leaves only
    // this helper when it fails; the calling test carries on with the failure recorded.
    void storeUserPreset (const juce::String& name)
    {
        ASSERT_TRUE (controller().storeUserPreset (controller().getFirstFreeUserSlot(), name));
    }

    // Reads the file from disk on each call, so it shows what was really written and not what the
    // controller holds in memory. A missing file gives an empty string.
    juce::String settingsText()
    {
        return home.getMakerFolder().getChildFile (processor->getProductInfo().settingsFileName).loadFileAsString();
    }

    // Empties all three records together, so that later expectations see only the calls made after
    // this point.
    void forgetHost()
    {
        host.values.clear();
        host.gestures.clear();
        host.displayUpdates = 0;
    }

    /** The page the editor shows, as the type the test expects. */
    template <typename Page>
    Page& page()
    {
        // The cast gives null both when no page is open and when the open page is of another type.
        auto* shown = dynamic_cast<Page*> (editor->getDialogPage());

        // A fatal assertion can't be used in a function that returns a reference. The exception
        // ends the test instead, and GoogleTest reports it as a failure.
        if (shown == nullptr)
            throw std::runtime_error ("no such page");

        return *shown;
    }

    HostRecorder host;
};
} // namespace

// Each row gets its own processor and editor. setUp brings about the starting state, act sends one
// command, and check looks at the result along with the two host flags.
TEST_F (EditorCommandsTest, ButtonsMenuIdsAndActionsAsOneTable)
{
    struct Case
    {
        const char* command;
        std::function<void (TestEditor&)> setUp, act;
        std::function<void()> check;
        // Whether act alone makes the host hear at least one value or display update; the number
        // of calls is not compared. Copying A to B changes the inactive state, so both are false
        // there.
        bool hostHearsValues, hostDisplayUpdated;
    };

    const auto none = [] (TestEditor&) {};
    // Holds a pointer to the member and not to a button, because the table is built before any
    // row's editor exists. The button is looked up when the row runs.
    const auto clickOn = [] (juce::ToggleButton QuendrelLabsEditor::*button)
    { return [button] (TestEditor& e)
      { click (e.*button); }; };

    // Box ids are one above the slot: id 4 selects slot 3, and id 9 means slot 8, which is empty
    // here, so the selection stays at 0. In the A < B row, 0.25 is copied to B, A moves to 0.75,
    // and copying back gives 0.25. Rows that call buttonClicked() run the handler whatever state
    // the button is in. The lambdas reach the fixture's members through this, so they follow each
    // new processor.
    const Case cases[] = {
        { "undo", [&] (TestEditor&)
          { edit (0.75f); },
          clickOn (&TestEditor::undoButton),
          [&]
          { EXPECT_FLOAT_EQ (widthValue(), 0.5f); },
          true,
          true },
        { "undo, nothing to undo", none, [] (TestEditor& e)
          { e.buttonClicked (&e.undoButton); },
          [&]
          { EXPECT_FLOAT_EQ (widthValue(), 0.5f); },
          false,
          false },
        { "redo", [&] (TestEditor&)
          { edit (0.75f); controller().undo(); },
          clickOn (&TestEditor::redoButton),
          [&]
          { EXPECT_FLOAT_EQ (widthValue(), 0.75f); },
          true,
          true },
        { "redo, nothing to redo", none, [] (TestEditor& e)
          { e.buttonClicked (&e.redoButton); },
          [] {},
          false,
          false },
        { "next preset", none, clickOn (&TestEditor::nextPresetButton), [&]
          { EXPECT_EQ (current(), 1); },
          true,
          true },
        { "previous preset, none before", none, [] (TestEditor& e)
          { e.buttonClicked (&e.previousPresetButton); },
          [&]
          { EXPECT_EQ (current(), 0); },
          false,
          false },
        { "state A", none, [] (TestEditor& e)
          { e.buttonClicked (&e.stateAButton); },
          [&]
          { EXPECT_TRUE (manager().isBActive()); },
          false,
          false },
        { "state B", [&] (TestEditor&)
          { controller().switchToB(); },
          [] (TestEditor& e)
          { e.buttonClicked (&e.stateBButton); },
          [&]
          { EXPECT_FALSE (manager().isBActive()); },
          false,
          false },
        { "A > B", [&] (TestEditor&)
          { edit (0.25f); },
          [] (TestEditor& e)
          { e.buttonClicked (&e.copyAToBButton); },
          [&]
          { EXPECT_TRUE (controller().isABEqual()); EXPECT_FALSE (manager().isLinked()); },
          false,
          false },
        { "A < B into the active A", [&] (TestEditor&)
          { edit (0.25f); controller().copyAToB(); edit (0.75f); },
          [] (TestEditor& e)
          { e.buttonClicked (&e.copyBToAButton); },
          [&]
          { EXPECT_FLOAT_EQ (widthValue(), 0.25f); },
          true,
          false },
        { "preset box", none, [] (TestEditor& e)
          { e.presetBox.setSelectedId (4, juce::sendNotificationSync); },
          [&]
          { EXPECT_EQ (current(), 3); },
          true,
          true },
        { "preset box, an empty user slot", none, [] (TestEditor& e)
          { e.presetBox.setSelectedId (9, juce::sendNotificationSync); },
          [&]
          { EXPECT_EQ (current(), 0); },
          false,
          true },
        { "menu 1, reset", [&] (TestEditor&)
          { edit (0.75f); },
          [] (TestEditor& e)
          { e.performAction (1); },
          [&]
          { EXPECT_FLOAT_EQ (widthValue(), 0.5f); },
          true,
          true },
        { "revert default, no dialog", [&] (TestEditor&)
          { edit (0.75f); controller().saveAsDefaultState(); },
          [] (TestEditor& e)
          { e.actionListenerCallback ("revertDefaultPresetOverlay_revert"); },
          [&]
          { EXPECT_FLOAT_EQ (widthValue(), 0.5f); EXPECT_FALSE (manager().getSlot (0).used); },
          true,
          false },
        { "overwrite default, no dialog", [&] (TestEditor&)
          { edit (0.75f); },
          [] (TestEditor& e)
          { e.actionListenerCallback ("overwriteDefaultPresetOverlay_overwrite"); },
          [&]
          { EXPECT_TRUE (manager().getSlot (0).used); EXPECT_FLOAT_EQ (manager().getSlot (0).getValue (width), 150.0f); },
          false,
          false },
        { "create, no page", none, [] (TestEditor& e)
          { e.actionListenerCallback ("addUserPresetOverlay_add"); },
          [&]
          { EXPECT_EQ (controller().getFirstFreeUserSlot(), 8); },
          false,
          false },
        { "unknown action", none, [] (TestEditor& e)
          { e.actionListenerCallback ("editInstanceNamerOverlay_rename"); },
          [] {},
          false,
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.command);
        auto& e = openStill();
        c.setUp (e);
        tick(); // the toolbar follows the controller
        // Lets the host hear what setUp changed before the record is emptied. Otherwise the edit
        // to 0.25 in the A > B row could be counted as a value sent by the copy.
        processor->notifyHostOfChangedParameters();
        forgetHost();

        c.act (e);
        c.check();
        EXPECT_EQ (! host.values.empty(), c.hostHearsValues);
        EXPECT_EQ (host.displayUpdates > 0, c.hostDisplayUpdated);

        // A new instance, with nothing stored, for the next command.
        editor.reset();
        // The editor was built on this processor and has to go first; the recorder is then
        // detached while the processor still exists.
        processor->removeListener (&host);
        processor.reset();
        // Deleted between the two processors, so that a default stored by one row is not loaded by
        // the next row's instance.
        home.getMakerFolder().getChildFile (TestProcessor::identity().settingsFileName).deleteFile();
        processor = makeProcessor();
        // This also happens after the last row, which leaves the fixture's destructor a live
        // processor to detach from.
        processor->addListener (&host);
    }
}

// The steps build on each other: the preset created in slot 8 is the one later renamed and
// deleted, so their order matters.
TEST_F (EditorCommandsTest, PresetPagesDoWhatTheyConfirm)
{
    auto& e = openStill();

    // Create: the page's name, in the first free slot, selected.
    edit (0.75f);
    e.performAction (2);
    type (page<AddUserPresetOverlay>().nameField, "Made Here");
    // Emptied after the edit and the typing, so that the display update checked below comes from
    // the Ok click.
    forgetHost();
    click (page<AddUserPresetOverlay>().okButton);
    EXPECT_EQ (e.getDialog(), nullptr);
    EXPECT_EQ (current(), 8);
    EXPECT_EQ (controller().getCurrentPresetName(), "Made Here");
    EXPECT_GT (host.displayUpdates, 0);

    // Overwrite with a new name: renamed and stored.
    edit (0.25f);
    e.performAction (3);
    EXPECT_EQ (page<OverwriteUserPresetOverlay>().nameField.getText(), "Made Here");
    type (page<OverwriteUserPresetOverlay>().nameField, "Renamed");
    click (page<OverwriteUserPresetOverlay>().okButton);
    EXPECT_EQ (controller().getCurrentPresetName(), "Renamed");
    // The value was edited to 0.25 before the overwrite. An unmodified preset therefore means that
    // the value was stored along with the new name.
    EXPECT_FALSE (controller().isPresetModified());
    // Looks in the file itself, since the controller could report the new name without having
    // written it.
    EXPECT_TRUE (settingsText().contains ("_Name_=\"Renamed\""));

    // Delete: gone, back to the slot it was made from.
    e.performAction (4);
    // Deleting, saving the default and reverting it all show this page type, so the cast can't
    // tell them apart. The checks after each click do.
    click (page<ConfirmOverlay>().okButton);
    EXPECT_EQ (current(), 0);
    EXPECT_FALSE (manager().getSlot (8).used);

    // Rename the instance.
    e.performAction (99);
    type (page<EditInstanceNameOverlay>().nameField, "Studio B");
    click (page<EditInstanceNameOverlay>().okButton);
    EXPECT_EQ (processor->getInstanceName(), "Studio B");

    // Save and revert the default through their pages.
    edit (0.75f);
    e.performAction (8);
    click (page<ConfirmOverlay>().okButton);
    EXPECT_TRUE (manager().getSlot (0).used);
    // Moves the value away from the saved 0.75. The 0.5 expected at the end then can't be the
    // stored default or this edit, only the built-in default.
    edit (0.25f);
    e.performAction (9);
    click (page<ConfirmOverlay>().okButton);
    EXPECT_FALSE (manager().getSlot (0).used);
    EXPECT_FLOAT_EQ (widthValue(), 0.5f);
}

TEST_F (EditorCommandsTest, TwentyFullSlotsOpenTheSlotsInUsePage)
{
    // Uses up every user slot, starting at slot 8, before the editor opens.
    for (int i = 0; i < 20; ++i)
        storeUserPreset ("Full " + juce::String (i));

    auto& e = openStill();
    e.performAction (2);
    // Id 2 opens the create page only while a user slot is free. With none left it leads here,
    // which is why the create page below has to be shown directly.
    ASSERT_NE (dynamic_cast<CannotCreatePresetOverlay*> (e.getDialogPage()), nullptr);
    EXPECT_EQ (e.getDialog()->getName(), "ALL USER PRESET SLOTS IN USE");

    // A create page left open while the last slot was taken elsewhere stores nothing and says so.
    e.showDialog (std::make_unique<AddUserPresetOverlay> ("CREATE USER PRESET", controller()));
    type (page<AddUserPresetOverlay>().nameField, "One More");
    click (page<AddUserPresetOverlay>().okButton);
    EXPECT_FALSE (controller().hasPresetNamed ("One More"));
    ASSERT_NE (e.getBanner(), nullptr);
    EXPECT_EQ (e.getBanner()->getText(), "The preset could not be saved: all user preset slots are in use.");
}

TEST_F (EditorCommandsTest, OverwriteAndDeleteActOnlyOnTheUserSlotTheirPageNames)
{
    storeUserPreset ("Eight");
    storeUserPreset ("Nine");
    auto& e = openStill();

    // The Default and factory slots are never offered for overwriting or deleting.
    for (const auto slot : { 0, 3 })
    {
        // Slot 0 is the Default and slot 3 a factory preset. Ids 3 and 4 are the overwrite and
        // delete commands, which do open a page when a user slot is current.
        controller().selectPreset (slot);

        for (const auto id : { 3, 4 })
        {
            e.performAction (id);
            EXPECT_EQ (e.getDialog(), nullptr) << slot << " " << id;
        }
    }

    // A host program change while a page is open: its Ok changes neither slot.
    controller().selectPreset (8);
    e.performAction (3);
    type (page<OverwriteUserPresetOverlay>().nameField, "Renamed");
    // Moves the current slot from 8 to 9 under the open page. If Ok simply acted on the current
    // slot, "Nine" would be renamed; if it acted on the page's slot, "Eight" would be.
    processor->setCurrentProgram (9);
    click (page<OverwriteUserPresetOverlay>().okButton);
    EXPECT_EQ (manager().getPresetName (8), "Eight");
    EXPECT_EQ (manager().getPresetName (9), "Nine");

    controller().selectPreset (8);
    e.performAction (4);
    // The same change under the delete page: both slots must stay used, and the host's choice of 9
    // must stand.
    processor->setCurrentProgram (9);
    click (page<ConfirmOverlay>().okButton);
    EXPECT_TRUE (manager().getSlot (8).used);
    EXPECT_TRUE (manager().getSlot (9).used);
    EXPECT_EQ (current(), 9);

    // Another page type open: the actions are ignored.
    e.performAction (7);
    // The actions are sent without a click, while the page opened by id 7 is showing. None of the
    // three may take its name or slot from a page of another type.
    e.actionListenerCallback ("deleteUserPresetOverlay_delete");
    e.actionListenerCallback ("overwriteUserPresetOverlay_add");
    e.actionListenerCallback ("addUserPresetOverlay_add");
    EXPECT_TRUE (manager().getSlot (9).used);
    // Slots 8 and 9 are taken, so 10 as the first free one shows that nothing was added or
    // deleted.
    EXPECT_EQ (controller().getFirstFreeUserSlot(), 10);
}

TEST_F (EditorCommandsTest, FailedWritesShowABannerAndChangeNothing)
{
    // Gives each command something to lose: a stored preset in slot 8, a saved default in slot 0,
    // and an unsaved edit to 0.25 on top of the selected preset.
    storeUserPreset ("Stored");
    edit (0.75f);
    ASSERT_TRUE (controller().saveAsDefaultState());
    controller().selectPreset (8);
    edit (0.25f);
    auto& e = openStill();

    struct Case
    {
        const char* command;
        std::function<void()> act;
        const char* banner;
    };

    // The first three rows go through their pages, while the two default commands are sent as
    // actions with no page open.
    const Case cases[] = {
        { "create", [&]
          {
              e.performAction (2);
              type (page<AddUserPresetOverlay>().nameField, "Lost");
              click (page<AddUserPresetOverlay>().okButton);
          },
          "The preset could not be saved." },
        { "overwrite with a new name", [&]
          {
              e.performAction (3);
              type (page<OverwriteUserPresetOverlay>().nameField, "Lost");
              click (page<OverwriteUserPresetOverlay>().okButton);
          },
          "The preset could not be saved." },
        { "delete", [&]
          {
              e.performAction (4);
              click (page<ConfirmOverlay>().okButton);
          },
          "The preset could not be deleted." },
        { "save default", [&]
          { e.actionListenerCallback ("overwriteDefaultPresetOverlay_overwrite"); },
          "The default preset could not be saved." },
        { "revert default", [&]
          { e.actionListenerCallback ("revertDefaultPresetOverlay_revert"); },
          "The default preset could not be reverted." },
    };

    // All rows share one editor and need no reset between them, because each is expected to leave
    // everything as it found it.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.command);
        // The state code, the file's text and the undo count are taken before the command and
        // compared after it. Together they cover the live state, the disk and the history.
        const auto code = e.makeStateCode();
        const auto stored = settingsText();
        const auto steps = controller().getHistory().getNumUndoSteps();
        // Removes the previous row's banner; otherwise a command that showed none would still find
        // one below.
        e.closeBanner();

        {
            // Limited to this scope, so the failure covers the command alone and ends before the
            // checks.
            const FailingWrites failing;
            c.act();
        }

        ASSERT_NE (e.getBanner(), nullptr);
        EXPECT_EQ (e.getBanner()->getText(), c.banner);
        EXPECT_EQ (e.getBanner()->getColour(), juce::Colour (0xffffa500));
        EXPECT_EQ (e.getBanner()->getTimerInterval(), 6000);
        // An equal code also means that the unsaved edit to 0.25 survived the failed command.
        EXPECT_EQ (e.makeStateCode(), code);
        EXPECT_EQ (settingsText(), stored);
        EXPECT_EQ (controller().getHistory().getNumUndoSteps(), steps);
        EXPECT_EQ (current(), 8);
        EXPECT_EQ (controller().getCurrentPresetName(), "Stored");
        EXPECT_TRUE (manager().getSlot (0).used);
        // Slot 9 still being free shows that the failed create did not keep a slot in memory.
        EXPECT_EQ (controller().getFirstFreeUserSlot(), 9);
    }
}

// Uses a slider of its own, bound to the parameter and with the editor as listener, so that its
// size and drag mode are known and positions can be worked out.
TEST_F (EditorCommandsTest, SliderDragGivesOneGestureAndOneStepUnlessItEndsWhereItBegan)
{
    auto& e = openStill();
    BetterSlider slider;
    slider.bindToParameter (controller(), width);
    // With velocity mode off, the value follows the mouse position. A drag to the position of 0.8
    // then ends at 0.8 however fast the events arrive.
    slider.setVelocityBasedMode (false);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setSize (216, 40);
    slider.addListener (&e);

    // Turns a normalised value into a point on the slider, halfway down its height of 40.
    const auto at = [&slider] (double normalised)
    { return juce::Point<float> ((float) slider.getPositionOfValue (normalised), 20.0f); };
    const auto drag = [&] (double from, double to)
    {
        slider.mouseDown (MouseEvents::make (slider, at (from)));
        slider.mouseDrag (MouseEvents::make (slider, at (to), {}, true));
        slider.mouseUp (MouseEvents::make (slider, at (to), {}, true));
        // Delivers whatever the drag posted, so that the checks after it see the finished state.
        dispatchPendingMessages();
    };

    const auto position = controller().getHostPosition (width);
    const auto steps = controller().getHistory().getNumUndoSteps();
    forgetHost();

    drag (0.5, 0.8);
    // A begun gesture is recorded as the host position plus one, and an ended one as its negative.
    // The added one keeps position 0 distinct: it gives 1 and then -1.
    EXPECT_EQ (host.gestures, (std::vector<int> { position + 1, -(position + 1) }));
    // The tolerance allows for whole pixels: one pixel in a width of 216 is about 0.005 of the
    // range.
    EXPECT_NEAR (widthValue(), 0.8f, 0.01f);
    EXPECT_FALSE (host.values.empty());
    EXPECT_EQ (controller().getHistory().getNumUndoSteps(), steps + 1);
    EXPECT_FALSE (controller().isGestureActive (width));

    forgetHost();
    drag (0.8, 0.3);

    // Out and back to where it began.
    slider.mouseDown (MouseEvents::make (slider, at (0.3)));
    slider.mouseDrag (MouseEvents::make (slider, at (0.6), {}, true));
    slider.mouseDrag (MouseEvents::make (slider, at (0.3), {}, true));
    slider.mouseUp (MouseEvents::make (slider, at (0.3), {}, true));
    dispatchPendingMessages();
    // The drag to 0.8 and the drag to 0.3 left one step each, and the third movement left none.
    EXPECT_EQ (controller().getHistory().getNumUndoSteps(), steps + 2) << "a drag back to its start leaves no step";
    // The record was emptied before the drag to 0.3, so these are a begin and an end for that drag
    // and another pair for the one that came back.
    EXPECT_EQ (host.gestures.size(), 4u);

    // One undo goes from 0.3 to 0.8, which shows that the latest step is the second drag and not
    // an empty one left by the third.
    ASSERT_TRUE (controller().undo());
    EXPECT_NEAR (widthValue(), 0.8f, 0.01f);
    slider.removeListener (&e);
}

TEST_F (EditorCommandsTest, CommandsAndBlocksNeverWaitForEachOther)
{
    storeUserPreset ("Stored");
    auto& e = openStill();
    // Taken before the edit, so that pasting it later has a different value to bring back.
    const auto code = e.makeStateCode();
    edit (0.75f);

    {
        // The audio thread inside a block: the commands only try its lock.
        const LockHeldElsewhere audioThread (processor->getCallbackLock());
        // These run on the test's thread while another thread holds the callback lock. They cover
        // undo, reset, a preset choice, a pasted state and a revert.
        e.buttonClicked (&e.undoButton);
        e.performAction (1);
        e.presetBox.setSelectedId (2, juce::sendNotificationSync);
        e.pasteStateFromText (code);
        e.actionListenerCallback ("revertDefaultPresetOverlay_revert");
        EXPECT_TRUE (audioThread.isHeld()) << "a command waited for the callback lock";
    }

    // Done between the two scopes, while neither thread holds a lock for the test, because the
    // block below needs a prepared processor.
    processor->prepareToPlay (48000.0, 512);

    {
        // A preset command inside its file work: a block goes on.
        const LockHeldElsewhere command ({ &controller().getLock(), &SettingsStore::getFileLock() });
        // The reverse case: both the controller's lock and the settings file's lock are held
        // elsewhere, and the block has to finish without either.
        processor->processFrames (512);
        EXPECT_TRUE (command.isHeld()) << "a block waited for the preset command's locks";
    }
}

TEST_F (EditorCommandsTest, HelpProductPageAndDownloadBanner)
{
    // Declared before the opener that refers to it, so it is still there when the opener is
    // destroyed. URLs are collected here instead of being opened in a browser.
    juce::Array<juce::URL> opened;
    const UrlLauncher::ScopedOpener opener ([&opened] (const juce::URL& url)
                                            {
                                                opened.add (url);
                                                return true; });
    auto& e = openStill();

    click (e.helpButton);
    ASSERT_NE (dynamic_cast<DynamicHelpOverlay*> (e.getOverlay()), nullptr);
    EXPECT_FALSE (dynamic_cast<DynamicHelpOverlay*> (e.getOverlay())->getRegions().isEmpty());
    // The same button closes the help again, so the test leaves no overlay over the editor for the
    // steps below.
    click (e.helpButton);
    EXPECT_EQ (e.getOverlay(), nullptr);

    click (e.productPageButton);
    e.showBanner (juce::Colours::yellow, "Version 9 now available!", "updateNotificationBanner_download", 0, false);
    e.actionListenerCallback ("updateNotificationBanner_download");
    EXPECT_NE (e.getBanner(), nullptr) << "the banner stays";

    // One URL from the product page button and one from the banner's action. Exactly two also
    // shows that the help button opened none.
    ASSERT_EQ (opened.size(), 2);

    for (const auto& url : opened)
        EXPECT_EQ (url.toString (true), "https://www.quendrel-labs.example/corvanta-kvo");
}

TEST_F (EditorCommandsTest, ContextMenu)
{
    auto& e = openStill();
    // Scale and name are set to values that show in the menu: the tick has to move to 125%, and
    // the instance line has to read "Desk".
    e.setUiScale (1.25f);
    processor->setInstanceName ("Desk", false);

    juce::PopupMenu menu;
    e.showContextMenu (MouseEvents::make (e, { 10.0f, 10.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)), menu);
    // The test needs only the filled menu object. The menu on screen is closed, as it would
    // otherwise be found by the last check.
    juce::PopupMenu::dismissAllActiveMenus();

    juce::StringArray lines;

    // The iterator starts before the first item, so next() has to succeed before getItem() is
    // used.
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
    {
        const auto& item = items.getItem();
        // Writes each item as one line of text with its id, text and marks, so a single comparison
        // covers order, ids, enabled state and ticks.
        lines.add (item.isSeparator ? juce::String ("--")
                                    : juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (off)") + (item.isTicked ? " (ticked)" : ""));
    }

    EXPECT_EQ (lines,
               juce::StringArray ({ "0 User Interface Scale", "20 100%", "21 125% (ticked)", "22 150%", "--", "99 Instance: Desk", "--", "5 Copy State (Ctrl+C)", "6 Paste State (Ctrl+V)", "7 Share State..." }));

    // Its result reaches a live editor only.
    QuendrelLabsEditor::menuResultCallback (22, &e);
    // Id 22 is the 150% line, hence 1.5.
    EXPECT_EQ (e.getUiScale(), 1.5f);
    QuendrelLabsEditor::menuResultCallback (99, &e);
    EXPECT_NE (dynamic_cast<EditInstanceNameOverlay*> (e.getDialogPage()), nullptr);
    // Id 20 would set 100%, but there is no editor to set it on. Result 0 is what JUCE passes when
    // a menu closes without a choice. The scale must stay at 1.5 after both.
    QuendrelLabsEditor::menuResultCallback (20, nullptr);
    QuendrelLabsEditor::menuResultCallback (0, &e);
    EXPECT_EQ (e.getUiScale(), 1.5f);

    // A right click on a disabled editor opens nothing.
    dispatchPendingMessages();
    e.setEnabled (false);
    e.mouseDown (MouseEvents::make (e, { 10.0f, 10.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    // The call returns true if it found a menu open, so false means the click opened none. This
    // relies on the earlier menu having been dismissed and its messages delivered.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}
