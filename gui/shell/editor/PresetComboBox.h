#pragma once

#include "gui/toolkit/looks/LookAndFeelContextMenu.h"

/** The preset selector of the editor's toolbar. A left click lists the preset slots; a right
    click opens the preset menu, whose choice goes to the editor's performAction.

    The box holds no preset data: the editor fills the list, keeps it in step with the preset
    bank and writes the five flags that enable the menu's items. Message thread only.
*/
class PresetComboBox : public juce::ComboBox
{
public:
    /** The preset menu's item ids, as the editor's performAction knows them. */
    enum MenuItem
    {
        resetToOriginalState = 1,
        saveAsNewUserPreset = 2,
        overwriteUserPreset = 3,
        deleteUserPreset = 4,
        copyState = 5,
        pasteState = 6,
        shareState = 7,
        saveAsDefaultState = 8,
        revertDefaultState = 9
    };

    PresetComboBox();
    ~PresetComboBox() override;

    /** A new scale lays the box's text out again and scales the menu. */
    virtual void setScale (float newScale);
    float getScale() const noexcept { return scale; }

    /** The preset menu as the flags enable it. */
    juce::PopupMenu createPresetMenu();

    /** Where a menu's result goes: to the editor's performAction while the editor still
        exists; a dismissed menu gives 0, for which it does nothing.
    */
    static void menuItemChosen (int result, juce::Component::SafePointer<juce::Component> editor);

    /** The combo box's own handling first; then a right click on an enabled box opens the
        preset menu, asynchronously.
    */
    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;

    LookAndFeelContextMenu menuLook;

    bool resetEnabled = false; // the current preset differs from its stored copy
    bool currentIsUser = false; // the current slot is a user slot: it may be overwritten
    bool deleteEnabled = false; // the current slot is a user slot holding a stored preset
    bool hasUserSlots = false; // the bank has user slots
    bool revertDefaultEnabled = false; // the user has stored a default state

private:
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetComboBox)
};
