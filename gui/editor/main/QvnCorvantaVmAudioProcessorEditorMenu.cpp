#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"

#include "framework/presets/StateCode.h"
#include "gui/editor/menu/PartialStateMenu.h"

// The right-click menu, whoever asks for it, and its partial copy and paste.

void QvnCorvantaVmAudioProcessorEditor::showContextMenu (const juce::MouseEvent& event, juce::PopupMenu& menu)
{
    PartialStateMenu::addItems (menu);
    QuendrelLabsEditor::showContextMenu (event, menu);
}

void QvnCorvantaVmAudioProcessorEditor::showContextMenu (const juce::MouseEvent& event)
{
    juce::PopupMenu menu;
    showContextMenu (event, menu);
}

bool QvnCorvantaVmAudioProcessorEditor::performPartialStateAction (int id)
{
    const auto command = PartialStateMenu::commandFor (id);

    if (! command.has_value())
        return false;

    auto& params = getParamController();

    if (command->copy)
    {
        const auto tag = StateCode::tagForProductName (latheProcessor.getProductInfo().name);
        juce::SystemClipboard::copyTextToClipboard (PartialState::copy (params, command->group, tag));
        return true;
    }

    // Text that is no XML at all is not a code of any product: nothing to say about it.
    const auto code = PartialState::filter (juce::SystemClipboard::getTextFromClipboard(), params, command->group);

    if (code.isNotEmpty())
        pasteStateFromText (code);

    return true;
}
