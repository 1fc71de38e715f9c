/*
 * Checks the editor's context menu from both ends: which items a right click shows, and what the
 * ids for partial copy and paste do. MenuProbeEditor lets the real editor build and open its menu,
 * dismisses it and keeps its items as lines of text, which the first test compares with a
 * written-out list. The second test skips the menu and passes ids straight to the result callback,
 * with the system clipboard carrying the state between copy and paste. Both tests share the
 * fixture's processor and editor, and pump the message loop by hand.
 */
#include <gtest/gtest.h>

#include "common/MessageLoop.h"
#include "common/MouseEvents.h"
#include "common/TemporaryHome.h"
#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"
#include "gui/editor/menu/PartialState.h"
#include "processor/ParameterTable.h"

namespace
{
/** One line per item, sub-menus' items indented under their title. */
void describe (const juce::PopupMenu& menu, juce::StringArray& lines, const juce::String& indent = {})
{
    // The iterator stays on one level by default, so sub-menus are walked by the recursion below,
    // which is what gives them their indent.
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
    {
        const auto& item = items.getItem();

        if (item.isSeparator)
        {
            lines.add (indent + "--");
            continue;
        }

        // An enabled, ticked item with id 20 and text "100%" becomes "20 100% (ticked)". An item
        // that opens a sub-menu shows its own id first, 0 in the lists below.
        lines.add (indent + juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (off)") + (item.isTicked ? " (ticked)" : ""));

        if (item.subMenu != nullptr)
            describe (*item.subMenu, lines, indent + "  ");
    }
}

/** The editor with its clock stopped; it notes every menu it shows, and closes it again. */
struct MenuProbeEditor : QvnCorvantaVmAudioProcessorEditor
{
    explicit MenuProbeEditor (QvnCorvantaVmAudioProcessor& p)
        : QvnCorvantaVmAudioProcessorEditor (p)
    {
        // With the clock's thread stopped and timerTick empty, nothing on a timer can alter the
        // editor between a click and its checks.
        timerThread.stopThread (clockStopWaitMs);
    }

    void timerTick() override {}

    void showContextMenu (const juce::MouseEvent& event, juce::PopupMenu& menu) override
    {
        // The base call comes first because it adds its own items to the menu passed in;
        // describing the menu earlier would list the caller's items alone. dismissAllActiveMenus
        // returns true if a menu was open, so the flag shows that the menu really reached the
        // desktop, and the next click starts with none open.
        QvnCorvantaVmAudioProcessorEditor::showContextMenu (event, menu);
        shownOnDesktop = juce::PopupMenu::dismissAllActiveMenus();
        juce::StringArray lines;
        describe (menu, lines);
        menus.push_back (lines);
    }

    using QvnCorvantaVmAudioProcessorEditor::showContextMenu;

    std::vector<juce::StringArray> menus;
    bool shownOnDesktop = false;
};

const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

struct ContextMenuTest : testing::Test
{
    ~ContextMenuTest() override
    {
        // The editor goes first, then the messages it left behind are delivered while the
        // processor and the home folder still exist. From here on the reference e is dangling.
        editor.reset();
        dispatchPendingMessages();
    }

    juce::MouseEvent rightClickOn (juce::Component& c) { return MouseEvents::make (c, { 5.0f, 5.0f }, rightButton); }

    // The order of these members matters: the home folder has to be in place before the processor
    // is built and outlast it, and the editor refers to the processor.
    TemporaryHome home;
    QvnCorvantaVmAudioProcessor processor;
    std::unique_ptr<MenuProbeEditor> editor = std::make_unique<MenuProbeEditor> (processor);
    MenuProbeEditor& e = *editor;
    ParamController& params = processor.getParamController();
};

// Leading numbers are item ids. The 9000s and 8000s are the ones the second test sends to the
// callback. No line ends in "(off)", so the comparison also demands that every item is enabled.
const juce::StringArray partialAndBaseItems {
    "0 Copy Special",
    "  9000 Copy Processors State",
    "  9001 Copy Lathe State",
    "0 Paste Special",
    "  8000 Paste Processors State",
    "  8001 Paste Lathe State",
    "--",
    "0 User Interface Scale",
    "20 100% (ticked)",
    "21 125%",
    "22 150%",
    "--",
    "99 Instance: QVN Corvanta KVO",
    "--",
    "5 Copy State (Ctrl+C)",
    "6 Paste State (Ctrl+V)",
    "7 Share State...",
};

juce::StringArray operator+ (juce::StringArray first, const juce::StringArray& second)
{
    first.addArray (second);
    return first;
}
} // namespace

// Each right click the editor hears opens the one menu: the caller's own items first, then
// the partial copy and paste, then the base's.
TEST_F (ContextMenuTest, EveryRightClickOpensTheMenuWithItsCallersItemsFirst)
{
    // Item 99 of the expected list shows this name.
    processor.setInstanceName ("QVN Corvanta KVO", false);
    const juce::StringArray pitchItems { "0 Pitch Meter", "100001 Lines (ticked)", "100002 Distance" };

    struct Caller
    {
        const char* name;
        std::function<void()> click;
        juce::StringArray expected;
    };

    // Each entry calls the component's mouse handler directly, and the legend's is mouseUp where
    // the meters use mouseDown.
    const Caller callers[] = {
        { "the editor", [this]
          { e.mouseDown (rightClickOn (e)); },
          partialAndBaseItems },
        { "the microscope view", [this]
          { e.inspectionPage.microscopeMouseDown (rightClickOn (e.inspectionPage)); },
          partialAndBaseItems },
        { "the frequency legend", [this]
          { e.sineToGeometryLegend.mouseUp (rightClickOn (e.sineToGeometryLegend)); },
          partialAndBaseItems },
        { "the pitch meter", [this]
          { e.latheMeterPitch.mouseDown (rightClickOn (e.latheMeterPitch)); },
          pitchItems + partialAndBaseItems },
        { "the width meter", [this]
          { e.latheMeterWidth.mouseDown (rightClickOn (e.latheMeterWidth)); },
          partialAndBaseItems },
        { "the temperature box", [this]
          { e.latheMeterBoxTemp.mouseDown (rightClickOn (e.latheMeterBoxTemp)); },
          partialAndBaseItems },
        { "the output level meter", [this]
          { e.latheOutputMeter.mouseDown (rightClickOn (e.latheOutputMeter)); },
          partialAndBaseItems },
    };

    for (const auto& caller : callers)
    {
        SCOPED_TRACE (caller.name);
        // Cleared for each caller, so that a count of one proves this click opened exactly one
        // menu.
        e.menus.clear();
        e.shownOnDesktop = false;

        caller.click();
        dispatchPendingMessages();

        // Has to stop the test on failure, since the next line reads the first entry.
        ASSERT_EQ (e.menus.size(), 1u);
        EXPECT_EQ (e.menus[0], caller.expected);
        EXPECT_TRUE (e.shownOnDesktop);
    }
}

// Copy and paste of a group through the system clipboard, as the menu's ids ask for them.
TEST_F (ContextMenuTest, PartialCodesRoundTripThroughTheClipboardAsOneUndoStep)
{
    // True if every parameter of the range, both ends included, agrees with the argument. With one
    // at 1 and the rest at 0, both processorsMoved (true) and processorsMoved (false) return
    // false, so neither is the plain opposite of the other.
    const auto processorsMoved = [this] (bool moved)
    {
        for (int i = processorActiveIndex; i <= inputTrimIndex; ++i)
            if ((params.getNormalisedValue (i) != 0.0f) != moved)
                return false;

        return true;
    };

    const auto setProcessors = [this] (float normalised)
    {
        for (int i = processorActiveIndex; i <= inputTrimIndex; ++i)
            params.setParameterFromEditor (i, normalised);

        processor.dispatchAllParameterChanges();
    };

    // The copy is taken with the processors at 1 and pasted after they were set to 0, so a paste
    // that does nothing cannot pass.
    setProcessors (1.0f);
    const auto gain = params.getNormalisedValue (latheGainIndex);
    QuendrelLabsEditor::menuResultCallback (9000, &e);
    const auto clipboard = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_EQ (clipboard, PartialState::copy (params, PartialState::Group::processors, "QVNCorvantaKVO"));
    EXPECT_TRUE (clipboard.contains ("ProcessorActive=\"On\""));

    setProcessors (0.0f);
    // A value set after the copy: if the processors' paste carried lathe values too, it would put
    // the old gain back.
    params.setParameterFromEditor (latheGainIndex, 0.9f);
    processor.dispatchAllParameterChanges();
    ASSERT_TRUE (processorsMoved (false));

    QuendrelLabsEditor::menuResultCallback (8001, &e); // the other group's paste: nothing
    EXPECT_TRUE (processorsMoved (false));
    EXPECT_EQ (params.getNormalisedValue (latheGainIndex), 0.9f);

    QuendrelLabsEditor::menuResultCallback (8000, &e);
    EXPECT_TRUE (processorsMoved (true));
    EXPECT_EQ (params.getNormalisedValue (latheGainIndex), 0.9f) << "the lathe keeps its values";
    EXPECT_EQ (e.getBanner(), nullptr);

    ASSERT_TRUE (params.undo());
    EXPECT_TRUE (processorsMoved (false)) << "the paste is one step";

    // The lathe's code back onto a lathe moved since.
    QuendrelLabsEditor::menuResultCallback (9001, &e);
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().startsWith ("<QVNCorvantaKVO _Partial_=\"1\" HostPlayHeadSync="));
    // Moved off 0.9 after the copy, so the 0.9 expected below can come only from the clipboard.
    params.setParameterFromEditor (latheGainIndex, gain);
    processor.dispatchAllParameterChanges();
    QuendrelLabsEditor::menuResultCallback (8001, &e);
    EXPECT_EQ (params.getNormalisedValue (latheGainIndex), 0.9f);

    // Text that is no code changes nothing and says nothing.
    juce::SystemClipboard::copyTextToClipboard ("not a state");
    QuendrelLabsEditor::menuResultCallback (8000, &e);
    EXPECT_TRUE (processorsMoved (false));
    EXPECT_EQ (e.getBanner(), nullptr);
}
