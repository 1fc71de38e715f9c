/*
 * Checks the toolbar's preset box: its list of the 28 slots, the menu on its right click, the
 * flags behind that menu and its layout at another scale. A change made in the parameter
 * controller reaches the box at the next tick(), which refreshes the items, the selection and the
 * flags. The result of an open menu travels to the editor as a posted message and is recorded in
 * its actions list, so a test dispatches the pending messages before it reads that list.
 * HostWindow puts the editor on the desktop for the tests that open a menu.
 */
#include "EditorHarness.h"

#include "common/MouseEvents.h"

namespace
{
/** A menu as lines: "id text" for an item, with " (off)" when disabled, "--" for a separator. */
juce::StringArray describe (const juce::PopupMenu& menu)
{
    juce::StringArray lines;

    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
    {
        const auto& item = items.getItem();
        lines.add (item.isSeparator ? juce::String ("--")
                                    : juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (off)") + (item.isTicked ? " (ticked)" : ""));
    }

    return lines;
}

// The event goes straight to mouseDown, so the box itself has to look at the button and at its
// enabled state.
juce::MouseEvent press (juce::Component& target, juce::ModifierKeys mods)
{
    return MouseEvents::make (target, target.getLocalBounds().getCentre().toFloat(), mods);
}

const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

/** The editor in a window of its own on the desktop, as a host shows it. */
struct HostWindow
{
    explicit HostWindow (juce::Component& editorToShow)
        : editor (&editorToShow)
    {
        window.setBounds (100, 100, editorToShow.getWidth(), editorToShow.getHeight());
        window.addToDesktop (0);
        window.setVisible (true);
        window.addAndMakeVisible (editorToShow);
    }

    // The window does not own the editor. A test may delete the editor first, which turns the
    // SafePointer to null, and then there is no child left to take out.
    ~HostWindow()
    {
        if (editor != nullptr)
            window.removeChildComponent (editor.getComponent());
    }

    juce::Component window;
    juce::Component::SafePointer<juce::Component> editor;
};
} // namespace

TEST_F (EditorTest, PresetBoxListsTheSlots)
{
    auto& e = openStill();
    auto& box = e.presetBox;
    auto& controller = processor->getParamController();

    ASSERT_EQ (box.getNumItems(), 28);
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_TRUE (box.getTitle().isEmpty() && box.getName().isEmpty());
    EXPECT_FALSE (box.isTextEditable());
    EXPECT_EQ (box.getJustificationType().getFlags(), juce::Justification::centredLeft);

    for (int slot = 0; slot < 28; ++slot)
    {
        SCOPED_TRACE (slot);
        // Item ids are one above the slot, because a JUCE combo box keeps id 0 for no selection:
        // slot 0 has id 1, slot 9 has id 10.
        EXPECT_EQ (box.getItemId (slot), slot + 1);
        EXPECT_EQ (box.getItemText (slot), controller.getProgramName (slot));
        EXPECT_EQ (box.isItemEnabled (slot + 1), slot < 8) << "user slots are enabled only while they hold a preset";
    }

    const auto lines = describe (*box.getRootMenu());
    ASSERT_EQ (lines.size(), 29);
    EXPECT_EQ (lines[8], "--");
    EXPECT_TRUE (lines[9].startsWith ("9 "));

    // A stored user preset renames and enables its slot at the next tick, and is selected.
    ASSERT_TRUE (controller.storeUserPreset (9, "Mine"));
    tick();
    EXPECT_EQ (box.getItemText (9), "Mine");
    EXPECT_TRUE (box.isItemEnabled (10));
    EXPECT_EQ (box.getSelectedId(), 10);
    EXPECT_EQ (box.getText(), "Mine");

    // A selection made elsewhere shows at the next tick.
    controller.selectPreset (2);
    tick();
    EXPECT_EQ (box.getSelectedId(), 3);
    // Neither storing nor selecting in the controller may look like a menu choice, so the editor
    // has recorded no action.
    EXPECT_TRUE (e.actions.empty());
}

TEST_F (EditorTest, PresetMenuItemsFollowTheFiveFlags)
{
    auto& box = openStill().presetBox;

    struct Case
    {
        bool reset, userSlots, user, remove, revert;
        juce::StringArray expected;
    };

    const juce::StringArray full { "1 Reset to Original State",
                                   "--",
                                   "2 Save As New Global User Preset...",
                                   "3 Overwrite/Rename Selected User Preset...",
                                   "4 Delete Selected User Preset",
                                   "--",
                                   "8 Save As Default State",
                                   "9 Revert Default State To Factory Setting",
                                   "--",
                                   "5 Copy State (Ctrl+C)",
                                   "6 Paste State (Ctrl+V)",
                                   "7 Share State..." };

    // Takes indices into the list above, separators counted: 3 is Overwrite, 4 is Delete and 7 is
    // Revert, whose item id is 9. It works on a copy, so full stays as it is for the other cases.
    const auto withOff = [&full] (std::initializer_list<int> offLines)
    {
        auto lines = full;

        for (auto line : offLines)
            lines.set (line, lines[line] + " (off)");

        return lines;
    };

    // Overwrite follows currentIsUser: the Default and factory slots are never renamed.
    const Case cases[] = {
        { false, false, true, true, true, { "1 Reset to Original State (off)" } },
        { true, false, false, false, false, { "1 Reset to Original State" } },
        { true, true, true, true, true, full },
        { false, true, false, false, false, withOff ({ 0, 3, 4, 7 }) },
        { true, true, true, false, true, withOff ({ 4 }) },
    };

    for (const auto& c : cases)
    {
        // The flags are set by hand with no tick() in between, as a tick would write them afresh
        // from the processor's state. Without user slots, as in the first two cases, the Reset
        // line stands alone whatever the other flags say.
        box.resetEnabled = c.reset;
        box.hasUserSlots = c.userSlots;
        box.deleteEnabled = c.remove;
        box.revertDefaultEnabled = c.revert;
        box.currentIsUser = c.user;

        EXPECT_EQ (describe (box.createPresetMenu()), c.expected);
    }
}

TEST_F (EditorTest, TickSetsThePresetBoxFlags)
{
    auto& e = openStill();
    auto& box = e.presetBox;
    auto& controller = processor->getParamController();

    tick();
    EXPECT_FALSE (box.resetEnabled || box.currentIsUser || box.deleteEnabled || box.revertDefaultEnabled);
    EXPECT_TRUE (box.hasUserSlots);

    controller.setParameterFromEditor (TestProcessor::gain, 0.9f);
    tick();
    EXPECT_TRUE (box.resetEnabled);

    ASSERT_TRUE (controller.storeUserPreset (8, "Stored"));
    tick();
    EXPECT_TRUE (box.currentIsUser);
    EXPECT_TRUE (box.deleteEnabled);
    EXPECT_FALSE (box.revertDefaultEnabled);

    // Saving the default state also leaves the user preset, so the next tick takes back both user
    // flags while Revert becomes available.
    ASSERT_TRUE (controller.saveAsDefaultState());
    tick();
    EXPECT_FALSE (box.currentIsUser || box.deleteEnabled);
    EXPECT_TRUE (box.revertDefaultEnabled);
}

TEST_F (EditorTest, RightClickOpensThePresetMenuOnlyOnAnEnabledBox)
{
    auto& e = openStill();
    HostWindow host (e);
    auto& box = e.presetBox;

    box.mouseDown (press (box, rightButton));
    // dismissAllActiveMenus() closes what is open and returns whether there was a menu, so it
    // serves as the check too.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    dispatchPendingMessages();
    EXPECT_EQ (e.actions, std::vector<int> { 0 }) << "a dismissed menu hands 0 on";

    box.mouseDown (press (box, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "a left press opens only the list, later";
    dispatchPendingMessages();
    box.hidePopup();
    dispatchPendingMessages();

    box.setEnabled (false);
    box.mouseDown (press (box, rightButton));
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    box.setEnabled (true);
    // A JUCE component counts as disabled while its parent is, so the box refuses the click
    // although its own flag is on.
    e.setEnabled (false);
    box.mouseDown (press (box, rightButton));
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    dispatchPendingMessages();
    EXPECT_EQ (e.actions.size(), 1u);
}

TEST_F (EditorTest, MenuResultAfterTheEditorIsGoneDoesNothing)
{
    auto& e = openStill();
    const juce::Component::SafePointer<juce::Component> target (&e);

    PresetComboBox::menuItemChosen (22, target);
    EXPECT_EQ (e.getUiScale(), 1.5f);
    EXPECT_EQ (e.actions, std::vector<int> { 22 });

    // Closed while its menu is open: the menu goes with it and its late result reaches nothing.
    {
        HostWindow host (e);
        e.presetBox.mouseDown (press (e.presetBox, rightButton));
        // host is still alive here, so its destructor runs with the editor already gone.
        editor.reset();
    }

    dispatchPendingMessages();
    EXPECT_EQ (target, nullptr);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    // The target is null by now, and the call has to return without using it.
    PresetComboBox::menuItemChosen (21, target);

    // A parent that is no editor gets nothing either.
    juce::Component notAnEditor;
    PresetComboBox::menuItemChosen (21, &notAnEditor);
}

TEST_F (EditorTest, PresetBoxScaleLaysOutAgainAndScalesTheMenu)
{
    auto& e = openStill();
    juce::Label* label = nullptr;

    for (auto* child : e.presetBox.getChildren())
        if (auto* found = dynamic_cast<juce::Label*> (child))
            label = found;

    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getX(), 6);

    e.setUiScale (1.5f);
    EXPECT_EQ (e.presetBox.menuLook.scale, 1.5f);
    // The margin of 6 px becomes 6 * 1.5 = 9, and the same margin on both sides takes 18 px off
    // the label's width.
    EXPECT_EQ (label->getX(), 9);
    EXPECT_EQ (label->getWidth(), e.presetBox.getWidth() - 18);
}
