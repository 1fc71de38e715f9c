/*
 * Checks the dialog pages for presets and for the instance name: their sizes and layout at the
 * three scales, the fonts and text they draw, the names they accept and the messages they send.
 * Most of the tests build a page directly on the fixture's processor or controller and drive it
 * through type, pressReturn and click, which deliver the posted messages before they return.
 * PageMessages listens to a page and notes its action and change messages in one list. The last
 * test opens the pages through the editor instead and shows that leaving them changes no state.
 */
#include "EditorHarness.h"
#include "PageDriver.h"

#include "common/TextRuns.h"
#include "gui/shell/overlays/AddUserPresetOverlay.h"
#include "gui/shell/overlays/CannotCreatePresetOverlay.h"
#include "gui/shell/overlays/DeleteUserPresetOverlay.h"
#include "gui/shell/overlays/EditInstanceNameOverlay.h"
#include "gui/shell/overlays/OverwriteDefaultPresetOverlay.h"
#include "gui/shell/overlays/OverwriteUserPresetOverlay.h"
#include "gui/shell/overlays/RevertDefaultPresetOverlay.h"
#include "gui/shell/overlays/SharePresetOverlay.h"
#include "gui/toolkit/fonts/FontRegistry.h"

#include <optional>

using PageDriver::click;
using PageDriver::pressReturn;
using PageDriver::type;

namespace
{
using Bounds = juce::Rectangle<int>;

/** The pages' messages, in order: "change" or "action: <string>". */
struct PageMessages : juce::ChangeListener,
                      juce::ActionListener
{
    // Both callbacks write to one list, which keeps the order between the two kinds of message.
    // The page must outlive this object, since the destructor still calls it.
    explicit PageMessages (AbstractOverlay& pageToHear)
        : page (pageToHear)
    {
        page.addChangeListener (this);
        page.addActionListener (this);
    }

    ~PageMessages() override
    {
        page.removeChangeListener (this);
        page.removeActionListener (this);
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { received.add ("change"); }
    void actionListenerCallback (const juce::String& action) override { received.add ("action: " + action); }

    AbstractOverlay& page;
    juce::StringArray received;
};

struct PresetPagesTest : EditorTest
{
    // The pages are built straight from the processor and its controller, so it has to exist
    // before a test body starts, even in the tests that open no editor.
    PresetPagesTest() { processor = makeProcessor(); }

    ParamController& controller() { return processor->getParamController(); }

    /** Stores the present values as a user preset and selects it. */
    void storeUserPreset (const juce::String& name)
    {
        ASSERT_TRUE (controller().storeUserPreset (controller().getFirstFreeUserSlot(), name));
    }
};
} // namespace

TEST_F (PresetPagesTest, PageSizesAndButtonsAtTheThreeScales)
{
    struct Case
    {
        const char* page;
        std::function<std::unique_ptr<WindowOverlay>()> make;
        // Whole pixels at 1.0, 1.25 and 1.5, with halves taken up: 330 * 1.25 = 412.5 is listed as
        // 413, 110 * 1.25 = 137.5 as 138.
        juce::Point<int> sizes[3];
        Bounds ok, cancel; // at 1.0
        // Listed apart, because it is not always 1.5 times the rectangle at 1.0: the create page's
        // Ok has y 102 at 1.0 but 152, not 153, here.
        Bounds okAtLargest; // at 1.5
    };

    auto& c1 = controller();
    auto& p = *processor;

    const Case cases[] = {
        { "create", [&]
          { return std::make_unique<AddUserPresetOverlay> ("T", c1); },
          { { 360, 140 }, { 450, 175 }, { 540, 210 } },
          { 226, 102, 120, 26 },
          { 144, 102, 80, 26 },
          { 339, 152, 180, 39 } },
        { "overwrite", [&]
          { return std::make_unique<OverwriteUserPresetOverlay> ("T", c1); },
          { { 360, 140 }, { 450, 175 }, { 540, 210 } },
          { 226, 102, 120, 26 },
          { 144, 102, 80, 26 },
          { 339, 152, 180, 39 } },
        { "rename", [&]
          { return std::make_unique<EditInstanceNameOverlay> ("T", p); },
          { { 360, 140 }, { 450, 175 }, { 540, 210 } },
          { 226, 102, 120, 26 },
          { 144, 102, 80, 26 },
          { 339, 152, 180, 39 } },
        { "default", []
          { return std::make_unique<OverwriteDefaultPresetOverlay> ("T"); },
          { { 330, 140 }, { 413, 175 }, { 495, 210 } },
          { 196, 102, 120, 26 },
          { 114, 102, 80, 26 },
          { 294, 152, 180, 39 } },
        { "revert", []
          { return std::make_unique<RevertDefaultPresetOverlay> ("T"); },
          { { 360, 140 }, { 450, 175 }, { 540, 210 } },
          { 241, 103, 110, 26 },
          { 159, 103, 80, 26 },
          { 361, 154, 165, 39 } },
        { "delete", []
          { return std::make_unique<DeleteUserPresetOverlay> ("T"); },
          { { 320, 110 }, { 400, 138 }, { 480, 165 } },
          { 201, 73, 110, 26 },
          { 119, 73, 80, 26 },
          { 301, 109, 165, 39 } },
        { "slots in use", []
          { return std::make_unique<CannotCreatePresetOverlay> ("T"); },
          { { 320, 110 }, { 400, 138 }, { 480, 165 } },
          { 226, 74, 80, 22 },
          {},
          { 339, 111, 120, 33 } },
        { "share", [&]
          { return std::make_unique<SharePresetOverlay> ("T", "P"); },
          { { 440, 370 }, { 550, 463 }, { 660, 555 } },
          { 15, 329, 197, 26 },
          { 227, 329, 197, 26 },
          { 23, 493, 296, 39 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.page);
        auto page = c.make();
        // An offset from the corner shows that setScale() changes the size and leaves the position
        // alone.
        page->setTopLeftPosition (7, 9);
        const float scales[] = { 1.0f, 1.25f, 1.5f };

        for (int i = 0; i < 3; ++i)
        {
            page->setScale (scales[i]);
            EXPECT_EQ (page->getBounds(), Bounds (7, 9, c.sizes[i].x, c.sizes[i].y)) << scales[i];
        }

        // Ok is the first button, Cancel (Share via e-mail on the share page) the second.
        juce::Array<juce::TextButton*> buttons;

        for (auto* child : page->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                buttons.add (button);

        // The loop above ended at 1.5. The step back to 1.0 then has to give the nominal
        // rectangles again, with no rounding left over.
        EXPECT_EQ (buttons[0]->getBounds(), c.okAtLargest);
        page->setScale (1.0f);
        EXPECT_EQ (buttons[0]->getBounds(), c.ok);

        // The page for slots in use has one button, so its empty cancel rectangle is not compared.
        if (buttons.size() > 1)
        {
            EXPECT_EQ (buttons[1]->getBounds(), c.cancel);
        }
    }
}

TEST_F (PresetPagesTest, NameFieldAndShareLayout)
{
    AddUserPresetOverlay create ("T", controller());
    SharePresetOverlay share ("T", "P");

    for (const auto s : { 1.0f, 1.5f })
    {
        create.setScale (s);
        share.setScale (s);
        // Each term is cut to whole pixels on its own before the sum. At 1.5 the x of the create
        // page's name field is 540 - 348 - 21 = 171, from 348.75 and 21.75; a single cut at the
        // end would give 169.
        const auto at = [s] (float nominal)
        { return (int) (nominal * s); };

        EXPECT_EQ (create.nameField.getBounds(), Bounds (create.getWidth() - at (232.5f) - at (14.5f), at (66.5f), at (230.5f), at (20.5f)));
        EXPECT_FLOAT_EQ (create.nameField.getFont().getHeight(), 14.0f * s);
        EXPECT_EQ (share.nameField.getBounds(), Bounds (at (15.5f), at (75.5f), share.getWidth() - at (30.5f), at (20.5f)));
        EXPECT_EQ (share.codeField.getBounds(), Bounds (at (12.5f), at (104.5f), share.getWidth() - at (24.5f), at (215.5f)));
    }
}

TEST_F (PresetPagesTest, ShareNameFieldDrawsInTheNamingFontAtEveryScale)
{
    // The name, typed before the scale changes, and the placeholder of the empty field.
    const auto drawnFont = [] (juce::TextEditor& field, const juce::String& text) -> std::optional<juce::Font>
    {
        // Paints the field into a recording and takes the last run with the text, as the one drawn
        // on top. No run gives nullopt, which the caller asserts on before it reads the font.
        RecordingCanvas canvas (field.getWidth(), field.getHeight());
        field.paintEntireComponent (canvas.g, true);
        const auto runs = findTextRuns (canvas.context, text);

        if (runs.empty())
            return std::nullopt;

        return runs.back()[0].font;
    };

    SharePresetOverlay share ("T", "P");
    // JUCE's setFont() covers newly added text, so a name that is already in the field shows
    // whether the page also restyles it on a change of scale.
    type (share.nameField, "Night Mix");

    for (const auto s : { 1.0f, 1.25f, 1.5f })
    {
        SCOPED_TRACE (s);
        share.setScale (s);
        const auto typed = drawnFont (share.nameField, "Night Mix");
        type (share.nameField, "");
        const auto placeholder = drawnFont (share.nameField, "Preset Name (optional)");

        for (const auto& font : { typed, placeholder })
        {
            ASSERT_TRUE (font.has_value());
            EXPECT_FLOAT_EQ (font->getHeight(), 14.0f * s);
            EXPECT_EQ (font->getTypefacePtr(), FontRegistry::getRegularTypeface());
        }

        // Puts a name back, so that the next scale again meets text typed before it.
        type (share.nameField, "Night Mix");
    }
}

TEST_F (PresetPagesTest, DeletePageNamesThePresetAndKeepsItsFirstLineAt30)
{
    DeleteUserPresetOverlay page ("T");
    page.setPreset (9, "My Preset");

    for (const auto s : { 1.0f, 1.25f, 1.5f })
    {
        SCOPED_TRACE (s);
        page.setScale (s);
        juce::Image image (juce::Image::ARGB, page.getWidth(), page.getHeight(), true);
        RecordingGraphicsContext context (image);
        juce::Graphics g (context);
        page.paint (g);

        // The shadow 1 px lower, then the text.
        const auto runs = findTextRuns (context, "You");
        // Runs come in drawing order: the shadow is runs[0] and the text runs[1]. The text's
        // baseline is 30 at all three scales, since this page does not scale the first line's
        // position.
        ASSERT_EQ (runs.size(), 2u);
        EXPECT_FLOAT_EQ (runs[1].front().origin.y, 30.0f);
        EXPECT_FLOAT_EQ (runs[0].front().origin.y, 31.0f);
    }

    // The other pages' first line moves down with the scale.
    RevertDefaultPresetOverlay revert ("T");
    revert.setScale (1.5f);
    juce::Image image (juce::Image::ARGB, revert.getWidth(), revert.getHeight(), true);
    RecordingGraphicsContext context (image);
    juce::Graphics g (context);
    revert.paint (g);
    const auto runs = findTextRuns (context, "You");
    ASSERT_EQ (runs.size(), 2u);
    // Here the baseline does scale: 30 * 1.5 = 45.
    EXPECT_FLOAT_EQ (runs[1].front().origin.y, 45.0f);
}

TEST_F (PresetPagesTest, NameValidation)
{
    storeUserPreset ("Mine");
    // A second live instance, kept to the end of the test, holds the name that the rename page
    // must refuse below.
    const auto other = makeProcessor();
    other->setInstanceName ("Other Instance", false);

    AddUserPresetOverlay create ("T", controller());
    OverwriteUserPresetOverlay overwrite ("T", controller());
    EditInstanceNameOverlay rename ("T", *processor);

    // Each page opens as the editor shows it.
    EXPECT_EQ (create.nameField.getText(), "");
    EXPECT_FALSE (create.okButton.isEnabled());
    // 8 is the slot that storeUserPreset() filled. With it the page knows the preset's own name
    // and lets it pass, though the bank has it already.
    overwrite.setInitialName ("Mine", 8);
    EXPECT_TRUE (overwrite.okButton.isEnabled());
    EXPECT_EQ (rename.nameField.getText(), processor->getInstanceName());
    // The name set in code reaches the field's value as a message, so the state of Ok settles only
    // after the dispatch.
    dispatchPendingMessages();
    EXPECT_FALSE (rename.okButton.isEnabled()) << "this instance holds the name it shows";

    struct Case
    {
        NameOverlay* page;
        juce::String typed;
        bool accepted;
    };

    const Case cases[] = {
        { &create, "New One", true },
        { &create, "", false },
        { &create, "default", false },
        { &create, "Default", false },
        { &create, "PRST003", false }, // a factory slot
        { &create, "user002", false }, // an empty slot's placeholder
        { &create, "MINE", false },
        { &overwrite, "Mine", true }, // its own name
        { &overwrite, "mine", false }, // its own name in another case
        { &overwrite, "Renamed", true },
        { &overwrite, "Default", false },
        { &overwrite, "", false },
        { &rename, "Other Instance", false },
        { &rename, "Fresh Name", true },
        { &rename, "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        type (c.page->nameField, c.typed);
        // A refused name after an accepted one also shows that Ok is switched off again, as with
        // the empty name after "New One".
        EXPECT_EQ (c.page->okButton.isEnabled(), c.accepted);
    }
}

TEST_F (PresetPagesTest, NameFieldsKeepTheNameRuleTypedOrPasted)
{
    AddUserPresetOverlay create ("T", controller());
    SharePresetOverlay share ("T", "P");

    for (auto* field : { static_cast<juce::TextEditor*> (&create.nameField), static_cast<juce::TextEditor*> (&share.nameField) })
    {
        type (*field, juce::String::repeatedString ("x", 40));
        EXPECT_EQ (field->getText(), juce::String::repeatedString ("x", 32));

        // Six characters are dropped, the two angle brackets, the quote, the ampersand, the
        // semicolon and the tab, while the space, parentheses, plus, minus and comma stay.
        type (*field, "a<b>\"c&d;e\tf (1)+-,");
        EXPECT_EQ (field->getText(), "abcdef (1)+-,");

        field->clear();
        juce::SystemClipboard::copyTextToClipboard ("Pasted \"quote\" <x>");
        field->paste();
        EXPECT_EQ (field->getText(), "Pasted quote x");
    }
}

TEST_F (PresetPagesTest, SubmissionSendsOnlyWhatTheButtonAccepts)
{
    AddUserPresetOverlay create ("T", controller());
    PageMessages heard (create);

    // Return with nothing, or with a name the bank has, sends nothing.
    pressReturn (create.nameField);
    type (create.nameField, "default");
    pressReturn (create.nameField);
    click (create.okButton);
    EXPECT_TRUE (heard.received.isEmpty());

    type (create.nameField, "Fresh");
    pressReturn (create.nameField);
    // The action has to come before the change: the editor closes its dialog on a page's change
    // message, and with the page goes the name that getPresetName() returns.
    EXPECT_EQ (heard.received, juce::StringArray ({ "action: addUserPresetOverlay_add", "change" }));
    EXPECT_EQ (create.getPresetName(), "Fresh");

    OverwriteUserPresetOverlay overwrite ("T", controller());
    PageMessages overwriteHeard (overwrite);
    // Slot 0 holds Default, so here it is the preset's own name and is accepted, while
    // NameValidation has it refused for slot 8.
    overwrite.setInitialName ("Default", 0);
    click (overwrite.okButton);
    EXPECT_EQ (overwriteHeard.received, juce::StringArray ({ "action: overwriteUserPresetOverlay_add", "change" }));

    EditInstanceNameOverlay rename ("T", *processor);
    PageMessages renameHeard (rename);
    type (rename.nameField, "Renamed Instance");
    click (rename.okButton);
    // No editor listens here, so the new name was set by the page itself and not by a receiver of
    // its action.
    EXPECT_EQ (processor->getInstanceName(), "Renamed Instance");
    EXPECT_EQ (renameHeard.received, juce::StringArray ({ "action: editInstanceNamerOverlay_rename", "change" }));

    // The confirmations: Ok sends the action, then the change; Cancel the change alone.
    struct Confirmation
    {
        std::unique_ptr<ConfirmOverlay> page;
        const char* action;
    };

    Confirmation confirmations[] = {
        { std::make_unique<OverwriteDefaultPresetOverlay> ("T"), "overwriteDefaultPresetOverlay_overwrite" },
        { std::make_unique<RevertDefaultPresetOverlay> ("T"), "revertDefaultPresetOverlay_revert" },
        { std::make_unique<DeleteUserPresetOverlay> ("T"), "deleteUserPresetOverlay_delete" },
    };

    for (auto& c : confirmations)
    {
        PageMessages confirmHeard (*c.page);
        // Nothing closes the page in this test, so both buttons can be pressed in turn. click()
        // delivers the messages each time; JUCE would merge two change messages that wait together
        // into one.
        click (c.page->cancelButton);
        click (c.page->okButton);
        juce::StringArray expected;
        expected.add ("change");
        expected.add ("action: " + juce::String (c.action));
        expected.add ("change");
        EXPECT_EQ (confirmHeard.received, expected);
    }

    EXPECT_EQ (RevertDefaultPresetOverlay ("T").okButton.getButtonText(), "Yes, revert");
}

TEST_F (PresetPagesTest, CancelCloseAndOkOnTheFullPageChangeNothing)
{
    // Overwrite and Delete work on a user preset, so one is stored and selected before the pages
    // are opened.
    storeUserPreset ("Mine");
    auto& e = openStill();
    const auto before = e.makeStateCode();
    const auto settings = home.getMakerFolder().getChildFile (processor->getProductInfo().settingsFileName).loadFileAsString();
    const auto instance = processor->getInstanceName();

    const auto unchanged = [&]
    {
        EXPECT_EQ (e.getDialog(), nullptr);
        EXPECT_EQ (e.makeStateCode(), before);
        EXPECT_EQ (controller().getCurrentPresetName(), "Mine");
        EXPECT_EQ (processor->getInstanceName(), instance);
        EXPECT_EQ (home.getMakerFolder().getChildFile (processor->getProductInfo().settingsFileName).loadFileAsString(), settings);
    };

    // Ids 2, 3, 4, 8 and 9 are items of the preset menu; 99 is not in that menu but has to open a
    // page as well.
    for (const auto id : { 2, 3, 4, 8, 9, 99 })
    {
        SCOPED_TRACE (id);
        e.performAction (id);
        ASSERT_NE (e.getDialogPage(), nullptr);

        if (auto* named = dynamic_cast<NameOverlay*> (e.getDialogPage()))
        {
            // The page would accept this name, so it is Cancel that keeps it from being used and
            // not the name check.
            type (named->nameField, "Typed But Cancelled");
            click (named->cancelButton);
        }
        else
        {
            click (dynamic_cast<ConfirmOverlay*> (e.getDialogPage())->cancelButton);
        }

        unchanged();

        // Cancel closed the page, so it is opened again for the second way out, the dialog's close
        // button.
        e.performAction (id);
        e.getDialog()->closeButtonPressed();
        dispatchPendingMessages();
        unchanged();
    }

    CannotCreatePresetOverlay full ("T");
    PageMessages heard (full);
    click (full.okButton);
    EXPECT_EQ (heard.received, juce::StringArray ({ "change" }));
}
