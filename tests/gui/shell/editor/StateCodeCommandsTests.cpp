/*
 * Drives the editor's state code commands and checks their effect on clipboard, parameters,
 * presets, banner and host. A test opens the editor, edits parameters through the fixture, then
 * acts through keyPressed, performAction, pasteStateFromText or the share page. Action 5 copies
 * the current state, 6 pastes the clipboard and 7 opens the share page. The clipboard outlives a
 * single command, so tests put a known text there before judging a copy.
 */
#include "EditorHarness.h"
#include "PageDriver.h"

#include "framework/presets/StateCode.h"
#include "gui/shell/network/UrlLauncher.h"
#include "gui/shell/overlays/SharePresetOverlay.h"

using PageDriver::click;
using PageDriver::type;

namespace
{
constexpr int widthIndex = TestProcessor::width;
constexpr int gain = TestProcessor::gain;

struct StateCodeCommandsTest : EditorTest
{
    StateCodeCommandsTest()
    {
        processor = makeProcessor();
        processor->addListener (&host);
    }

    // The listener goes first: host is destroyed right after this body, while the inherited
    // processor lives on and would keep a pointer to it.
    ~StateCodeCommandsTest() override { processor->removeListener (&host); }

    ParamController& controller() { return processor->getParamController(); }
    float value (int index) { return controller().getNormalisedValue (index); }
    // Takes the host-notifying route, so an edit made here also reaches the recorder in host, not
    // just the parameter.
    void edit (int index, float normalised) { processor->setParameterNotifyingHost (index, normalised); }

    // No banner reads as an empty string, so a test can compare with "" to say that nothing was
    // shown, without a null check.
    juce::String bannerText() { return editor->getBanner() != nullptr ? editor->getBanner()->getText() : juce::String(); }

    static juce::KeyPress ctrl (int key, int moreModifiers = 0)
    {
        return juce::KeyPress (key, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | moreModifiers), 0);
    }

    HostRecorder host;
};
} // namespace

TEST_F (StateCodeCommandsTest, CopyingPutsExactlyTheCodeOnTheClipboard)
{
    auto& e = openStill();
    edit (widthIndex, 0.25f);
    // Built after the edit, because the code describes the controller's state at the moment of the
    // call.
    const auto expected = StateCode::make (controller(), "QVNCorvantaKVO");
    // Pins the opening tag independently; otherwise the comparisons below would only set the code
    // maker against itself.
    ASSERT_TRUE (expected.startsWith ("<QVNCorvantaKVO "));

    struct Case
    {
        const char* command;
        // The menu case returns true itself, since performAction is used here without a result.
        std::function<bool()> copy; // whether the key was used
    };

    const Case cases[] = {
        { "Ctrl+C", [&]
          { return e.keyPressed (ctrl ('c'), &e); } },
        { "Ctrl+Shift+C", [&]
          { return e.keyPressed (ctrl ('C', juce::ModifierKeys::shiftModifier), &e); } },
        { "menu", [&]
          { e.performAction (5); return true; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.command);
        // Resets the clipboard per case. Without this the text copied by the previous case would
        // satisfy the comparison even if this one copied nothing.
        juce::SystemClipboard::copyTextToClipboard ("before");
        EXPECT_TRUE (c.copy());
        EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), expected);
    }

    // C without Ctrl is left to others.
    juce::SystemClipboard::copyTextToClipboard ("before");
    EXPECT_FALSE (e.keyPressed (juce::KeyPress ('c'), &e));
    // Ctrl alone is not enough either: Ctrl+X is declined and must leave the clipboard as it was.
    EXPECT_FALSE (e.keyPressed (juce::KeyPress ('x', juce::ModifierKeys::ctrlModifier, 0), &e));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "before");
}

TEST_F (StateCodeCommandsTest, PastingAppliesOneStepAndTellsTheHost)
{
    auto& e = openStill();
    edit (widthIndex, 0.25f);
    edit (gain, 0.75f);
    // The clipboard now holds 0.25 and 0.75. The edits that follow move both parameters away, so
    // the paste has something visible to restore.
    e.performAction (5);

    edit (widthIndex, 0.9f);
    edit (gain, 0.1f);
    // Counted after the last edit, so the difference measured below belongs to the paste alone.
    const auto steps = controller().getHistory().getNumUndoSteps();
    // The edits above were reported to the host as well; the records are emptied so that what is
    // found later comes from the paste.
    host.values.clear();
    host.displayUpdates = 0;

    EXPECT_TRUE (e.keyPressed (ctrl ('v'), &e));
    EXPECT_NEAR (value (widthIndex), 0.25f, 1e-4);
    EXPECT_NEAR (value (gain), 0.75f, 1e-4);
    // Two parameters changed, yet the history grows by one: a single undo must take back the whole
    // paste.
    EXPECT_EQ (controller().getHistory().getNumUndoSteps(), steps + 1);
    EXPECT_FALSE (host.values.empty());
    EXPECT_GT (host.displayUpdates, 0);
    EXPECT_EQ (e.getBanner(), nullptr);

    ASSERT_TRUE (controller().undo());
    EXPECT_NEAR (value (widthIndex), 0.9f, 1e-4);

    // The menu pastes the same way.
    e.performAction (6);
    EXPECT_NEAR (value (widthIndex), 0.25f, 1e-4);
}

TEST_F (StateCodeCommandsTest, TextThatHoldsNoCodeChangesNothingAndSaysSo)
{
    auto& e = openStill();
    edit (widthIndex, 0.3f);
    // Serves as a snapshot of the whole state: comparing codes later shows a change in any
    // parameter the code carries, not just the width.
    const auto code = e.makeStateCode();
    const auto steps = controller().getHistory().getNumUndoSteps();

    // In order: no text, plain text, a tag that is never closed, a foreign tag, and a real code
    // padded inside its tag by maxTextBytes spaces. The last stays well formed, so its size is the
    // reason to refuse it.
    const juce::String cases[] = {
        "",
        "hello",
        "<QVNCorvantaKVO Width=\"10\"",
        "<OtherProduct Width=\"10\"/>",
        code.replace ("/>", juce::String::repeatedString (" ", (int) StateCode::maxTextBytes) + "/>"),
    };

    for (const auto& text : cases)
    {
        SCOPED_TRACE (text.substring (0, 40));
        // Removes the banner of the previous case, which has the same text and would hide a
        // missing one.
        e.closeBanner();
        e.pasteStateFromText (text);
        EXPECT_EQ (e.makeStateCode(), code);
        EXPECT_EQ (controller().getHistory().getNumUndoSteps(), steps);
        EXPECT_EQ (bannerText(), "The clipboard does not hold a QVN Corvanta KVO state code.");
        // Stops the test before the next line would dereference a null banner; bannerText
        // tolerates null, so the check above does not stop it.
        ASSERT_NE (e.getBanner(), nullptr);
        EXPECT_EQ (e.getBanner()->getColour(), juce::Colour (0xffffa500));
    }

    // An empty clipboard, as under no display, the same.
    juce::SystemClipboard::copyTextToClipboard ({});
    e.closeBanner();
    e.performAction (6);
    EXPECT_EQ (e.makeStateCode(), code);
    EXPECT_NE (e.getBanner(), nullptr);
}

TEST_F (StateCodeCommandsTest, PartialCodeChangesOnlyItsParameters)
{
    auto& e = openStill();
    edit (widthIndex, 0.3f);
    edit (gain, 0.6f);
    // Compared exactly later, unlike the gain: it is neither edited here nor named in the pasted
    // code, so not even rounding may touch it.
    const auto diameterBefore = value (TestProcessor::diameter);

    // The code carries the plain value 150, which reads back as 0.75 normalised. The gain is
    // absent from the text and must keep its 0.6.
    e.pasteStateFromText ("<QVNCorvantaKVO _Partial_=\"1\" Width=\"150\"/>");
    EXPECT_NEAR (value (widthIndex), 0.75f, 1e-4);
    EXPECT_NEAR (value (gain), 0.6f, 1e-4);
    EXPECT_EQ (value (TestProcessor::diameter), diameterBefore);
}

TEST_F (StateCodeCommandsTest, ANamedCodeMakesAPresetOnlyUnderTheNameRule)
{
    auto& e = openStill();
    // Reads the editor's state when called, so the parameter must already hold the value the code
    // is meant to carry.
    const auto named = [&e] (const juce::String& name)
    { return StateCode::withPresetName (e.makeStateCode(), name); };

    struct Case
    {
        juce::String name;
        juce::String reason; // empty: the preset is made
    };

    // The order matters: "shared (1)" is refused because the first row has already made "Shared
    // (1)", which also shows that names are compared without regard to case.
    const Case cases[] = {
        { "Shared (1)", {} },
        { juce::String::repeatedString ("n", 33), "the name is not allowed" },
        { "<x>", "the name is not allowed" },
        { "say \"hi\"", "the name is not allowed" },
        { "shared (1)", "the name is already used" },
    };

    // Raised before use, so the rows run with 0.2, 0.3, 0.4, 0.5 and 0.6, and no row can pass on
    // the value of another.
    float widthValue = 0.1f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        widthValue += 0.1f;
        edit (widthIndex, widthValue);
        const auto code = named (c.name);
        // Moves the width away after the code is made; the paste must bring it back even when the
        // name is refused.
        edit (widthIndex, 0.0f);
        e.closeBanner();

        e.pasteStateFromText (code);
        EXPECT_NEAR (value (widthIndex), widthValue, 1e-4) << "the values apply either way";

        if (c.reason.isEmpty())
        {
            EXPECT_EQ (bannerText(), "");
            EXPECT_EQ (controller().getCurrentPresetName(), c.name);
        }
        else
        {
            // The banner quotes at most 40 characters of the name. The longest here has 33, so
            // these rows see their names whole.
            EXPECT_EQ (bannerText(), "State applied. Preset \"" + c.name.substring (0, 40) + "\" was not created: " + c.reason + ".");
        }
    }

    // One preset was made and four names were refused, so a refused name must not use up a slot.
    EXPECT_EQ (controller().getFirstFreeUserSlot(), 9);

    // Fills slots until a negative index reports that none is free. The assertion also ends the
    // loop: a failed store would leave the same slot free and repeat forever.
    for (int slot = controller().getFirstFreeUserSlot(); slot >= 0; slot = controller().getFirstFreeUserSlot())
        ASSERT_TRUE (controller().storeUserPreset (slot, "Full " + juce::String (slot)));

    // The name itself is acceptable and unused, which leaves the lack of a slot as the reason.
    e.pasteStateFromText (named ("No Room"));
    EXPECT_EQ (bannerText(), "State applied. Preset \"No Room\" was not created: no free user slot.");
}

TEST_F (StateCodeCommandsTest, SharePageNamesTheCodeCopiesItAndMailsIt)
{
    // Declared before the opener, whose lambda holds it by reference, so it is destroyed after the
    // opener.
    juce::Array<juce::URL> mailed;
    const UrlLauncher::ScopedOpener opener ([&mailed] (const juce::URL& url)
                                            {
                                                mailed.add (url);
                                                return true; });
    auto& e = openStill();
    edit (widthIndex, 0.3f);
    const auto plain = e.makeStateCode();

    e.performAction (7);
    // The cast gives null for another page or for none, and the assertion then stops the test
    // before page is used.
    auto* page = dynamic_cast<SharePresetOverlay*> (e.getDialogPage());
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (e.getDialog()->getName(), "SHARE PRESET");
    EXPECT_EQ (page->codeField.getText(), plain);
    EXPECT_TRUE (page->codeField.isReadOnly());

    // A name goes right after the tag; another replaces it; none removes it.
    type (page->nameField, "Night Mix");
    EXPECT_EQ (page->codeField.getText(), plain.replace ("<QVNCorvantaKVO ", "<QVNCorvantaKVO _preset_name=\"Night Mix\" "));
    type (page->nameField, "Day");
    // The expected text starts from the unnamed code again, so a leftover of "Night Mix" would be
    // noticed.
    EXPECT_EQ (page->codeField.getText(), plain.replace ("<QVNCorvantaKVO ", "<QVNCorvantaKVO _preset_name=\"Day\" "));
    EXPECT_EQ (page->getStateCode(), page->codeField.getText());

    juce::SystemClipboard::copyTextToClipboard ("before");
    click (page->copyButton);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), page->codeField.getText());
    // Copying also selects the whole code, from 0 to its full length.
    EXPECT_EQ (page->codeField.getHighlightedRegion(), juce::Range<int> (0, page->codeField.getTotalNumChars()));

    click (page->emailButton);
    ASSERT_EQ (mailed.size(), 1);
    const auto& mail = mailed[0];
    // The argument false leaves the subject and body out of the string, so the search for "@"
    // looks at the address part alone: the mail names no recipient.
    EXPECT_TRUE (mail.toString (false).startsWith ("mailto:"));
    EXPECT_FALSE (mail.toString (false).contains ("@"));
    // Values run parallel to names, so index 0 below is the subject and index 1 the body.
    EXPECT_EQ (mail.getParameterNames(), juce::StringArray ({ "subject", "body" }));
    EXPECT_EQ (mail.getParameterValues()[0], "QVN Corvanta KVO Preset");
    EXPECT_EQ (mail.getParameterValues()[1],
               "This e-mail contains a QVN Corvanta KVO Preset. To load it, just copy and paste the code below into a QVN Corvanta KVO instance.\n\n"
               "-------- copy code below this line --------\n\n"
                   + page->getStateCode()
                   + "\n\n-------- copy code above this line --------\n\n\n");

    type (page->nameField, "");
    EXPECT_EQ (page->codeField.getText(), plain);
    EXPECT_EQ (e.getDialog()->getName(), "SHARE PRESET") << "copy and e-mail leave the page open";

    // The copied named code makes its preset when pasted.
    type (page->nameField, "From The Page");
    click (page->copyButton);
    e.closeDialog();
    // The clipboard is the one link between the closed page and this paste, so the name must have
    // travelled inside the code.
    e.performAction (6);
    EXPECT_EQ (controller().getCurrentPresetName(), "From The Page");
}
