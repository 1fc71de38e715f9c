/*
 * Builds the preset menu on a right click and hands the chosen item's id to the editor. The flags
 * are read when the menu is built, so a menu already open doesn't follow later changes. setScale
 * relays its factor through resized, which passes it to the menu's look, so the box and its menu
 * share one scale.
 */
#include "gui/shell/editor/PresetComboBox.h"

#include "gui/shell/editor/QuendrelLabsEditor.h"

PresetComboBox::PresetComboBox()
    : juce::ComboBox (juce::String())
{
    setPaintingIsUnclipped (true);
}

PresetComboBox::~PresetComboBox() = default;

void PresetComboBox::setScale (float newScale)
{
    if (newScale == scale)
        return;

    scale = newScale;
    resized();
}

void PresetComboBox::resized()
{
    juce::ComboBox::resized();
    menuLook.scale = scale;
}

juce::PopupMenu PresetComboBox::createPresetMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook);
    menu.addItem (resetToOriginalState, "Reset to Original State", resetEnabled, false);

    // Without user slots the menu ends here: everything below, copy and paste included, is absent
    // rather than greyed out.
    if (! hasUserSlots)
        return menu;

    menu.addSeparator();
    menu.addItem (saveAsNewUserPreset, "Save As New Global User Preset...", true, false);
    // Only a user slot is overwritten or renamed: the Default and factory slots keep their names.
    menu.addItem (overwriteUserPreset, "Overwrite/Rename Selected User Preset...", currentIsUser, false);
    menu.addItem (deleteUserPreset, "Delete Selected User Preset", deleteEnabled, false);
    menu.addSeparator();
    menu.addItem (saveAsDefaultState, "Save As Default State", true, false);
    menu.addItem (revertDefaultState, "Revert Default State To Factory Setting", revertDefaultEnabled, false);
    menu.addSeparator();
    menu.addItem (copyState, "Copy State (Ctrl+C)", true, false);
    menu.addItem (pasteState, "Paste State (Ctrl+V)", true, false);
    menu.addItem (shareState, "Share State...", true, false);
    return menu;
}

void PresetComboBox::menuItemChosen (int result, juce::Component::SafePointer<juce::Component> editor)
{
    if (auto* owner = dynamic_cast<QuendrelLabsEditor*> (editor.getComponent()))
        owner->performAction (result);
}

void PresetComboBox::mouseDown (const juce::MouseEvent& event)
{
    juce::ComboBox::mouseDown (event);

    if (! isEnabled() || ! event.mods.isPopupMenu())
        return;

    // Held weakly because the menu outlives this call. If the editor is deleted before a choice
    // arrives, menuItemChosen casts a null pointer and does nothing.
    const juce::Component::SafePointer<juce::Component> editor (getParentComponent());

    createPresetMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                      [editor] (int result)
                                      { menuItemChosen (result, editor); });
}
