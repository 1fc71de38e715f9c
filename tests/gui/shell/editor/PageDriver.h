#pragma once

#include "common/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Drives a page as a user does: typed text goes through the field's input filter, and the
    posted text, Return and click messages are delivered before the call returns.
*/
namespace PageDriver
{
/** Replaces the field's text with what typing the text gives. */
inline void type (juce::TextEditor& field, const juce::String& text)
{
    // A text set in code reaches the field's value later; typing comes after it.
    dispatchPendingMessages();
    field.selectAll();
    field.insertTextAtCaret (text);
    dispatchPendingMessages();
}

inline void pressReturn (juce::TextEditor& field)
{
    field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    dispatchPendingMessages();
}

/** A click as the button takes it: a disabled button ignores it. */
inline void click (juce::Button& button)
{
    button.triggerClick();
    dispatchPendingMessages();
}
} // namespace PageDriver
