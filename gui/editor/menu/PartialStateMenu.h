#pragma once

#include "gui/editor/menu/PartialState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The context menu's "Copy Special" and "Paste Special" sub-menus, which go in front of the
    editor base's items, and what their fixed item ids ask for.
*/
namespace PartialStateMenu
{
constexpr int copyProcessorsId = 9000;
constexpr int copyLatheId = 9001;
constexpr int pasteProcessorsId = 8000;
constexpr int pasteLatheId = 8001;

/** The two sub-menus and a separator after them. */
void addItems (juce::PopupMenu&);

struct Command
{
    bool copy = false; // else paste
    PartialState::Group group = PartialState::Group::processors;
};

/** The command of one of the four ids; nothing for any other id. */
std::optional<Command> commandFor (int id) noexcept;
} // namespace PartialStateMenu
