/*
 * Fills the context menu with copy and paste sub-menus and turns a chosen item id back into an
 * action and a group. The two functions share just the ids, so an item added to one needs a case
 * in the other.
 */
#include "gui/editor/menu/PartialStateMenu.h"

void PartialStateMenu::addItems (juce::PopupMenu& menu)
{
    juce::PopupMenu copyMenu, pasteMenu;
    copyMenu.addItem (copyProcessorsId, "Copy Processors State");
    copyMenu.addItem (copyLatheId, "Copy Lathe State");
    pasteMenu.addItem (pasteProcessorsId, "Paste Processors State");
    pasteMenu.addItem (pasteLatheId, "Paste Lathe State");

    menu.addSubMenu ("Copy Special", copyMenu);
    menu.addSubMenu ("Paste Special", pasteMenu);
    menu.addSeparator();
}

std::optional<PartialStateMenu::Command> PartialStateMenu::commandFor (int id) noexcept
{
    using Group = PartialState::Group;

    switch (id)
    {
        case copyProcessorsId:
            return Command { true, Group::processors };
        case copyLatheId:
            return Command { true, Group::lathe };
        case pasteProcessorsId:
            return Command { false, Group::processors };
        case pasteLatheId:
            return Command { false, Group::lathe };
        // Also taken for 0, which a JUCE menu returns when dismissed without a choice.
        default:
            return std::nullopt;
    }
}
